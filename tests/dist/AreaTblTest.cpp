// Area tables: merging, shifting and scaling, folding, 64-bit areas and the text form.
#include "XAreaTbl.h"
#include "XAreaTbl2.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace {

using Nodes = std::vector<std::pair<std::int64_t, double>>;

// Table positions start at 1 and vector positions at 0, hence the i - 1. Nodes go in as listed,
// without sorting, so callers list them by ascending area. An empty list makes a table of no areas
// and the loop does not run.
template <class Table> Table Make(const Nodes& nodes) {
    Table t(static_cast<int>(nodes.size()));
    for (int i = 1; i <= t.GetAreas(); ++i)
        t[i] = typename Table::CXNodeArea(nodes[i - 1].first, nodes[i - 1].second);
    return t;
}

// Comparing these lists with EXPECT_EQ is exact for frequencies too. That works because the tests
// that use it take frequencies such as 0.5 and 0.125, whose sums and multiples have no rounding
// error.
template <class Table> Nodes Contents(const Table& t) {
    Nodes nodes;
    for (int i = 1; i <= t.GetAreas(); ++i)
        nodes.emplace_back(t[i].GetArea(), t[i].GetFrequency());
    return nodes;
}

template <class Table> std::string Text(const Table& t) {
    std::ostringstream os;
    os << t;
    return os.str();
}

// Whatever nodes a default-constructed table holds must be replaced by the merge, or they would
// show up in the result.
CXAreaTbl2 Merge2(const Nodes& a, const Nodes& b) {
    CXAreaTbl2 out;
    MergeTables(Make<CXAreaTbl2>(a), Make<CXAreaTbl2>(b), out);
    return out;
}

CXAreaTbl MergeInPlace(const Nodes& a, const Nodes& b) {
    CXAreaTbl t = Make<CXAreaTbl>(a);
    t += Make<CXAreaTbl>(b);
    return t;
}

struct MergeCase {
    Nodes a, b, expected;
};

// Both merge operations of the two classes give the same union.
TEST(AreaTbl, MergeIsUnionByAreaWithSummedFrequencies) {
    // In the first case area 1 occurs in both inputs and becomes one node of 0.5 + 0.25 = 0.75,
    // while 4 and 9 are carried over, so 2 + 2 nodes give 3. Other cases let either input run out
    // first, which leaves the tail of the other to be copied.
    const MergeCase cases[] = {
        {{{1, 0.5}, {4, 0.25}}, {{1, 0.25}, {9, 0.25}}, {{1, 0.75}, {4, 0.25}, {9, 0.25}}},
        {{{7, 0.5}}, {{7, 0.125}}, {{7, 0.625}}},
        {{{7, 0.5}}, {{3, 0.125}}, {{3, 0.125}, {7, 0.5}}},
        {{{1, 1}, {2, 1}, {3, 1}}, {{5, 2}}, {{1, 1}, {2, 1}, {3, 1}, {5, 2}}},
        {{{5, 2}}, {{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}, {5, 2}}},
        {{{2, 1}, {6, 1}}, {{1, 1}, {6, 3}, {8, 1}}, {{1, 1}, {2, 1}, {6, 4}, {8, 1}}},
        {{}, {{4, 0.5}}, {{4, 0.5}}},
        // Two empty distributions merge into an empty one, not into a node of weight 1.
        {{}, {}, {}},
    };
    for (const MergeCase& c : cases) {
        EXPECT_EQ(Contents(Merge2(c.a, c.b)), c.expected);
        EXPECT_EQ(Contents(MergeInPlace(c.a, c.b)), c.expected);
    }
}

TEST(AreaTbl, MergeMayWriteIntoAnInput) {
    CXAreaTbl2 a = Make<CXAreaTbl2>({{1, 0.5}, {4, 0.25}});
    const CXAreaTbl2 b = Make<CXAreaTbl2>({{1, 0.25}, {9, 0.25}});
    // The result needs three nodes where a has two, so resizing the output must not destroy input
    // nodes that are still to be read.
    MergeTables(a, b, a);
    EXPECT_EQ(Contents(a), (Nodes{{1, 0.75}, {4, 0.25}, {9, 0.25}}));

    CXAreaTbl t = Make<CXAreaTbl>({{2, 1}, {5, 3}});
    // Each area meets itself, so the frequencies double and the count stays at 2.
    t += t;
    EXPECT_EQ(Contents(t), (Nodes{{2, 2}, {5, 6}}));
}

TEST(AreaTbl, ReSetAreasKeepsNodesOnlyAtTheSameCount) {
    CXAreaTbl2 t = Make<CXAreaTbl2>({{3, 0.5}, {12, 0.25}});
    t.ReSetAreas(2);
    EXPECT_EQ(Contents(t), (Nodes{{3, 0.5}, {12, 0.25}}));
    // A changed count discards the old nodes, and each new one starts as area 0 with frequency 1.
    t.ReSetAreas(3);
    EXPECT_EQ(Contents(t), (Nodes{{0, 1}, {0, 1}, {0, 1}}));
    t.ReSetAreas(0);
    EXPECT_EQ(t.GetAreas(), 0);
    EXPECT_EQ(Text(t), "");
    EXPECT_EQ(Contents(CXAreaTbl()), (Nodes{{0, 1}}));
}

TEST(AreaTbl, ShiftScaleAndShiftedCopy) {
    CXAreaTbl2 t = Make<CXAreaTbl2>({{1, 0.5}, {4, 0.25}});
    // Taken before the division below, so the shifted copy keeps the frequencies 0.5 and 0.25.
    const CXAreaTbl2 shifted = t + 10;
    t /= 2.0;
    EXPECT_EQ(Contents(t), (Nodes{{1, 0.25}, {4, 0.125}}));
    EXPECT_EQ(Contents(shifted), (Nodes{{11, 0.5}, {14, 0.25}}));

    CXAreaTbl u = Make<CXAreaTbl>({{1, 0.5}, {4, 0.25}});
    CXAreaTbl copy = u;
    // Adding a number moves the areas, whereas adding a table merges; multiplying touches the
    // frequencies alone. So (1, 0.5) becomes (4, 0.5) and then (4, 2).
    u += 3;
    u *= 4;
    EXPECT_EQ(Contents(u), (Nodes{{4, 2}, {7, 1}}));
    EXPECT_EQ(Contents(copy), (Nodes{{1, 0.5}, {4, 0.25}})); // copies are deep
    copy = u;
    EXPECT_EQ(Contents(copy), Contents(u));
}

// Sums of powered lattice positions pass 2^31 for real designs (1175^3 for 25 + 47 arrays).
TEST(AreaTbl, AreasAre64Bit) {
    // The leading int64_t makes the whole product 64-bit: 1175 cubed is 1622234375, and
    // multiplying that by 72 as an int would overflow. The result is 116800875000.
    const std::int64_t big = std::int64_t{1175} * 1175 * 1175 * 72;
    CXAreaTbl t = Make<CXAreaTbl>({{1, 1}});
    t += big;
    // The shifted node now lies at big + 1 and must match the first node here exactly, giving 1 +
    // 2 = 3. An area cut to 32 bits would change the printed values below.
    t += Make<CXAreaTbl>({{big + 1, 2}, {3 * big, 1}});
    EXPECT_EQ(Contents(t), (Nodes{{big + 1, 3}, {3 * big, 1}}));
    EXPECT_EQ(Text(t), "116800875001  3\r\n350402625000  1\r\n");
}

TEST(AreaTbl, NodesCompareByArea) {
    const CXAreaTbl2::CXNodeArea x(4, 0.5), y(4, 0.25), z(6, 0.5);
    EXPECT_TRUE(x == y);
    EXPECT_TRUE(x < z && z > x && x != z);
    EXPECT_TRUE(x <= 4 && x >= 4 && x == 4 && x != 5 && x < 5 && x > 3);
    // Adding nodes sums the frequencies, 0.5 + 0.5, and keeps the left operand's area; the areas 4
    // and 6 are not added.
    const CXAreaTbl2::CXNodeArea sum = x + z;
    EXPECT_EQ(sum.GetArea(), 4);
    EXPECT_EQ(sum.GetFrequency(), 1.0);
}

TEST(AreaTbl, TextForm) {
    // Areas are right-aligned to the widest one, so 3 gets a blank to line up with 12. Frequencies
    // have up to eight significant digits, and each line ends in \r\n.
    EXPECT_EQ(Text(Make<CXAreaTbl2>({{3, 0.5}, {12, 0.25}})), " 3  0.5\r\n12  0.25\r\n");
    EXPECT_EQ(Text(Make<CXAreaTbl>({{3, 0.5}, {12, 0.25}})), " 3  0.5\r\n12  0.25\r\n");
    EXPECT_EQ(Text(Make<CXAreaTbl2>({{0, 1.0 / 3.0}})), "0  0.33333333\r\n");
    // Negative areas do not widen the column.
    EXPECT_EQ(Text(Make<CXAreaTbl2>({{-40, 2}, {7, 1e-9}})), "-40  2\r\n7  1e-09\r\n");
    // The stream's own settings neither leak in nor get lost.
    std::ostringstream os;
    // With the stream's precision of 2 the frequency would print as 0.12; the 1.5 written
    // afterwards must still come out as 1.50, which shows that the settings were restored.
    os << std::fixed << std::setprecision(2) << Make<CXAreaTbl2>({{100, 0.123456789}}) << 1.5;
    EXPECT_EQ(os.str(), "100  0.12345679\r\n1.50");
}

} // namespace
