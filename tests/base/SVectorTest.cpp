// CXSVector: sorted views that leave values attached to their slides, and a comparison that
// keeps the sort safe when values are not numbers.
#include "XSVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

CXSVector Make(const std::vector<double>& values) {
    CXSVector v(static_cast<int>(values.size()));
    for (int p = 1; p <= static_cast<int>(values.size()); ++p)
        v.GetAt(p) = values[p - 1];
    return v;
}

// The index must stay a permutation and the values must come out ascending, undefined first.
void ExpectSortedPermutation(const CXSVector& v, int n) {
    std::vector<int> seen(n + 1, 0);
    for (int p = 1; p <= n; ++p) {
        const int slide = v.IndexAt(p);
        ASSERT_GE(slide, 1);
        ASSERT_LE(slide, n);
        ++seen[slide];
        EXPECT_EQ(&v[p], &v.GetAt(slide)) << "position " << p;
    }
    for (int s = 1; s <= n; ++s)
        EXPECT_EQ(seen[s], 1) << "slide " << s;
    for (int p = 1; p < n; ++p) {
        if (std::isnan(v[p + 1])) {
            EXPECT_TRUE(std::isnan(v[p])) << "position " << p;
        } else if (!std::isnan(v[p])) {
            EXPECT_LE(v[p], v[p + 1]) << "position " << p;
        }
    }
}
} // namespace

TEST(SVectorTest, CompareWithTolerance) {
    struct Case {
        double a, b, tolerance;
        int expected;
    } cases[] = {
        {1.0, 2.0, 1e-30, -1},    {2.0, 1.0, 1e-30, 1},     {1.0, 1.0, 1e-30, 0},
        {1e-31, 0.0, 1e-30, 0},   {2e-30, 0.0, 1e-30, 1},   {0.0, 2e-30, 1e-30, -1},
        {kNaN, kNaN, 1e-30, 0},   {kNaN, -kInf, 1e-30, -1}, {-kInf, kNaN, 1e-30, 1},
        {kNaN, 0.0, 1e-30, -1},   {kInf, kInf, 1e-30, 0},   {-kInf, -kInf, 1e-30, 0},
        {-kInf, kInf, 1e-30, -1}, {kInf, 1e300, 1e-30, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareWithTolerance(c.a, c.b, c.tolerance), c.expected) << c.a << " " << c.b;
}

TEST(SVectorTest, SortPermutesOnlyTheIndex) {
    CXSVector v = Make({3.5, -1.0, 2.0, 0.5});
    v.AscSort();
    const int slides[] = {2, 4, 3, 1};
    const double sorted[] = {-1.0, 0.5, 2.0, 3.5};
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(v.IndexAt(p), slides[p - 1]);
        EXPECT_EQ(v[p], sorted[p - 1]);
    }
    // Values stay with their slides.
    EXPECT_EQ(v.GetAt(1), 3.5);
    v.UnSort();
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(v.IndexAt(p), p);
    EXPECT_EQ(v[1], 3.5);
}

TEST(SVectorTest, SortSurvivesUndefinedAndInfiniteValues) {
    // Lengths of 7 and more go through the partition step, whose scans rely on Compare to stop.
    const std::vector<std::vector<double>> cases = {
        std::vector<double>(12, kNaN),
        std::vector<double>(9, kInf),
        std::vector<double>(9, -kInf),
        {kNaN, 3, 1, kNaN, 2, kNaN, 0, -4, kNaN, 5},
        {1, 2, kNaN, kInf, -kInf, kNaN, kInf, 0, -kInf, 7, kNaN},
        {kInf, kInf, kInf, kNaN, kInf, kInf, kInf, kInf},
        {5, 4, 3, 2, 1, kNaN, 0, -1},
    };
    for (const std::vector<double>& values : cases) {
        CXSVector v = Make(values);
        v.AscSort();
        ExpectSortedPermutation(v, static_cast<int>(values.size()));
    }
}

TEST(SVectorTest, UndefinedValuesSortFirst) {
    CXSVector v = Make({2, kNaN, 1, 0, kNaN, -3, 8, 4});
    v.AscSort();
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_TRUE(std::isnan(v[2]));
    EXPECT_EQ(v[3], -3);
    EXPECT_EQ(v[8], 8);
}

TEST(SVectorTest, CopiesKeepValuesAndIndex) {
    CXSVector v = Make({3, 1, 2});
    v.AscSort();
    const CXSVector copy(v);
    CXSVector assigned(7);
    assigned = v;
    for (const CXSVector* c : {&copy, static_cast<const CXSVector*>(&assigned)}) {
        EXPECT_EQ(c->GetFirstIndex(), 1);
        EXPECT_EQ(c->GetLastIndex(), 3);
        EXPECT_EQ(c->GetLast(), 3);
        for (int p = 1; p <= 3; ++p) {
            EXPECT_EQ(c->IndexAt(p), v.IndexAt(p));
            EXPECT_EQ((*c)[p], v[p]);
        }
    }
    // Deep copy: changing the original leaves the copies alone.
    v.GetAt(1) = 100;
    v.UnSort();
    EXPECT_EQ(copy[3], 3);
    EXPECT_EQ(assigned.IndexAt(1), 2);
}

TEST(SVectorTest, ConstructionFromValuesAndResizing) {
    CXVector<double> values(4);
    for (int i = 1; i <= 4; ++i)
        values[i] = 10.0 - i;
    CXSVector v(values);
    EXPECT_EQ(v.GetLast(), 4);
    EXPECT_EQ(v[2], 8.0);
    v.AscSort();
    EXPECT_EQ(v[1], 6.0);
    v.ReSetSampleSize(6);
    EXPECT_EQ(v.GetLastIndex(), 6);
    EXPECT_EQ(v.GetLast(), 6);
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(v.IndexAt(p), p);
}

namespace {
// The generic sort through the virtual Compare, over the same values.
class VirtualSort final : public IXQuickSort {
  public:
    explicit VirtualSort(const std::vector<double>& v)
        : IXQuickSort(1, static_cast<int>(v.size())), values(v) {}
    int Compare(int a, int b) const override {
        return CompareWithTolerance(values[static_cast<std::size_t>(IndexAt(a) - 1)],
                                    values[static_cast<std::size_t>(IndexAt(b) - 1)], 1e-30);
    }

  private:
    std::vector<double> values;
};
} // namespace

// The inlined sort of a gene must order ties exactly as the generic one: the rank tests' walks
// visit tied slides in that order.
TEST(SVectorTest, InlinedSortGivesTheGenericPermutation) {
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + static_cast<int>(next() % 120);
        std::vector<double> values(static_cast<std::size_t>(n));
        for (double& v : values) {
            const unsigned kind = next() % 10;
            v = kind == 0 ? kNaN : kind == 1 ? -kInf : static_cast<double>(next() % 5);
        }
        CXSVector gene = Make(values);
        VirtualSort generic(values);
        gene.AscSort();
        generic.AscSort();
        for (int p = 1; p <= n; ++p)
            ASSERT_EQ(gene.IndexAt(p), generic.IndexAt(p)) << "round " << round << ", " << p;
    }
}

// Neighbours in the ascending order tie when the sort's comparison finds them equal: within
// 1e-30, equal infinities, and undefined values among themselves, which come first.
TEST(SVectorTest, SortFindsTheRunsOfTiedValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> values;
        std::vector<int> runEnds; // empty: no ties
    } cases[] = {
        {{3, 1, 2}, {}},         {{2, 1, 2, 0}, {1, 2, 4}},
        {{0, 1e-31, 1}, {2, 3}}, {{nan, 1, nan, 1, inf, inf}, {2, 4, 6}},
        {{5, 5, 5, 5}, {4}},
    };
    for (const Case& c : cases) {
        CXSVector gene(static_cast<int>(c.values.size()));
        for (int p = 1; p <= gene.GetSize(); ++p)
            gene.GetAt(p) = c.values[static_cast<std::size_t>(p - 1)];
        gene.AscSort();
        EXPECT_EQ(gene.RunEnds(), c.runEnds) << c.values.size();
        EXPECT_EQ(gene.HasTies(), !c.runEnds.empty());
        gene.UnSort();
        EXPECT_FALSE(gene.HasTies());
    }
}
