// CXAreaTbl: the area table of the exact Lp distribution, a sorted list of (area, frequency)
// nodes like CXAreaTbl2 (whose node class and storage it shares), merged in place.
#pragma once

#include "XAreaTbl2.h"

class CXAreaTbl final {
  public:
    using CXNodeArea = areatbl::CXNodeAreaT<CXAreaTbl>;

    // One default node (area 0, frequency 1.0).
    CXAreaTbl() = default;
    // n default nodes.
    explicit CXAreaTbl(int n) : nodes(n) {}

    // Node i, 1-based and not range-tested.
    CXNodeArea& operator[](int i) const { return nodes[i]; }
    int GetAreas() const { return nodes.GetAreas(); }
    // With another count, n default nodes replace the contents; with the same count they stay.
    void ReSetAreas(int n) { nodes.ReSetAreas(n); }

    CXAreaTbl& operator+=(std::int64_t a) {
        nodes.AddToAreas(a);
        return *this;
    }
    CXAreaTbl& operator*=(int k);
    // Merges other into this table: union by area, frequencies of equal areas added.
    CXAreaTbl& operator+=(const CXAreaTbl& other);
    // The same merge, unless its result would hold more than maxAreas nodes: then the table is
    // left as it is and the answer is false, before any memory is taken for the result.
    bool MergeWithin(const CXAreaTbl& other, std::int64_t maxAreas);

  private:
    areatbl::NodeArray<CXNodeArea> nodes;
};

std::ostream& operator<<(std::ostream& os, const CXAreaTbl& t);
