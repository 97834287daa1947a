// End-to-end tests of permute_cols: a seeded column order that uses every column once.
#include "SimTestSupport.h"

#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Cell (r, c) holds 10 r + c, so every value tells its column.
Rows Numbered(int nrow, int ncol) {
    Rows rows(static_cast<std::size_t>(nrow), Row(static_cast<std::size_t>(ncol)));
    // The indices count from 0 but the cell values from 1: rows[0][2] is 13, row 1 and column 3.
    for (int r = 0; r < nrow; ++r)
        for (int c = 0; c < ncol; ++c)
            rows[r][c] = 10 * (r + 1) + (c + 1);
    return rows;
}

// Repeats the tool's shuffle in this process and returns column numbers counted from 1, as
// SelectColumns takes them. The order depends on the generator type, the seed and the starting
// order 1 to ncol, so changing one of them here breaks the comparison.
std::vector<int> ShuffledColumns(int ncol, unsigned long seed) {
    const std::unique_ptr<gsl_rng, void (*)(gsl_rng*)> rng(gsl_rng_alloc(gsl_rng_mt19937),
                                                           gsl_rng_free);
    gsl_rng_set(rng.get(), seed);
    std::vector<int> perm(static_cast<std::size_t>(ncol));
    std::iota(perm.begin(), perm.end(), 1);
    gsl_ran_shuffle(rng.get(), perm.data(), perm.size(), sizeof(int));
    return perm;
}

} // namespace

TEST(PermuteCols, ColumnsComeInTheSeededShuffleOrder) {
    const ScratchDir dir;
    const Rows data = Numbered(4, 7);
    dir.WriteMatrix("data.txt", data);
    for (const unsigned long seed : {1UL, 77UL, 123456789UL}) {
        const ToolRun run =
            RunTool(dir, tool::kPermuteCols, {"data.txt", "4", "7", std::to_string(seed)});
        EXPECT_EQ(run.status, 0);
        const std::vector<int> order = ShuffledColumns(7, seed);
        // Exact comparison works because the cells are small whole numbers, which lose nothing
        // when printed and read back.
        EXPECT_EQ(ParseRows(run.out), SelectColumns(data, order)) << seed;
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // Sorting the order must give 1 to 7, so no column is dropped or repeated.
        EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    }
}

TEST(PermuteCols, PrintsPlainRowsWithoutTrailingSpace) {
    const ScratchDir dir;
    dir.Write("data.txt", "1.5 2\n3 4\n");
    const ToolRun run = RunTool(dir, tool::kPermuteCols, {"data.txt", "2", "2", "1"});
    // This test is about the format, so either column order passes, but both rows must have the
    // same one.
    const bool kept = run.out == "1.500000 2.000000\n3.000000 4.000000\n";
    const bool swapped = run.out == "2.000000 1.500000\n4.000000 3.000000\n";
    EXPECT_TRUE(kept || swapped) << run.out;
}

TEST(PermuteCols, OneColumnIsPrintedUnchanged) {
    const ScratchDir dir;
    dir.Write("data.txt", "1\n-2.25\n3e2\n");
    // A single column has only one order, so the result does not depend on the seed. The input
    // also mixes a sign and an exponent, and 3e2 comes out as 300.000000.
    const ToolRun run = RunTool(dir, tool::kPermuteCols, {"data.txt", "3", "1", "9"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1.000000\n-2.250000\n300.000000\n");
}

TEST(PermuteCols, StandardInputAndSameSeedGiveTheSameOutput) {
    const ScratchDir dir;
    dir.WriteMatrix("data.txt", Numbered(3, 9));
    const ToolRun named = RunTool(dir, tool::kPermuteCols, {"data.txt", "3", "9", "31"});
    // The name - makes the tool read standard input, which is fed here from the same file.
    const ToolRun piped = RunTool(dir, tool::kPermuteCols, {"-", "3", "9", "31"}, "data.txt");
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, named.out);
    EXPECT_EQ(RunTool(dir, tool::kPermuteCols, {"data.txt", "3", "9", "31"}).out, named.out);
}
