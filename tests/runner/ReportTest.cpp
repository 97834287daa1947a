// The report: the marks and widths of its cells, the lines that name the test and the
// estimation, and the cross-validation columns and table.
#include "RunnerFixture.h"

#include "XJobReport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const std::vector<double> kDefaultLevels = {0.01, 0.025, 0.025, 0.10};

bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}
} // namespace

TEST(ReportText, AdjustedPValueCarriesItsMarks) {
    const struct {
        double q;
        int genes;
        const char* text;
    } cases[] = {
        {0.02, 200, "0.02***"},  {0.005, 200, "0.005****"},
        {0.5, 200, "0.5"},       {0.01, 200, "0.01****"},
        {0.1, 200, "0.1*"},      {0, 200, "0****"},
        {1, 200, "1"},           {3.4, 200, "0.01700000U"},
        {1.6, 8, "0.20000000U"}, {0.123456789, 8, "0.12345679"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(AdjustedPValueText(c.q, c.genes, kDefaultLevels).GetPChar(), c.text) << c.q;
    EXPECT_STREQ(AdjustedPValueText(0.04, 8, {0.05, 0.5}).GetPChar(), "0.04**");
}

TEST(ReportText, WidthsAndDecimalsFollowTheLargestValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double v;
        int log10Plus1;
        int decimals;
    } cases[] = {
        {123.4, 3, 5},
        {0.5, 0, 8},
        {999.9, 3, 5},
        {1000, 4, 4},
        {5e7, 8, 0},
        {1e8, 9, 1},
        {0.005, -1, 9},
        {1e-300, -299, 307},
        // Degenerate largest values: no undefined conversion.
        {0, -1000, 1},
        {-2, -1000, 1},
        {inf, 1000, 1},
        {nan, -1000, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntegerLog10Plus1(c.v), c.log10Plus1) << c.v;
        EXPECT_EQ(StatisticDecimals(c.v), c.decimals) << c.v;
    }
}

TEST(ReportText, CrossValidationCountsAreCentredUnderTheirName) {
    // '0.01-Rejects' has 12 characters; with 20 samples d = 1.
    EXPECT_EQ(RejectsWidth(12, 20), 5);
    EXPECT_STREQ(RejectsText(3, 5, 20, false).GetPChar(), "    3/20");
    EXPECT_STREQ(RejectsText(17, 5, 20, true).GetPChar(), "   17/20+");
    EXPECT_EQ(RejectsWidth(11, 3), 5);
    EXPECT_EQ(RejectsWidth(13, 99), 6);
    EXPECT_EQ(RejectsWidth(12, 1000), 5);
    // A long level text: the count takes its real width.
    EXPECT_EQ(RejectsWidth(30, 20), 14);
    EXPECT_STREQ(RejectsText(3, 14, 20, false).GetPChar(), "             3/20");
}

TEST(ReportText, SpreadScalesByArraysKeptOverArraysLeftOut) {
    // Counts 4, 6 and 8 over 20 arrays with 2 left out: sqrt(8 / 3 x 18 / 2) = sqrt(24).
    EXPECT_STREQ(SpreadText(18, 116, 3, 20, 2).GetPChar(), "4.8989795");
    // 17 kept over 3 left out is not an integer ratio: sqrt(2 / 3 x 17 / 3).
    EXPECT_STREQ(SpreadText(6, 14, 3, 20, 3).GetPChar(), "1.9436506");
    EXPECT_STREQ(SpreadText(21, 147, 3, 20, 2).GetPChar(), "0");
    EXPECT_STREQ(SpreadText(18, 116, 3, 20, 0).GetPChar(), "NA");
}

TEST_F(RunnerTest, ReportNamesTheTestAndTheEstimation) {
    const struct {
        const char* lines;
        const char* file;
        const char* method;
        const char* estimation;
    } cases[] = {
        {"T: W\nM: WY\nN: 10\n", "small_W.uwy", "Test method: \r\n\r\n",
         "Unadjusted p-values were computed exactly \r\n\r\n"},
        {"T: B\nM: B\n", "small_B.ub", "Test method: \r\n\r\n",
         "Unadjusted p-values were computed exactly \r\n\r\n"},
        {"T: L 3\nM: B\n", "small_L3.ub", "Test method: L_3 test\r\n\r\n", ""},
        {"T: CvM\nM: B\n", "small_CM.ub", "Test method: Cramer-von Mises\r\n\r\n", ""},
        {"T: E\nM: WY ES\nN: 500 R\n", "small_E.uwy",
         "Test method: N-test with Euclidean kernel\r\n\r\n",
         "Adjusted or unadjusted p-values were estimated by using 500 bootstrapping samples "
         "\r\n\r\n"},
        {"T: E N\nM: B ES\nP: 30\n", "small_N.ub",
         "Test method: Normalized N-test with Euclidean kernel\r\n\r\n",
         "Adjusted or unadjusted p-values were estimated by using 30 permutations \r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string log = RunJobs(std::string("Data: small\n") + c.lines + ";\n");
        EXPECT_FALSE(Contains(log, "Exception")) << log;
        const std::string report = Read(c.file);
        EXPECT_TRUE(Contains(report, c.method)) << report;
        EXPECT_TRUE(Contains(report, c.estimation)) << report;
    }
}

TEST_F(RunnerTest, CountsColumnShowsOnlyWithNullSamples) {
    RunJobs("Data: small\nT: t\nM: WY\nN: 10 R\n;\nT: t\nM: B\n;\n");
    EXPECT_TRUE(Contains(Read("small_ttest.uwy"), "\t Counts/Null Samples\r\n"));
    const std::string exact = Read("small_ttest.ub");
    EXPECT_FALSE(Contains(exact, "Counts/"));
    const std::string header = exact.substr(0, exact.find("\r\n"));
    EXPECT_EQ(header.rfind("No.\tIndex\tGene ID\tMean Normal\tMean Tumour\tFolder Mean\t"
                           "Statistic\tAdj. P-Val",
                           0),
              0u);
    EXPECT_EQ(std::count(header.begin(), header.end(), '\t'), 7);
}

TEST_F(RunnerTest, CrossValidationTableHasOneColumnPerLevel) {
    RunJobs("Data: small\nT: t\nM: WY\nN: 10\nC: 3\nR: 0.05\n;\n");
    const CXTable table = CrossValidationTable(runner.GetResults());
    ASSERT_EQ(table.GetRows(), 5);
    ASSERT_EQ(table.GetCols(), 1);
    EXPECT_STREQ(table.GetColNameAt(0).GetPChar(), "C.V. No.");
    EXPECT_STREQ(table.GetColNameAt(1).GetPChar(), "0.05");
    const char* names[] = {"1", "2", "3", "Mean", "Std"};
    for (int r = 1; r <= 5; ++r)
        EXPECT_STREQ(table.GetRowNameAt(r).GetPChar(), names[r - 1]);
    EXPECT_EQ(table.GetAlignment(1), CXTable::kRight);
    // Each sample's count is the number of genes it rejected.
    int sum = 0;
    for (int i = 1; i <= 3; ++i)
        sum += runner.GetSampleRejects()[1][i];
    int genes = 0;
    for (int g = 1; g <= 4; ++g)
        genes += runner.GetGeneRejects()[1][g];
    EXPECT_EQ(sum, genes);
}

// The '+' follows the gene's adjusted value, not the text of its cell: a 'U' cell shows q / genes,
// far below the level, for a gene that the whole data does not reject.
TEST_F(RunnerTest, CrossValidationMarksOnlyGenesTheWholeDataRejects) {
    RunJobs("Data: small\nT: t\nM: B\nC: 3\nR: 0.5/0 1/0 plus\n;\n");
    const CXTable table = ReportTable(runner.GetResults());
    int unadjusted = 0;
    for (int r = 1; r <= table.GetRows(); ++r) {
        const std::string q = table[r][7].GetPChar();
        for (int v = 1; v <= 2; ++v) {
            SCOPED_TRACE(q);
            const std::string rejects = table[r][2 * v + 7].GetPChar();
            const bool starred = std::count(q.begin(), q.end(), '*') >= (v == 1 ? 2 : 1);
            EXPECT_EQ(rejects.back() == '+', starred) << rejects;
        }
        if (q.find('U') != std::string::npos) ++unadjusted;
    }
    EXPECT_GT(unadjusted, 0);
}

TEST_F(RunnerTest, NoArrayLeftOutHasNoSpread) {
    RunJobs("Data: small\nT: t\nM: WY\nN: 10\nC: 3, 0\n;\n");
    const std::string report = Read("small_ttest.uwy");
    EXPECT_TRUE(Contains(report, "Cross-validation: 3 leave-(0, 0) cross-validation samples"));
    const CXTable table = CrossValidationTable(runner.GetResults());
    for (int v = 1; v <= 4; ++v)
        EXPECT_STREQ(table.GetCellAt(5, v).GetPChar(), "NA");
}

TEST_F(RunnerTest, WelchCrossValidationKeepingOneArrayIsRefusedBeforeAnyReport) {
    // The first job writes a report with the summary; the second, with the same report name,
    // would keep one array of a group of the Welch test. It used to write a report without the
    // summary over the first one and fail in its cross-validation pass.
    RunJobs("Data: small\nT: W\nM: WY\nN: 10\nC: 2\nR: r\n;\n");
    const std::string first = Read("r_W.uwy");
    ASSERT_TRUE(Contains(first, "Cross-validation: 2 leave-(1, 1)"));
    const std::string log = RunJobs("Data: small\nT: W\nM: WY\nN: 10\nC: 2 2 1\nR: r\n;\n");
    EXPECT_EQ(log,
              "Input file: jobs.txt. \r\n  All input file read in. \r\n" +
                  ExceptionLine("CXOmbrel::Cross-validation leaves too few arrays in a group.") +
                  "\r\n  All jobs were done!\r\n");
    EXPECT_EQ(Read("r_W.uwy"), first);
}
