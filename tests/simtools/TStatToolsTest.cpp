// End-to-end tests of tvec, perm_tvec and perm_longtvec against the reference t statistics.
#include "SimTestSupport.h"

#include <gsl/gsl_permutation.h>
#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Five genes on six slides, with distinct group differences.
const Rows kData = {{1, 2, 3, 4, 5, 6},
                    {2.5, 3.1, 2.9, 1.0, 0.7, 1.3},
                    {5, 1, 4, 2, 6, 3},
                    {0.2, -0.4, 1.5, 0.9, 0.1, -1.2},
                    {10, 10.5, 9.5, 10, 10.2, 9.8}};

// The size check has to be fatal because the loop indexes printed by the rows of data. It leaves
// only this helper, so the calling test goes on. The tolerance is a little wider than the rounding
// error of output with six decimals.
void ExpectStatistics(const Row& printed, const Rows& data, int cutoff) {
    ASSERT_EQ(printed.size(), data.size());
    for (std::size_t g = 0; g < data.size(); ++g)
        EXPECT_NEAR(printed[g], RefPooledT(data[g], cutoff), 1.5e-6) << "gene " << g;
}

// GoogleTest builds a new fixture object for each test, so the tests do not see one another's
// files.
class TStatTools : public ::testing::Test {
  protected:
    void SetUp() override { dir.WriteMatrix("data.txt", kData); }
    ScratchDir dir;
};

} // namespace

TEST_F(TStatTools, TvecPrintsOneLineWithoutLineEnd) {
    const ToolRun run = RunTool(dir, tool::kTvec, {"data.txt", "5", "6", "3"});
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 is a prefix test. The first gene has group means 2 and 5 and pooled
    // variance 1, hence -3 / sqrt(2 / 3) = -3.674235.
    EXPECT_EQ(run.out.rfind("-3.674235 ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), std::string::npos);
    EXPECT_EQ(run.out.back(), ' ');
    ExpectStatistics(ParseValues(run.out), kData, 3);
}

TEST_F(TStatTools, TvecGroupSizesAndStandardInput) {
    // The cutoffs split six slides into 2 and 4, 3 and 3, and 4 and 2, so either group is the
    // larger one once. The "-" argument makes tvec read the redirected data.txt.
    for (const int cutoff : {2, 3, 4}) {
        const ToolRun run =
            RunTool(dir, tool::kTvec, {"-", "5", "6", std::to_string(cutoff)}, "data.txt");
        EXPECT_EQ(run.status, 0);
        ExpectStatistics(ParseValues(run.out), kData, cutoff);
    }
}

TEST_F(TStatTools, TvecSecondGroupOfOneIsNotANumber) {
    // Groups of five and one. RefPooledT would give finite values here, dividing by 5 + 1 - 2 = 4,
    // so the expected NaN is tested directly and not through ExpectStatistics.
    const Row t = ParseValues(RunTool(dir, tool::kTvec, {"data.txt", "5", "6", "5"}).out);
    ASSERT_EQ(t.size(), 5u);
    for (const double x : t)
        EXPECT_TRUE(std::isnan(x)) << x;
}

TEST_F(TStatTools, PermTvecWithIdentityRowsRepeatsTvec) {
    // The third row spells the same column numbers with decimals, so it must select the same
    // slides.
    dir.Write("perm.txt", "1 2 3 4 5 6\n1 2 3 4 5 6\n1.0 2.0 3.0 4.0 5.0 6.0\n");
    const std::string single = RunTool(dir, tool::kTvec, {"data.txt", "5", "6", "3"}).out;
    const ToolRun run =
        RunTool(dir, tool::kPermTvec, {"data.txt", "perm.txt", "5", "6", "3", "6", "3"});
    EXPECT_EQ(run.status, 0);
    // The comparison is byte for byte: perm_tvec ends its rows with a line end that tvec leaves
    // out.
    EXPECT_EQ(run.out, single + "\n" + single + "\n" + single + "\n");
}

TEST_F(TStatTools, PermTvecRowsPickAndOrderTheSample) {
    // These are the rows of h0.txt and h1.txt as integers, for SelectColumns. Change them together
    // with the files below.
    const std::vector<std::vector<int>> picks = {
        {6, 5, 4, 3, 2, 1}, {2, 4, 6, 1, 3, 5}, {1, 3, 5, 6}};
    dir.Write("h0.txt", "6 5 4 3 2 1\n2 4 6 1 3 5\n");
    // In the second row 1.9 becomes 1 and 3.2 becomes 3, so it names the same slides as the first.
    // Rounding to the nearest number would pick slide 2 instead of 1.
    dir.Write("h1.txt", "1 3 5 6\n1.9 3.2 5 6\n");
    const Rows h0 = ParseRows(
        RunTool(dir, tool::kPermTvec, {"data.txt", "h0.txt", "5", "6", "2", "6", "3"}).out);
    ASSERT_EQ(h0.size(), 2u);
    ExpectStatistics(h0[0], SelectColumns(kData, picks[0]), 3);
    ExpectStatistics(h0[1], SelectColumns(kData, picks[1]), 3);

    // A subset row is a cross-validation sample; fractional numbers are truncated.
    const ToolRun h1 =
        RunTool(dir, tool::kPermTvec, {"data.txt", "h1.txt", "5", "6", "2", "4", "2"});
    EXPECT_EQ(h1.status, 0);
    const Rows rows = ParseRows(h1.out);
    ASSERT_EQ(rows.size(), 2u);
    // With cutoff 2, slides 1 and 3 are compared with slides 5 and 6.
    ExpectStatistics(rows[0], SelectColumns(kData, picks[2]), 2);
    EXPECT_EQ(rows[1], rows[0]);
    EXPECT_EQ(h1.out.back(), '\n');
}

TEST_F(TStatTools, PermLongtvecWithoutReorderingsPrintsEmptyLines) {
    dir.Write("perm.txt", "1 2 3 4 5 6\n6 5 4 3 2 1\n3 2 1 6 5 4\n");
    // The last argument asks for zero reorderings per row, so the three permutation rows give
    // three lines with no values.
    const ToolRun run =
        RunTool(dir, tool::kPermLongtvec, {"data.txt", "perm.txt", "5", "6", "3", "6", "3", "0"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n\n\n");
}

namespace {

// env configures the tool's generator, while type and seed configure the copy the test runs
// itself. They must describe the same generator, or the expected shuffles differ.
struct LongCase {
    std::string label;
    std::vector<std::string> env;
    const gsl_rng_type* type;
    unsigned long seed;
};

// GoogleTest finds this overload through the namespace of LongCase and uses it to show the
// parameter in its messages.
void PrintTo(const LongCase& c, std::ostream* os) {
    *os << c.label;
}

class PermLongtvecDraws : public ::testing::TestWithParam<LongCase> {};

} // namespace

// The generator comes from GSL's environment set-up and runs on across rows: each block uses
// the next shuffle of the identity, applied to the row's slides.
TEST_P(PermLongtvecDraws, BlocksFollowTheGeneratorStream) {
    const LongCase& c = GetParam();
    const ScratchDir dir;
    dir.WriteMatrix("data.txt", kData);
    dir.Write("perm.txt", "3 1 2 6 4 5\n3 1 2 6 4 5\n");
    // Must equal the two rows of perm.txt, just as pn must equal the last argument passed to the
    // tool.
    const std::vector<int> row = {3, 1, 2, 6, 4, 5};
    const int pn = 4;

    const ToolRun h0 = RunTool(dir, tool::kPermLongtvec,
                               {"data.txt", "perm.txt", "5", "6", "2", "6", "3", "4"}, "", c.env);
    EXPECT_EQ(h0.status, 0) << h0.err;
    const Rows printed = ParseRows(h0.out);
    ASSERT_EQ(printed.size(), 2u);

    const std::unique_ptr<gsl_rng, void (*)(gsl_rng*)> rng(gsl_rng_alloc(c.type), gsl_rng_free);
    // GSL takes seed 0 as a request for the generator's standard seed, which is what the case
    // without environment settings expects.
    gsl_rng_set(rng.get(), c.seed);
    const std::unique_ptr<gsl_permutation, void (*)(gsl_permutation*)> p(gsl_permutation_alloc(6),
                                                                         gsl_permutation_free);
    // The generator is created once, outside both loops, and draws are taken row by row and block
    // by block. Another order would pair the shuffles with the wrong blocks.
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // A line holds pn blocks of five statistics, 20 values here. The check is fatal because
        // the slices below rely on that length.
        ASSERT_EQ(printed[i].size(), pn * kData.size());
        for (int k = 0; k < pn; ++k) {
            // Going back to the identity keeps a shuffle from building on the one before; only the
            // generator's state carries over.
            gsl_permutation_init(p.get());
            gsl_ran_shuffle(rng.get(), p->data, 6, sizeof(std::size_t));
            std::vector<int> order;
            // p holds positions from 0 and row holds slide numbers from 1. If p begins 2, 0, the
            // order begins row[2], row[0], which is 2, 3.
            for (std::size_t j = 0; j < 6; ++j)
                order.push_back(row[p->data[j]]);
            // Block k covers the values from 5k up to, but not including, 5k + 5, so block 1 is
            // values 5 to 9.
            const Row block(printed[i].begin() + k * 5, printed[i].begin() + (k + 1) * 5);
            ExpectStatistics(block, SelectColumns(kData, order), 3);
        }
    }
    // Identical rows still differ: the stream is not restarted per row.
    EXPECT_NE(printed[0], printed[1]);
}

// The lambda turns labels into test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Environments, PermLongtvecDraws,
    ::testing::Values(LongCase{"DefaultTypeAndSeed", {}, gsl_rng_mt19937, 0},
                      LongCase{"SeedFromEnvironment", {"GSL_RNG_SEED=17"}, gsl_rng_mt19937, 17},
                      LongCase{"TypeAndSeedFromEnvironment",
                               {"GSL_RNG_TYPE=taus", "GSL_RNG_SEED=5"},
                               gsl_rng_taus,
                               5}),
    [](const auto& info) { return info.param.label; });
