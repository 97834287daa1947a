// End-to-end tests of the theoretical p-value tools against closed-form t distribution tails.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void ExpectPValues(const Row& printed, const Rows& data, int cutoff, int nu) {
    ASSERT_EQ(printed.size(), data.size());
    for (std::size_t g = 0; g < data.size(); ++g)
        EXPECT_NEAR(printed[g], RefTwoSidedP(RefPooledT(data[g], cutoff), nu), 1e-6)
            << "gene " << g << " nu " << nu;
}

// Gene rows of any width: a spread of small to large group differences.
Rows Genes(int slides) {
    const Row seeds = {0.3, -1.7, 2.2, 0.05, -0.6, 1.1, 0.9, -2.4};
    Rows rows;
    for (int g = 0; g < 4; ++g) {
        Row row;
        for (int s = 0; s < slides; ++s)
            row.push_back(seeds[static_cast<std::size_t>((g * 3 + s) % 8)] + (s < 2 ? g * 0.8 : 0));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Degrees of freedom are the slide count minus 2: 2, 3, 4 and 8 (three slides would leave a
// group of one, whose statistic is not a number).
TEST(PValue, MatchesTheClosedFormTails) {
    const ScratchDir dir;
    for (const int slides : {4, 5, 6, 10}) {
        const Rows data = Genes(slides);
        dir.WriteMatrix("data.txt", data);
        const ToolRun run =
            RunTool(dir, tool::kPvalue, {"data.txt", "4", std::to_string(slides), "2"});
        EXPECT_EQ(run.status, 0);
        const Rows rows = ParseRows(run.out);
        ASSERT_EQ(rows.size(), 1u);
        ExpectPValues(rows[0], data, 2, slides - 2);
        EXPECT_EQ(run.out.substr(run.out.size() - 2), " \n");
    }
}

TEST(PValue, ZeroAndHugeStatistics) {
    const ScratchDir dir;
    // Equal group means give t = 0; two tight, distant groups a huge t.
    dir.Write("data.txt", "1 3 2 2\n1 1.001 100 100.001\n");
    const ToolRun run = RunTool(dir, tool::kPvalue, {"-", "2", "4", "2"}, "data.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1.000000 0.000000 \n");
}

TEST(PValue, SignOfTheStatisticDoesNotMatter) {
    const ScratchDir dir;
    const Rows data = Genes(7);
    Rows negated = data;
    for (Row& row : negated)
        for (double& x : row)
            x = -x;
    dir.WriteMatrix("data.txt", data);
    dir.WriteMatrix("negated.txt", negated);
    const std::string a = RunTool(dir, tool::kPvalue, {"data.txt", "4", "7", "3"}).out;
    EXPECT_EQ(RunTool(dir, tool::kPvalue, {"negated.txt", "4", "7", "3"}).out, a);
}

TEST(PValueCross, IdentityRowRepeatsTheSingleDataTool) {
    const ScratchDir dir;
    dir.WriteMatrix("data.txt", Genes(6));
    dir.Write("perm.txt", "1 2 3 4 5 6\n");
    const ToolRun single = RunTool(dir, tool::kPvalue, {"data.txt", "4", "6", "3"});
    const ToolRun cross =
        RunTool(dir, tool::kPvalueCross, {"data.txt", "perm.txt", "4", "6", "1", "6", "3"});
    EXPECT_EQ(cross.status, 0);
    EXPECT_EQ(cross.out, single.out);
}

// Subset rows are samples of their own size: nu = new_slidenum - 2.
TEST(PValueCross, RowsAreSamplesWithTheirOwnDegreesOfFreedom) {
    const ScratchDir dir;
    const Rows data = Genes(6);
    dir.WriteMatrix("data.txt", data);
    dir.Write("perm.txt", "1 2 5 6\n6 1 4 3\n2 3 4 5\n");
    const ToolRun run =
        RunTool(dir, tool::kPvalueCross, {"data.txt", "perm.txt", "4", "6", "3", "4", "2"});
    EXPECT_EQ(run.status, 0);
    const Rows rows = ParseRows(run.out);
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::vector<int>> picks = {{1, 2, 5, 6}, {6, 1, 4, 3}, {2, 3, 4, 5}};
    for (std::size_t i = 0; i < picks.size(); ++i)
        ExpectPValues(rows[i], SelectColumns(data, picks[i]), 2, 2);
}
