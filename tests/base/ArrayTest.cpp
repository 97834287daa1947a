// Arrays with a movable first index, vectors, sets of vectors and string vectors.
#include "XArray.h"
#include "XFLVectors.h"
#include "XStringVector.h"
#include "XVector.h"

#include <gtest/gtest.h>

// Checks the index ranges and contents of the array, vector, vector-set and string-vector classes
// after construction, arithmetic, assignment and resizing. The tests share no objects, but the
// steps inside a test build on each other, so reordering them can change the expected values.
TEST(ArrayTest, ConstructorsAlwaysGiveAtLeastOneElement) {
    struct Case {
        int first, last, expectFirst, expectLast;
    };
    // Size 0 and a last index below the first both give one element: a53 runs from 5 to 5. Given a
    // size alone, an array starts at index 0 and a vector at 1.
    const CXArray<int> a0(0), a53(5, 3), a4(4);
    const CXVector<int> v0(0);
    const CXVector<double> v4(4);
    const Case cases[] = {
        {a0.GetFirstIndex(), a0.GetLastIndex(), 0, 0},
        {a53.GetFirstIndex(), a53.GetLastIndex(), 5, 5},
        {a4.GetFirstIndex(), a4.GetLastIndex(), 0, 3},
        {v0.GetFirstIndex(), v0.GetLastIndex(), 1, 1},
        {v4.GetFirstIndex(), v4.GetLastIndex(), 1, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.first, c.expectFirst);
        EXPECT_EQ(c.last, c.expectLast);
    }
}

TEST(ArrayTest, AddsOverTheCommonRangeOnly) {
    CXArray<int> a(0, 4), b(2, 9);
    for (int i = 0; i <= 4; ++i)
        a[i] = 10 * i;
    for (int i = 2; i <= 9; ++i)
        b[i] = 1;
    a += b;
    // The ranges 0 .. 4 and 2 .. 9 share 2 to 4, so 20, 30 and 40 gain 1 while a[0] and a[1] stay.
    const int expected[] = {0, 10, 21, 31, 41};
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(a[i], expected[i]);
    // a already holds the sums, so c[2] is 21 - 1 = 20; index 0 lies outside b and keeps a's
    // value.
    const CXArray<int> c = a - b;
    EXPECT_EQ(c[2], 20);
    EXPECT_EQ(c[0], 0);
    CXArray<int> far(20, 22);
    far[20] = 5;
    far += a; // no overlap: unchanged
    EXPECT_EQ(far[20], 5);
}

TEST(ArrayTest, ResizingAndCapacity) {
    CXArray<int> a(1, 4);
    for (int i = 1; i <= 4; ++i)
        a[i] = i;
    a.ReSetSize(4);
    EXPECT_EQ(a[3], 3);
    // Adds to the size, 4 + 3 = 7, and keeps the old elements, whereas ReSetSize takes the new
    // total.
    a.IncreaseCapacity(3);
    EXPECT_EQ(a.GetFirstIndex(), 1);
    EXPECT_EQ(a.GetLastIndex(), 7);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(a[i], i);
    a.ReSetSize(10);
    EXPECT_EQ(a.GetFirstIndex(), 1);
    EXPECT_EQ(a.GetLastIndex(), 10);
    // Renumbers the ten elements, so the last index is -2 + 10 - 1 = 7.
    a.ReSetFirstIndex(-2);
    EXPECT_EQ(a.GetLastIndex(), 7);
}

TEST(ArrayTest, AssignmentTakesTheOthersRange) {
    CXArray<int> src(1, 3), dst(0, 2);
    for (int i = 1; i <= 3; ++i)
        src[i] = 7 * i;
    // Taken before the assignment, so that a move to another block would show.
    const int* storage = dst.GetData();
    dst = src;
    EXPECT_EQ(dst.GetData(), storage); // same size: renumbered, not reallocated
    EXPECT_EQ(dst.GetFirstIndex(), 1);
    EXPECT_EQ(dst.GetLastIndex(), 3);
    EXPECT_EQ(dst[3], 21);
    CXArray<int> small(0, 0);
    small = src;
    EXPECT_EQ(small.GetLastIndex(), 3);
    EXPECT_EQ(small[2], 14);
    const CXVector<int> v(src);
    EXPECT_EQ(v.GetFirstIndex(), 1);
    EXPECT_EQ(v[1], 7);
    CXArray<CXArray<double>> nested(2);
    nested[1].ReSetSize(3);
    nested[1][2] = 1.5;
    // The copy must reach into the inner arrays, which have sizes of their own.
    const CXArray<CXArray<double>> copy(nested);
    EXPECT_EQ(copy[1][2], 1.5);
}

TEST(FLVectorsTest, ShapeAndResets) {
    CXFLVectors<int> f(3, 5);
    EXPECT_EQ(f.GetVectors(), 3);
    EXPECT_EQ(f.GetVectorLength(), 5);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(f[i].GetFirstIndex(), 1);
        EXPECT_EQ(f[i].GetLastIndex(), 5);
    }
    f[2][5] = 9;
    CXFLVectors<int> g(1, 1);
    g = f;
    EXPECT_EQ(g.GetVectors(), 3);
    EXPECT_EQ(g[2][5], 9);
    // The count stays 3, yet all three vectors must take the new length.
    f.ReSetVectorsVectorLength(3, 7);
    EXPECT_EQ(f.GetVectors(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(f[i].GetLastIndex(), 7);
    f.ReSetVectorsVectorLength(4, 2);
    EXPECT_EQ(f.GetVectors(), 4);
    EXPECT_EQ(f[4].GetLastIndex(), 2);
    f.ReSetOffset(0);
    EXPECT_EQ(f[3].GetLastIndex(), 2);
    // An empty set counts no vectors, whether built so or reset to it.
    const CXFLVectors<int> none(0, 4);
    // A CXArray of size 0, by contrast, still has one element.
    EXPECT_EQ(none.GetVectors(), 0);
    f.ReSetVectors(0);
    EXPECT_EQ(f.GetVectors(), 0);
    g = none;
    EXPECT_EQ(g.GetVectors(), 0);
}

TEST(StringVectorTest, ResetKeepsOrDiscards) {
    CXStringVector v(3);
    EXPECT_EQ(v.GetStrings(), 3);
    EXPECT_EQ(v[1].GetLength(), 0);
    v[1] = "a";
    v[2] = "b";
    v[3] = "c";
    v.ReSetStrings(3);
    EXPECT_STREQ(v[3].GetPChar(), "c");
    CXStringVector w(2);
    w = v;
    EXPECT_EQ(w.GetStrings(), 3);
    EXPECT_STREQ(w[2].GetPChar(), "b");
    // A new count empties every string, the first three included, while the unchanged count above
    // kept them.
    v.ReSetStrings(4);
    EXPECT_EQ(v.GetStrings(), 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(v[i].GetLength(), 0);
}
