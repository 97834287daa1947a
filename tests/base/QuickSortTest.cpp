// The index quick sort: the exact permutation, ties included, decides the order of every report.
#include "XQuickSort.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace {
// Sorts positions 1..n of a list of values, the way the data containers do.
class ValueSort final : public IXQuickSort {
  public:
    explicit ValueSort(std::vector<int> v)
        : IXQuickSort(1, static_cast<int>(v.size())), values(std::move(v)) {}
    int Compare(int a, int b) const override {
        const int x = values[IndexAt(a) - 1], y = values[IndexAt(b) - 1];
        return (x > y) - (x < y);
    }
    std::vector<int> Order() const {
        std::vector<int> out;
        for (int p = GetFirst(); p <= GetLast(); ++p)
            out.push_back(IndexAt(p));
        return out;
    }

  private:
    std::vector<int> values;
};
} // namespace

// Orders traced step by step through the median-of-three partition and bubble sort; the length-7
// ascending case is worked in full in the comment below.
TEST(QuickSortTest, ReproducesTheTracedPermutationWithTies) {
    struct Case {
        std::vector<int> values, ascending, descending;
    } cases[] = {
        {{3, 1, 2, 1, 3, 2}, {2, 4, 3, 6, 1, 5}, {1, 5, 3, 6, 2, 4}},
        // low 1, mid 4, high 7: swap(4,7) -> pivot item 7 at 2; scans swap positions 4 and 6;
        // pivot to 5 -> [1,5,3,6,7,2,4]; bubble 1..4 gives [5,3,1,6].
        {{2, 2, 1, 3, 1, 2, 2}, {5, 3, 1, 6, 7, 2, 4}, {4, 6, 1, 2, 7, 5, 3}},
        {{5, 1, 4, 1, 5, 9, 2, 6}, {4, 2, 7, 3, 1, 5, 8, 6}, {6, 8, 5, 1, 3, 7, 2, 4}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 6, 7, 4, 5, 2, 3, 8}, {1, 6, 7, 4, 5, 2, 3, 8}},
        {{4, 3, 3, 4, 1, 3, 4, 2, 3}, {5, 8, 6, 9, 2, 3, 4, 7, 1}, {1, 7, 4, 6, 9, 2, 3, 8, 5}},
    };
    for (const Case& c : cases) {
        ValueSort up(c.values);
        up.AscSort();
        EXPECT_EQ(up.Order(), c.ascending);
        ValueSort down(c.values);
        down.DecSort();
        EXPECT_EQ(down.Order(), c.descending);
    }
}

// A Compare may answer with any int: the extreme ones must sort exactly like -1 and 1.
TEST(QuickSortTest, ExtremeCompareResultsSortLikeTheirSigns) {
    class Extreme final : public IXQuickSort {
      public:
        explicit Extreme(std::vector<int> v)
            : IXQuickSort(1, static_cast<int>(v.size())), values(std::move(v)) {}
        int Compare(int a, int b) const override {
            const int x = values[IndexAt(a) - 1], y = values[IndexAt(b) - 1];
            return x < y ? INT_MIN : (x > y ? INT_MAX : 0);
        }

      private:
        std::vector<int> values;
    };
    const std::vector<int> values = {4, 3, 3, 4, 1, 3, 4, 2, 3};
    Extreme up(values), down(values);
    ValueSort upRef(values), downRef(values);
    up.AscSort();
    down.DecSort();
    upRef.AscSort();
    downRef.DecSort();
    for (int p = 1; p <= 9; ++p) {
        EXPECT_EQ(up.IndexAt(p), upRef.IndexAt(p)) << p;
        EXPECT_EQ(down.IndexAt(p), downRef.IndexAt(p)) << p;
    }
}

TEST(QuickSortTest, BaseCompareOrdersByPosition) {
    for (int n : {0, 1, 6, 7, 20}) {
        IXQuickSort s(1, n);
        s.AscSort();
        for (int p = 1; p <= n; ++p)
            EXPECT_EQ(s.IndexAt(p), p);
        s.DecSort();
        for (int p = 1; p <= n; ++p)
            EXPECT_EQ(s.IndexAt(p), n + 1 - p);
    }
}

TEST(QuickSortTest, LargeInputWithManyTiesStaysAPermutationAndSorts) {
    std::vector<int> v;
    for (int i = 0; i < 1000; ++i)
        v.push_back((i * 7919) % 13);
    ValueSort s(v);
    s.DecSort();
    std::vector<int> seen(v.size() + 1, 0);
    for (int p = 1; p <= 1000; ++p) {
        ++seen[s.IndexAt(p)];
        if (p > 1) {
            EXPECT_GE(v[s.IndexAt(p - 1) - 1], v[s.IndexAt(p) - 1]);
        }
    }
    for (int i = 1; i <= 1000; ++i)
        EXPECT_EQ(seen[i], 1);
}

TEST(QuickSortTest, ResetAndCopy) {
    IXQuickSort s(1, 5);
    s.DecSort();
    s.Swap(2, 2);
    EXPECT_EQ(s.IndexAt(2), 4);
    IXQuickSort copy(s);
    EXPECT_EQ(copy.IndexAt(1), 5);
    s.ReSetLength(5);
    EXPECT_EQ(s.IndexAt(1), 1);
    s.ReSetLength(8);
    EXPECT_EQ(s.GetLast(), 8);
    EXPECT_EQ(s.IndexAt(8), 8);
    copy = s;
    EXPECT_EQ(copy.GetLast(), 8);
    EXPECT_EQ(copy.IndexAt(7), 7);
}
