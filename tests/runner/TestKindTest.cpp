// The test-kind table through the program: for every row a job of that test, whose report
// names it, whose files carry its suffix and title, and whose table signs the statistic only
// for a directed test. The expected values are written out here, not read from the table.
#include "RunnerFixture.h"

#include "XTestKind.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {
struct KindCase {
    ETestKind kind;
    const char* word;   // on the job's "Test method:" line
    const char* file;   // the report of a Westfall and Young job on small.marr
    const char* method; // the report's test line, with the blank line after it
    const char* title;  // in the record and the picture
    const char* code;   // in the record
    bool directed;
};

bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

const KindCase* CaseOf(ETestKind kind) {
    using K = ETestKind;
    static const KindCase cases[] = {
        {K::TTest, "t", "small_ttest.uwy", "Test method: t-test \r\n\r\n\r\n", "t-test", "ttest",
         true},
        {K::KolmogorovSmirnov, "KS", "small_KS.uwy", "Test method: Kolmogorov Smirnov\r\n\r\n",
         "Kolmogorov-Smirnov", "KS", false},
        {K::CramerVonMises, "CM", "small_CM.uwy", "Test method: Cramer-von Mises\r\n\r\n",
         "Cramer-von Mises", "CM", false},
        {K::Lp, "L 12", "small_L12.uwy", "Test method: L_12 test\r\n\r\n", "L_12 test", "L12",
         false},
        {K::NTest, "E", "small_E.uwy", "Test method: N-test with Euclidean kernel\r\n\r\n",
         "N-test with Euclidean kernel", "E", false},
        {K::NormNTest, "E norm", "small_N.uwy",
         "Test method: Normalized N-test with Euclidean kernel\r\n\r\n",
         "Normalized N-test with Euclidean kernel", "N", false},
        {K::Welch, "W", "small_W.uwy", "Test method: \r\n\r\n", "Welch test", "W", true},
        {K::L2, "B", "small_B.uwy", "Test method: \r\n\r\n", "L2 test", "B", false},
        {K::Wilcoxon, "R", "small_R.uwy", "Test method: Wilcoxon rank-sum test\r\n\r\n",
         "Wilcoxon rank-sum test", "R", true},
        {K::PairedT, "P", "small_P.uwy", "Test method: Paired t-test\r\n\r\n", "Paired t-test", "P",
         true},
        {K::SignedRank, "V", "small_V.uwy", "Test method: Wilcoxon signed-rank test\r\n\r\n",
         "Wilcoxon signed-rank test", "V", true},
        {K::FTest, "F", "small_F.uwy", "Test method: F test\r\n\r\n", "F test", "F", false},
        {K::KruskalWallis, "H", "small_H.uwy", "Test method: Kruskal-Wallis test\r\n\r\n",
         "Kruskal-Wallis test", "H", false},
        {K::BlockF, "G", "small_G.uwy", "Test method: Block F test\r\n\r\n", "Block F test", "G",
         false},
    };
    for (const KindCase& c : cases)
        if (c.kind == kind) return &c;
    return nullptr;
}
} // namespace

TEST_F(RunnerTest, EveryTestKindNamesItsReportFilesAndSign) {
    for (const CXTestKind& row : TestKinds()) {
        const KindCase* c = CaseOf(row.kind);
        ASSERT_NE(c, nullptr) << "a row without an expected case: " << row.title;
        SCOPED_TRACE(c->word);
        const std::string log = RunJobs(std::string("Data: small\nTest method: ") + c->word +
                                        "\nM: WY\nN: 10\nReport: 0.05\n;\n");
        ASSERT_FALSE(Contains(log, "Exception")) << log;
        ASSERT_TRUE(Exists(c->file));
        const std::string file = c->file;
        EXPECT_TRUE(Contains(Read(file), c->method));
        EXPECT_TRUE(Contains(Read(file + ".json"), std::string("\"test\": {\"name\": \"") +
                                                       c->title + "\", \"code\": \"" + c->code +
                                                       "\"}"));
        EXPECT_TRUE(Contains(Read(file + ".svg"), std::string(": ") + c->title + ", "));

        // Columns: log2 fold change, statistic and signed statistic at 5, 6 and 7.
        std::istringstream table(Read(file + ".tsv"));
        std::string line;
        std::getline(table, line);
        int negative = 0;
        while (std::getline(table, line)) {
            const std::vector<std::string> f = TabFields(line);
            ASSERT_GE(f.size(), 8u) << line;
            const bool flipped = c->directed && f[5][0] == '-' && f[6] != "0";
            negative += flipped;
            EXPECT_EQ(f[7], flipped ? "-" + f[6] : f[6]) << line;
        }
        // The data hold a gene whose first group lies lower, so a directed test shows a sign.
        EXPECT_EQ(negative > 0, c->directed);
    }
}

// A one-sided job names its side in the file names, the report, the record and the picture, and
// its table signs the statistic as group A minus group B.
TEST_F(RunnerTest, OneSidedJobsNameTheirSide) {
    const struct {
        const char* test;
        const char* file;
        const char* name;
        const char* code;
        const char* side;
        const char* alternative;
    } cases[] = {
        {"t upper", "small_ttest_upper.uwy", "t-test (upper)", "ttest_upper", "upper",
         "Alternative: one-sided, upper (group A above group B)\r\n"},
        {"W lower", "small_W_lower.uwy", "Welch test (lower)", "W_lower", "lower",
         "Alternative: one-sided, lower (group A below group B)\r\n"},
        {"R lower", "small_R_lower.uwy", "Wilcoxon rank-sum test (lower)", "R_lower", "lower",
         "Alternative: one-sided, lower (group A below group B)\r\n"},
        {"V upper", "small_V_upper.uwy", "Wilcoxon signed-rank test (upper)", "V_upper", "upper",
         "Alternative: one-sided, upper (group A above group B)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        const std::string log = RunJobs(std::string("Data: small\nTest method: ") + c.test +
                                        "\nM: WY\nN: 10\nReport: 0.05\n;\n");
        ASSERT_FALSE(Contains(log, "Exception")) << log;
        const std::string file = c.file;
        ASSERT_TRUE(Exists(file));
        EXPECT_TRUE(Contains(Read(file), c.alternative));
        EXPECT_TRUE(Contains(Read(file + ".json"), std::string("\"test\": {\"name\": \"") + c.name +
                                                       "\", \"code\": \"" + c.code +
                                                       "\", \"side\": \"" + c.side + "\"}"));
        EXPECT_TRUE(Contains(Read(file + ".svg"), std::string(": ") + c.name + ", "));
        const bool lower = std::string(c.side) == "lower";
        std::istringstream table(Read(file + ".tsv"));
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            const std::vector<std::string> f = TabFields(line);
            ASSERT_GE(f.size(), 8u) << line;
            EXPECT_EQ(f[7],
                      lower && f[6] != "0" ? (f[6][0] == '-' ? f[6].substr(1) : "-" + f[6]) : f[6])
                << line;
        }
    }
    // Two-sided records name no side.
    RunJobs("Data: small\nTest method: R\nM: WY\nN: 10\nReport: 0.05\n;\n");
    EXPECT_FALSE(Contains(Read("small_R.uwy.json"), "side"));
}

// The Wilcoxon test signs its statistic by the rank sum, which a far value of group A can set
// against the difference of the means.
TEST_F(RunnerTest, WilcoxonSignIsTheRankSums) {
    Write("far.marr", "4 A 4 B\nG 1 2 3 100 4 5 6 7\n");
    const std::string log =
        RunJobs("Data: far\nTest method: R\nAdjustment: Bonferroni\nReport: 0.05\n;\n");
    ASSERT_FALSE(Contains(log, "Exception")) << log;
    std::istringstream table(Read("far_R.ub.tsv"));
    std::string line;
    std::getline(table, line);
    std::getline(table, line);
    const std::vector<std::string> f = TabFields(line);
    ASSERT_GE(f.size(), 8u) << line;
    // R_A = 1 + 2 + 3 + 8 = 14 against a mean of 18, sigma = sqrt(4 x 4 x 9 / 12) = sqrt(12).
    EXPECT_NE(f[5][0], '-');
    EXPECT_NEAR(std::stod(f[7]), -4.0 / std::sqrt(12.0), 1e-15);
}
