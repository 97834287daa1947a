// Tests of the functions shared by the simulation tools, against hand-worked cases and the
// independent reference statistics.
#include "SimTestSupport.h"
#include "sim_functions.h"
#include "tool_io.h"

#include <gsl/gsl_errno.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

namespace {

// Checks the shared simulation functions directly, without starting a tool. MakeVector and
// MakeMatrix turn plain C++ rows into owned GSL objects, and ToRows and Printed bring results back
// as values that can be compared. Expected numbers come from cases worked by hand, from the Ref
// functions or from printed tables. Cases that provoke a GSL error first create a QuietGsl,
// because GSL's default handler would end the whole test process.
VectorPtr MakeVector(const Row& values) {
    VectorPtr v(gsl_vector_alloc(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        gsl_vector_set(v.get(), i, values[i]);
    return v;
}

// The width is taken from the first row, so rows must not be empty and the others must be as long
// as the first.
MatrixPtr MakeMatrix(const Rows& rows) {
    MatrixPtr m(gsl_matrix_alloc(rows.size(), rows[0].size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            gsl_matrix_set(m.get(), r, c, rows[r][c]);
    return m;
}

// Copies the cells out, so the result stays valid after the matrix is freed; the matrix remains
// the caller's.
Rows ToRows(const gsl_matrix* m) {
    Rows rows(m->size1, Row(m->size2));
    for (std::size_t r = 0; r < m->size1; ++r)
        for (std::size_t c = 0; c < m->size2; ++c)
            rows[r][c] = gsl_matrix_get(m, r, c);
    return rows;
}

// Collects what a printing function writes.
template <typename Print> std::string Printed(Print print) {
    // A temporary file stands in for standard output, since the printing functions write to a FILE
    // pointer. It is removed when closed.
    std::FILE* f = std::tmpfile();
    print(f);
    // Moves back to the start, without which the reading loop would begin at the end and return
    // nothing. It also makes the switch from writing to reading that a stream requires.
    std::rewind(f);
    std::string text;
    // The character stays an int until after the test for EOF, so no byte value can be mistaken
    // for the end.
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

// Keeps GSL's aborting default handler away from the cases that provoke it on purpose.
class QuietGsl {
  public:
    // Switching the handler off returns the one in force, which the destructor puts back even when
    // an assertion leaves the test early.
    QuietGsl() : previous(gsl_set_error_handler_off()) {}
    ~QuietGsl() { gsl_set_error_handler(previous); }
    // A copy would restore the handler a second time, perhaps while another guard still needs it
    // off.
    QuietGsl(const QuietGsl&) = delete;
    QuietGsl& operator=(const QuietGsl&) = delete;

  private:
    gsl_error_handler_t* previous;
};

} // namespace

TEST(TStatistics, PooledExampleOfOneToSix) {
    const VectorPtr v = MakeVector({1, 2, 3, 4, 5, 6});
    // Means 2 and 5, both variances 1: t = -3 / sqrt(2/3).
    EXPECT_NEAR(t_stat_pooled(v.get(), 3), -3.674235, 5e-7);
    // The check above ties the result to the printed decimal value; this one allows a few units in
    // the last place against the exact expression.
    EXPECT_DOUBLE_EQ(t_stat_pooled(v.get(), 3), -3 / std::sqrt(2.0 / 3.0));
}

// Group 1 = {1, 3} (mean 2, variance 2), group 2 = {2, 4, 6, 8} (mean 5, variance 20/3):
// pooled sp^2 = (2 + 20) / 4 = 5.5, t = -3 / sqrt(0.75 * 5.5); Welch t = -3 / sqrt(1 + 5/3).
TEST(TStatistics, HandWorkedUnequalGroups) {
    const VectorPtr v = MakeVector({1, 3, 2, 4, 6, 8});
    EXPECT_NEAR(t_stat_pooled(v.get(), 2), -3 / std::sqrt(0.75 * 5.5), 1e-14);
    EXPECT_NEAR(t_stat_welch(v.get(), 2), -3 / std::sqrt(1 + 5.0 / 3.0), 1e-14);
}

struct TCase {
    Row values;
    int n1;
};

// Gives a failing case a short description, used by GoogleTest in place of the raw bytes.
void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.values.size() << " values, n1 = " << c.n1;
}

class TStatisticsTable : public ::testing::TestWithParam<TCase> {};

// The tolerance scales with the expected statistic, so it suits small and large values but would
// shrink to zero for a case with equal group means.
TEST_P(TStatisticsTable, MatchReferenceFormulas) {
    const TCase& c = GetParam();
    const VectorPtr v = MakeVector(c.values);
    const double pooled = RefPooledT(c.values, c.n1);
    const double welch = RefWelchT(c.values, c.n1);
    // Relative 1e-9 leaves room for the cancellation in the case near 1e6.
    EXPECT_NEAR(t_stat_pooled(v.get(), c.n1), pooled, 1e-9 * std::fabs(pooled));
    EXPECT_NEAR(t_stat_welch(v.get(), c.n1), welch, 1e-9 * std::fabs(welch));
}

// The groups differ in size in all but the last case, and n1 is at least 2 with two or more values
// left over, so both variances exist.
INSTANTIATE_TEST_SUITE_P(Cases, TStatisticsTable,
                         ::testing::Values(TCase{{2.5, -1, 4, 0.5, 7}, 2},
                                           TCase{{10, 12, 9, 3, 4, 5, 6}, 4},
                                           TCase{{0.1, 0.2, 0.15, 5.5, -3.25, 12.0, 0.75, 2}, 3},
                                           TCase{{1e6 + 1, 1e6 + 2, 1e6 + 4, 1e6, 1e6 - 3}, 3},
                                           TCase{{-4, -2, -3, -8, -1, -6}, 1 + 1}));

// One value has no sample variance, as the formula divides 0 by 0. With four values, n1 = 1 leaves
// the first group that small and n1 = 3 the second.
TEST(TStatistics, GroupOfOneIsNotANumber) {
    const VectorPtr v = MakeVector({1, 2, 3, 4});
    for (const int n1 : {1, 3}) {
        EXPECT_TRUE(std::isnan(t_stat_pooled(v.get(), n1))) << n1;
        EXPECT_TRUE(std::isnan(t_stat_welch(v.get(), n1))) << n1;
    }
}

TEST(TStatistics, GroupSizeBeyondTheVectorIsReportedNotRead) {
    // Must come before the calls: under the default handler the first error would abort instead of
    // returning NaN.
    const QuietGsl quiet;
    const VectorPtr v = MakeVector({1, 2, 3, 4});
    // For four values these sizes lie below 0, just past the end and far past it.
    for (const int n1 : {-1, 5, 1000}) {
        EXPECT_TRUE(std::isnan(t_stat_pooled(v.get(), n1))) << n1;
        EXPECT_TRUE(std::isnan(t_stat_welch(v.get(), n1))) << n1;
    }
}

TEST(TStatistics, RowStatisticsTakeEveryRow) {
    const Rows rows = {{1, 2, 3, 4, 5, 6}, {6, 1, 5, 2, 4, 3}, {0.5, 0.25, 3, 9, 1, -2}};
    const MatrixPtr m = MakeMatrix(rows);
    // The two calls split the rows differently, after 3 and after 2 values, so the group size has
    // to be passed through and not assumed to be half the row.
    const VectorPtr pooled = row_t_stats_pooled(m.get(), 3);
    const VectorPtr welch = row_t_stats_welch(m.get(), 2);
    ASSERT_EQ(pooled->size, rows.size());
    ASSERT_EQ(welch->size, rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_NEAR(gsl_vector_get(pooled.get(), r), RefPooledT(rows[r], 3), 1e-12) << r;
        EXPECT_NEAR(gsl_vector_get(welch.get(), r), RefWelchT(rows[r], 2), 1e-12) << r;
    }
}

TEST(Printing, VectorSeparatesBySpaceAndEndsTheLine) {
    const VectorPtr two = MakeVector({1, 2});
    EXPECT_EQ(Printed([&](std::FILE* f) { print_vector("%f", two.get(), f); }),
              "1.000000 2.000000\n");
    // A single value must be followed by the line end alone, with no separator.
    const VectorPtr one = MakeVector({-3.5});
    EXPECT_EQ(Printed([&](std::FILE* f) { print_vector("%.2f", one.get(), f); }), "-3.50\n");
}

TEST(Printing, MatrixPrintsEachRowAsAVector) {
    const MatrixPtr m = MakeMatrix({{1, 2, 3}, {4, 5.5, 6}});
    EXPECT_EQ(Printed([&](std::FILE* f) { print_matrix("%g", m.get(), f); }), "1 2 3\n4 5.5 6\n");
}

TEST(Printing, ValuesAndPValuesEachTakeATrailingSpace) {
    const VectorPtr t = MakeVector({0, -1.5});
    EXPECT_EQ(Printed([&](std::FILE* f) { print_values(t.get(), f); }), "0.000000 -1.500000 ");
    // t(1) is Cauchy: P(|T| >= 1.5) = 1 - 2 atan(1.5) / pi.
    EXPECT_EQ(Printed([&](std::FILE* f) { print_pvalues(t.get(), 1, f); }), "1.000000 0.374334 ");
}

TEST(SelectColumns, PicksAndOrdersColumns) {
    const MatrixPtr m = MakeMatrix({{1, 2, 3}, {4, 5, 6}});
    // Column numbers count from 1 and set the output order: 3, 1 turns the row 1 2 3 into 3 1.
    const VectorPtr pick = MakeVector({3, 1});
    const MatrixPtr s = select_columns(m.get(), pick.get());
    EXPECT_EQ(ToRows(s.get()), (Rows{{3, 1}, {6, 4}}));
}

TEST(SelectColumns, TruncatesAndRepeats) {
    const MatrixPtr m = MakeMatrix({{1, 2, 3}, {4, 5, 6}});
    // Fractions are cut, not rounded: 1.9 picks column 1 and 3.5 column 3. Column 2 is picked
    // twice, so the result can be wider than the source.
    const VectorPtr pick = MakeVector({2.0, 1.9, 3.5, 2});
    const MatrixPtr s = select_columns(m.get(), pick.get());
    EXPECT_EQ(ToRows(s.get()), (Rows{{2, 1, 3, 2}, {5, 4, 6, 5}}));
}

TEST(SelectColumns, ColumnNumberOutsideTheMatrixIsReported) {
    const QuietGsl quiet;
    const MatrixPtr m = MakeMatrix({{1, 2, 3}});
    // The one-row matrix has columns 1 to 3. The value 0.5 would be cut to 0, 1e300 fits no
    // integer type, and NaN fails every ordered comparison.
    for (const double bad : {0.0, 0.5, 4.0, -1.0, 1e300, std::nan("")}) {
        // The valid number comes first, so a bad one must be noticed later in the list too and no
        // partial matrix returned.
        const VectorPtr pick = MakeVector({1, bad});
        EXPECT_EQ(select_columns(m.get(), pick.get()), nullptr) << bad;
    }
}

TEST(SelectColumns, ValidColumnNumbers) {
    struct Case {
        double number;
        bool valid;
    };
    // The limits follow from cutting the fraction: 3.999 still means column 3 of 3, while 0.999
    // means column 0 and is refused.
    for (const Case c :
         {Case{1, true}, Case{3, true}, Case{3.999, true}, Case{4, false}, Case{0.999, false},
          Case{0, false}, Case{-2, false}, Case{std::nan(""), false}, Case{HUGE_VAL, false}})
        EXPECT_EQ(column_number_valid(c.number, 3), c.valid) << c.number;
}

TEST(ColumnFunctions, CorrelationOfHandCases) {
    const VectorPtr x = MakeVector({1, 2, 3});
    // This is 2x + 1, and a rising straight line correlates at exactly 1 whatever its slope and
    // offset.
    const VectorPtr line = MakeVector({3, 5, 7});
    const VectorPtr falling = MakeVector({-1, -2, -3});
    const VectorPtr swapped = MakeVector({1, 3, 2}); // cov 1/2, both variances 1
    EXPECT_NEAR(vector_correlation(x.get(), line.get()), 1, 1e-15);
    EXPECT_NEAR(vector_correlation(x.get(), falling.get()), -1, 1e-15);
    EXPECT_NEAR(vector_correlation(x.get(), swapped.get()), 0.5, 1e-15);
}

TEST(ColumnFunctions, ColumnCorrelationMixesInTheSlideFactor) {
    const MatrixPtr m = MakeMatrix({{1, 2}, {3, 4}});
    const VectorPtr z = MakeVector({10, -20});
    const MatrixPtr quarter = add_column_correlation(m.get(), z.get(), 0.25);
    // At rho 0.25 the cell's weight is sqrt(0.75) and the factor's is 0.5, so the slide factors 10
    // and -20 add 5 and -10 to their columns.
    const double own = std::sqrt(0.75);
    const Rows expected = {{own * 1 + 5, own * 2 - 10}, {own * 3 + 5, own * 4 - 10}};
    const Rows got = ToRows(quarter.get());
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_NEAR(got[r][c], expected[r][c], 1e-14);
    // At rho 0 and 1 the weights are exactly 0 and 1, so the results can be compared without a
    // tolerance: first the matrix itself, then the factors repeated in both rows.
    EXPECT_EQ(ToRows(add_column_correlation(m.get(), z.get(), 0).get()), (Rows{{1, 2}, {3, 4}}));
    EXPECT_EQ(ToRows(add_column_correlation(m.get(), z.get(), 1).get()),
              (Rows{{10, -20}, {10, -20}}));
}

TEST(ColumnFunctions, ColumnConstantsShiftEachColumn) {
    const MatrixPtr m = MakeMatrix({{1, 2, 3}, {4, 5, 6}});
    // One constant per column, added to both rows: column 2 loses 2, so 2 becomes 0 and 5 becomes
    // 3.
    const VectorPtr v = MakeVector({0.5, -2, 10});
    EXPECT_EQ(ToRows(add_column_constants(m.get(), v.get()).get()),
              (Rows{{1.5, 0, 13}, {4.5, 3, 16}}));
}

TEST(ColumnFunctions, ScaledStandardDeviation) {
    const VectorPtr v = MakeVector({1, 2, 3, 4}); // sample variance 5/3
    // The squared deviations from 2.5 add up to 5, and 1.25 is 5 / 4, a division by the count and
    // not by the count less one. In the next check the arguments 2 and 8 raise that by their ratio
    // 4, to 5.
    EXPECT_NEAR(scaled_sd(v.get(), 1, 1), std::sqrt(1.25), 1e-15);
    EXPECT_NEAR(scaled_sd(v.get(), 2, 8), std::sqrt(5.0), 1e-15);
}

TEST(PValues, TheoreticalAgainstClosedForms) {
    struct Case {
        double t;
        int nu;
    };
    // Both signs of t occur, and the degrees of freedom run from the heavy tails of 1 to the
    // nearly normal 84.
    for (const Case c :
         {Case{0.3, 1}, Case{-2.5, 1}, Case{1.0, 2}, Case{-4.2, 2}, Case{0.7, 3}, Case{3.1, 3},
          Case{2.0, 4}, Case{-0.05, 4}, Case{2.228, 10}, Case{-1.5, 40}, Case{6.0, 84}}) {
        EXPECT_NEAR(theoretical_pvalue(c.t, c.nu), RefTwoSidedP(c.t, c.nu), 1e-12)
            << c.t << " " << c.nu;
    }
}

// The table values are rounded to three decimals, so the p-value only comes near 0.05, which the
// tolerance of 2e-4 allows for.
TEST(PValues, PublishedCriticalValuesGiveFivePercent) {
    // Two-sided 5% points of Student's t from printed tables.
    for (const auto& [t, nu] :
         {std::pair<double, double>{12.706, 1}, {4.303, 2}, {2.228, 10}, {2.086, 20}, {2.000, 60}})
        EXPECT_NEAR(theoretical_pvalue(t, nu), 0.05, 2e-4) << nu;
}

// The tail uses the size of t alone, so opposite signs must agree exactly, and t = 0 gives exactly
// 1.
TEST(PValues, SymmetricAndOneAtZero) {
    EXPECT_EQ(theoretical_pvalue(0, 5), 1.0);
    EXPECT_EQ(theoretical_pvalue(2.5, 7), theoretical_pvalue(-2.5, 7));
    // Anything below 5e-7 prints as 0.000000 with six decimals.
    EXPECT_LT(theoretical_pvalue(1e4, 4), 5e-7);
}

TEST(ReadTextMatrix, LineStructureIsNotSignificant) {
    const ScratchDir dir;
    // Six numbers are spread over lines that do not match the 2 by 3 shape, with a tab, repeated
    // spaces, a carriage return and a blank line between them. They must fill the matrix row by
    // row in reading order.
    dir.Write("m.txt", "1 2\n3\t4   5\r\n\n6\n");
    std::string why;
    const MatrixPtr m = read_text_matrix(dir.Path("m.txt").c_str(), 2, 3, false, why);
    ASSERT_NE(m, nullptr) << why;
    EXPECT_EQ(ToRows(m.get()), (Rows{{1, 2, 3}, {4, 5, 6}}));
}

TEST(ReadTextMatrix, FailuresNameTheFile) {
    const ScratchDir dir;
    dir.Write("short.txt", "1 2 3 4 5");
    dir.Write("words.txt", "1 2 x 4 5 6");
    std::filesystem::create_directory(dir.Path("folder"));
    struct Case {
        const char* file;
        int rows;
        int cols;
    };
    // The cases are no file, five numbers where six are needed, a word among the numbers, a folder
    // in place of a file, and sizes that are not positive. The sizes -2 and -3 multiply to 6, a
    // count that looks usable, and must still be refused.
    for (const Case c :
         {Case{"missing.txt", 2, 3}, Case{"short.txt", 2, 3}, Case{"words.txt", 2, 3},
          Case{"folder", 2, 3}, Case{"short.txt", 0, 3}, Case{"short.txt", -2, -3}}) {
        // A fresh string for each case, so a message left by the one before cannot satisfy the
        // checks.
        std::string why;
        const std::string path = dir.Path(c.file);
        EXPECT_EQ(read_text_matrix(path.c_str(), c.rows, c.cols, false, why), nullptr) << c.file;
        EXPECT_NE(why.find(path), std::string::npos) << why;
        // The reason must fit on one line, so a caller can add its own prefix and line end.
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
}
