// CXAreaTbl2: a discrete distribution held as (area, frequency) nodes in strictly ascending order
// of area, carried along the lattice path by the exact Cramer-von Mises distribution.
// The node class and node storage are shared with CXAreaTbl (XAreaTbl.h).
#pragma once

#include "XException.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <ostream>
#include <utility>

namespace areatbl {

// One whole-numbered value of a lattice statistic and the weight of the paths that reach it.
// Areas are 64-bit: sums of powered lattice positions outgrow 32 bits for real designs.
// Each table class instantiates its own node type (Owner only tells them apart).
template <class Owner> class CXNodeAreaT final {
  public:
    CXNodeAreaT() = default;
    CXNodeAreaT(std::int64_t area, double frequency) : area(area), frequency(frequency) {}

    std::int64_t GetArea() const { return area; }
    double GetFrequency() const { return frequency; }

    // Sets the area only.
    CXNodeAreaT& operator=(std::int64_t a) {
        area = a;
        return *this;
    }
    CXNodeAreaT& operator+=(std::int64_t a) {
        area += a;
        return *this;
    }
    CXNodeAreaT& operator/=(double x) {
        frequency /= x;
        return *this;
    }
    CXNodeAreaT& operator*=(int k) {
        frequency *= k;
        return *this;
    }
    // This node's area with the frequencies of both nodes.
    CXNodeAreaT operator+(const CXNodeAreaT& o) const { return {area, frequency + o.frequency}; }

    // Nodes compare by area only.
    bool operator<(const CXNodeAreaT& o) const { return area < o.area; }
    bool operator>(const CXNodeAreaT& o) const { return area > o.area; }
    bool operator==(const CXNodeAreaT& o) const { return area == o.area; }
    bool operator!=(const CXNodeAreaT& o) const { return area != o.area; }
    bool operator<(std::int64_t a) const { return area < a; }
    bool operator>(std::int64_t a) const { return area > a; }
    bool operator<=(std::int64_t a) const { return area <= a; }
    bool operator>=(std::int64_t a) const { return area >= a; }
    bool operator==(std::int64_t a) const { return area == a; }
    bool operator!=(std::int64_t a) const { return area != a; }

  private:
    std::int64_t area = 0;
    double frequency = 1.0;
};

// The owned node array of a table, addressed 1 .. count. A count of 0 or below is an empty
// table that still owns one spare node.
template <class Node> class NodeArray final {
  public:
    NodeArray() : NodeArray(1) {}
    explicit NodeArray(int n) : nodes(Allocate(n)), count(n) {}
    NodeArray(std::unique_ptr<Node[]> nodes, int count) : nodes(std::move(nodes)), count(count) {}
    NodeArray(const NodeArray& o) : nodes(Allocate(o.count)), count(o.count) { CopyFrom(o); }
    NodeArray(NodeArray&& o) noexcept
        : nodes(std::move(o.nodes)), count(std::exchange(o.count, 0)) {}
    ~NodeArray() = default;

    NodeArray& operator=(const NodeArray& o) {
        if (this == &o) return *this;
        if (o.count != count) nodes = Allocate(o.count);
        count = o.count;
        CopyFrom(o);
        return *this;
    }
    NodeArray& operator=(NodeArray&& o) noexcept {
        nodes = std::move(o.nodes);
        count = std::exchange(o.count, 0);
        return *this;
    }

    Node& operator[](int i) const { return nodes[i - 1]; }
    int GetAreas() const { return count; }
    int Size() const { return std::max(count, 0); }
    Node* Begin() const { return nodes.get(); }
    Node* End() const { return nodes.get() + Size(); }

    void ReSetAreas(int n) {
        if (n != count) nodes = Allocate(n);
        count = n;
    }
    void AddToAreas(std::int64_t a) {
        for (Node* x = Begin(); x != End(); ++x)
            *x += a;
    }

    // Union of two tables by area, frequencies of equal areas added; ascending and unique when
    // both inputs are. A fresh array, so either input may be the table that receives it.
    static NodeArray Merged(const NodeArray& a, const NodeArray& b, const char* tooLarge) {
        const std::int64_t count = MergedCount(a, b);
        if (count > INT_MAX) throw CXException(tooLarge);
        return Merged(a, b, static_cast<int>(count));
    }
    // The same with the count of the union already known (MergedCount).
    static NodeArray Merged(const NodeArray& a, const NodeArray& b, int count) {
        std::unique_ptr<Node[]> out = Allocate(count);
        const Node *x = a.Begin(), *y = b.Begin();
        const Node *xEnd = a.End(), *yEnd = b.End();
        Node* o = out.get();
        while (x != xEnd && y != yEnd) {
            if (*x == *y) {
                *o++ = *x++ + *y++;
            } else if (*x < *y) {
                *o++ = *x++;
            } else {
                *o++ = *y++;
            }
        }
        o = std::copy(x, xEnd, o);
        std::copy(y, yEnd, o);
        return NodeArray(std::move(out), count);
    }
    // The number of distinct areas of both tables, in 64 bits: two tables near the int limit
    // would otherwise overflow the count.
    static std::int64_t MergedCount(const NodeArray& a, const NodeArray& b) {
        std::int64_t count = 0;
        const Node *x = a.Begin(), *y = b.Begin();
        const Node *xEnd = a.End(), *yEnd = b.End();
        while (x != xEnd && y != yEnd) {
            if (*x == *y) {
                ++x;
                ++y;
            } else if (*x < *y) {
                ++x;
            } else {
                ++y;
            }
            ++count;
        }
        return count + (xEnd - x) + (yEnd - y);
    }

  private:
    static std::unique_ptr<Node[]> Allocate(int n) {
        return std::make_unique<Node[]>(n < 1 ? 1 : static_cast<std::size_t>(n));
    }
    void CopyFrom(const NodeArray& o) { std::copy(o.Begin(), o.End(), Begin()); }

    std::unique_ptr<Node[]> nodes;
    int count;
};

// Text form shared by both table classes: the area right-aligned to the digits of the largest
// non-negative area, two spaces, the frequency with 8 significant digits, CR LF.
template <class Table> void WriteTable(std::ostream& os, const Table& t) {
    const int count = t.GetAreas();
    if (count <= 0) return;
    std::int64_t largest = 0;
    for (int i = 1; i <= count; ++i)
        largest = std::max(largest, t[i].GetArea());
    int width = 1;
    for (std::int64_t rest = largest / 10; rest > 0; rest /= 10)
        ++width;
    const std::ios::fmtflags flags = os.flags();
    const std::streamsize precision = os.precision();
    os.unsetf(std::ios::floatfield | std::ios::adjustfield);
    os << std::setprecision(8);
    for (int i = 1; i <= count; ++i)
        os << std::setw(width) << t[i].GetArea() << "  " << t[i].GetFrequency() << "\r\n";
    os.flags(flags);
    os.precision(precision);
}

} // namespace areatbl

class CXAreaTbl2 final {
  public:
    using CXNodeArea = areatbl::CXNodeAreaT<CXAreaTbl2>;

    // One default node (area 0, frequency 1.0).
    CXAreaTbl2() = default;
    // n default nodes.
    explicit CXAreaTbl2(int n) : nodes(n) {}

    // Node i, 1-based and not range-tested.
    CXNodeArea& operator[](int i) const { return nodes[i]; }
    int GetAreas() const { return nodes.GetAreas(); }
    // With another count, n default nodes replace the contents; with the same count they stay.
    void ReSetAreas(int n) { nodes.ReSetAreas(n); }

    CXAreaTbl2& operator+=(std::int64_t a) {
        nodes.AddToAreas(a);
        return *this;
    }
    CXAreaTbl2& operator/=(double x);
    // A copy with a added to every area.
    CXAreaTbl2 operator+(std::int64_t a) const;

  private:
    friend void MergeTables(const CXAreaTbl2& a, const CXAreaTbl2& b, CXAreaTbl2& out);

    areatbl::NodeArray<CXNodeArea> nodes;
};

// out becomes the union of a and b by area, the frequencies of equal areas added; out may be a
// or b.
void MergeTables(const CXAreaTbl2& a, const CXAreaTbl2& b, CXAreaTbl2& out);
std::ostream& operator<<(std::ostream& os, const CXAreaTbl2& t);
