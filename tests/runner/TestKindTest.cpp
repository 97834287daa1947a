// The test-kind table through the program: for every row a job of that test, whose report
// names it, whose files carry its suffix and title, and whose table signs the statistic only
// for a directed test. The expected values are written out here, not read from the table.
#include "RunnerFixture.h"

#include "XTestKind.h"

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

// Leading blank fields are kept, unlike with std::getline on a stream of words.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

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
            const std::vector<std::string> f = Fields(line);
            ASSERT_GE(f.size(), 8u) << line;
            const bool flipped = c->directed && f[5][0] == '-' && f[6] != "0";
            negative += flipped;
            EXPECT_EQ(f[7], flipped ? "-" + f[6] : f[6]) << line;
        }
        // The data hold a gene whose first group lies lower, so a directed test shows a sign.
        EXPECT_EQ(negative > 0, c->directed);
    }
}
