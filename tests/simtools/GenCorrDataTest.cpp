// End-to-end tests of gen_corr_data: the documented draw order, reproducibility, and the effect
// of the correlation, shift and noise parameters.
#include "SimTestSupport.h"

#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Holds one parameter set of gen_corr_data, which the tests run in two ways: Generate passes it to
// the tool as text, and DocumentedMatrix repeats the same draws in this process with the same GSL
// generator and seed. Comparing the two texts byte for byte pins the draw order as well as the
// formula. The later tests need no reference matrix and check properties of the printed numbers
// instead. The field order matters, since the cases are written as plain brace lists.
struct GenArgs {
    int nrow;
    int ncol;
    int ndiff_row;
    int cutoff;
    double rho;
    double diff;
    double noise_min;
    double noise_max;
    unsigned long seed;

    // The order of the strings is the tool's command line order.
    std::vector<std::string> Args() const {
        char text[9][64];
        std::snprintf(text[0], 64, "%d", nrow);
        std::snprintf(text[1], 64, "%d", ncol);
        std::snprintf(text[2], 64, "%d", ndiff_row);
        std::snprintf(text[3], 64, "%d", cutoff);
        // Seventeen significant digits bring a double back unchanged from text, so the tool
        // computes with the same rho, diff and noise bounds as DocumentedMatrix.
        std::snprintf(text[4], 64, "%.17g", rho);
        std::snprintf(text[5], 64, "%.17g", diff);
        std::snprintf(text[6], 64, "%.17g", noise_min);
        std::snprintf(text[7], 64, "%.17g", noise_max);
        std::snprintf(text[8], 64, "%lu", seed);
        return std::vector<std::string>(text, text + 9);
    }
};

// GoogleTest finds this overload by argument type and shows a failing parameter as its command
// line instead of raw bytes.
void PrintTo(const GenArgs& a, std::ostream* os) {
    for (const std::string& arg : a.Args())
        *os << arg << ' ';
}

ToolRun Generate(const ScratchDir& dir, const GenArgs& a) {
    return RunTool(dir, tool::kGenCorrData, a.Args());
}

// The matrix the documented draws give: per slide a factor then a noise value, interleaved;
// then one normal value per cell in row-major order.
std::string DocumentedMatrix(const GenArgs& a) {
    const std::unique_ptr<gsl_rng, void (*)(gsl_rng*)> rng(gsl_rng_alloc(gsl_rng_mt19937),
                                                           gsl_rng_free);
    gsl_rng_set(rng.get(), a.seed);
    std::vector<double> z;
    std::vector<double> u;
    for (int j = 0; j < a.ncol; ++j) {
        // The factor and the noise come from one random stream, so drawing all factors first would
        // change the values that follow.
        z.push_back(gsl_ran_gaussian(rng.get(), 1.0));
        u.push_back(gsl_ran_flat(rng.get(), a.noise_min, a.noise_max));
    }
    std::string text;
    char number[64];
    for (int i = 0; i < a.nrow; ++i) {
        for (int j = 0; j < a.ncol; ++j) {
            // Drawn for each cell, shifted or not, so the shift settings never move the stream.
            const double g = gsl_ran_gaussian(rng.get(), 1.0);
            // The weights' squares, rho and 1 - rho, add up to 1, so the variance before noise
            // stays 1 and two genes of a slide share the part rho.
            double x = std::sqrt(a.rho) * z[j] + std::sqrt(1 - a.rho) * g + u[j];
            // Only the first ndiff_row genes in the first cutoff slides are shifted: with 2 and 3,
            // cell (1, 2) is and cell (1, 3) is not.
            if (i < a.ndiff_row && j < a.cutoff) x += a.diff;
            std::snprintf(number, sizeof number, "%f ", x);
            text += number;
        }
        text += "\n";
    }
    return text;
}

class GenCorrDataDraws : public ::testing::TestWithParam<GenArgs> {};

TEST_P(GenCorrDataDraws, MatrixFollowsTheDrawOrder) {
    const ScratchDir dir;
    const ToolRun run = Generate(dir, GetParam());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, DocumentedMatrix(GetParam()));
}

// Besides an ordinary case, these cover the edges: rho 0 and 1, no shifted rows, no shifted
// columns, a whole matrix shifted downwards, noise of zero width, and a single cell with the
// largest 32-bit seed.
INSTANTIATE_TEST_SUITE_P(Settings, GenCorrDataDraws,
                         ::testing::Values(GenArgs{4, 5, 2, 3, 0.5, 2, -1, 1, 42},
                                           GenArgs{3, 4, 0, 2, 0, 1.5, 0, 0, 7},
                                           GenArgs{3, 4, 3, 0, 1, 1, 0, 0.5, 99},
                                           GenArgs{2, 3, 2, 3, 0.25, -3, 2, 2, 1},
                                           GenArgs{1, 1, 1, 1, 0.75, 0.5, -2, -1, 4294967295UL}));

TEST(GenCorrData, SameSeedSameMatrixOtherSeedOtherMatrix) {
    const ScratchDir dir;
    const GenArgs a{6, 5, 2, 2, 0.3, 1, 0, 1, 2024};
    GenArgs b = a;
    b.seed = 2025;
    const ToolRun first = Generate(dir, a);
    EXPECT_EQ(Generate(dir, a).out, first.out);
    EXPECT_NE(Generate(dir, b).out, first.out);
}

TEST(GenCorrData, EveryLineEndsWithASpaceBeforeItsEnd) {
    const ScratchDir dir;
    const ToolRun run = Generate(dir, {3, 4, 1, 2, 0.5, 1, 0, 1, 5});
    const Rows rows = ParseRows(run.out);
    ASSERT_EQ(rows.size(), 3u);
    for (const Row& row : rows)
        EXPECT_EQ(row.size(), 4u);
    std::size_t from = 0;
    for (std::size_t end = run.out.find('\n'); end != std::string::npos;
         from = end + 1, end = run.out.find('\n', from))
        EXPECT_EQ(run.out[end - 1], ' ');
}

TEST(GenCorrData, RhoOneMakesEveryGeneOfASlideEqual) {
    const ScratchDir dir;
    const double diff = 2.5;
    // With rho 1 the cell's own draw has weight 0, which leaves the slide's factor, its noise and
    // the shift. Row 5 lies past the two shifted rows and serves as the unshifted reference.
    const Rows rows = ParseRows(Generate(dir, {6, 5, 2, 3, 1, diff, -1, 1, 11}).out);
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < 5; ++j) {
            const double shift = i < 2 && j < 3 ? diff : 0;
            // Both values are rounded to six decimals, so their difference can be off by about
            // 1e-6.
            EXPECT_NEAR(rows[i][j], rows[5][j] + shift, 2e-6) << i << " " << j;
        }
    }
}

// Two genes share each slide's factor, so across many slides their correlation is rho.
TEST(GenCorrData, CorrelationBetweenGenesFollowsRho) {
    const ScratchDir dir;
    for (const double rho : {0.0, 0.5, 0.9}) {
        const Rows rows = ParseRows(Generate(dir, {2, 4000, 0, 0, rho, 0, 0, 0, 3}).out);
        ASSERT_EQ(rows.size(), 2u);
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        const double n = static_cast<double>(rows[0].size());
        for (std::size_t j = 0; j < rows[0].size(); ++j) {
            const double x = rows[0][j], y = rows[1][j];
            sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
        }
        // Pearson correlation from the running sums; the divisors n - 1 cancel between numerator
        // and denominator.
        const double r = (sxy - sx * sy / n) / std::sqrt((sxx - sx * sx / n) * (syy - sy * sy / n));
        EXPECT_NEAR(r, rho, 0.06) << rho; // sampling error about 0.016 at rho = 0
    }
}

TEST(GenCorrData, NoShiftWithoutDifferentialGenesOrFirstGroup) {
    const ScratchDir dir;
    // The base has diff 0. One variant has a shift of 7 but no rows to take it, the other has rows
    // but no columns, and with the same seed both must print the base matrix exactly.
    const GenArgs base{3, 4, 0, 2, 0.4, 0, 0, 1, 8};
    GenArgs no_rows = base, no_cols = base;
    no_rows.diff = 7;
    no_cols.diff = 7;
    no_cols.ndiff_row = 3;
    no_cols.cutoff = 0;
    const std::string plain = Generate(dir, base).out;
    EXPECT_EQ(Generate(dir, no_rows).out, plain);
    EXPECT_EQ(Generate(dir, no_cols).out, plain);
}

} // namespace
