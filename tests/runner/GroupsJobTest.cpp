// Designs of several groups and of blocks through the program: their complete enumerations
// against mt.maxT(B = 0) (make_groups_jobs.R), the Kruskal-Wallis test against a loop over every
// arrangement in R, random null samples against the enumeration, the sheet's pair column, and
// what a job may not ask of these designs.
#include "RunnerFixture.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Eight arrays s1..s8 in three groups of 3, 3 and 2, listed out of order in the sheet.
const char* const kThreeGroups = "gene,s1,s2,s3,s4,s5,s6,s7,s8\n"
                                 "GA,6.12,6.47,5.83,8.91,9.36,8.64,7.10,7.52\n"
                                 "GB,7.21,7.05,7.48,7.33,6.92,7.14,7.30,7.01\n"
                                 "GC,9.83,10.21,9.56,7.62,8.04,7.35,5.11,5.90\n"
                                 "GD,5,6,5,6,5,6,5,7\n"
                                 "GE,1,2,3,1,2,3,2,2\n";
const char* const kThreeGroupsSheet =
    "sample,group\ns1,a\ns4,b\ns2,a\ns5,b\ns7,c\ns3,a\ns6,b\ns8,c\n";

// Three treatments in four blocks; the sheet lists the arrays of a block out of order.
const char* const kBlocks = "gene,p1a,p1b,p1c,p2a,p2b,p2c,p3a,p3b,p3c,p4a,p4b,p4c\n"
                            "GA,6.12,6.47,5.83,8.91,9.36,8.64,7.10,7.52,7.7,6.6,6.9,7.3\n"
                            "GB,7.21,7.05,7.48,7.33,6.92,7.14,7.30,7.01,7.2,7.25,7.0,6.95\n"
                            "GC,9.83,10.21,9.56,7.62,8.04,7.35,5.11,5.90,6.3,8.8,9.9,10.4\n"
                            "GD,5,6,5,6,5,6,5,7,6,5,6,7\n";
const char* const kBlocksSheet = "sample,group,subject\np1a,a,s1\np1b,b,s1\np1c,c,s1\n"
                                 "p2b,b,s2\np2a,a,s2\np2c,c,s2\np3a,a,s3\np3b,b,s3\np3c,c,s3\n"
                                 "p4c,c,s4\np4b,b,s4\np4a,a,s4\n";

struct Row {
    const char* gene;
    double statistic;
    double rawp;
    double adjp;
};

// The rows of a results table: gene, statistic, raw and adjusted p-value by column name.
std::vector<std::vector<std::string>> Rows(const std::string& table, std::vector<int>& at) {
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = TabFields(line);
    at.clear();
    for (const char* name : {"gene", "statistic", "raw_p", "adj_p"})
        at.push_back(
            static_cast<int>(std::find(header.begin(), header.end(), name) - header.begin()));
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line))
        rows.push_back(TabFields(line));
    return rows;
}

void ExpectTable(const std::string& table, const std::vector<Row>& expected) {
    std::vector<int> at;
    const std::vector<std::vector<std::string>> rows = Rows(table, at);
    ASSERT_EQ(rows.size(), expected.size()) << table;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& e = expected[i];
        const std::vector<std::string>& f = rows[i];
        SCOPED_TRACE(e.gene);
        EXPECT_EQ(f[static_cast<std::size_t>(at[0])], e.gene);
        EXPECT_NEAR(std::stod(f[static_cast<std::size_t>(at[1])]), e.statistic,
                    1e-12 * std::max(1.0, std::fabs(e.statistic)));
        EXPECT_DOUBLE_EQ(std::stod(f[static_cast<std::size_t>(at[2])]), e.rawp);
        EXPECT_DOUBLE_EQ(std::stod(f[static_cast<std::size_t>(at[3])]), e.adjp);
    }
}
} // namespace

// The three groups' 560 arrangements, ties included (GD, GE; GA and GC tie in H).
TEST_F(RunnerTest, SeveralGroupsEnumerationIsMtMaxT) {
    Write("expr.csv", kThreeGroups);
    Write("sheet.csv", kThreeGroupsSheet);
    const std::string log = RunJobs("Data file: expr.csv\nGroups: sheet.csv a b c\nTest: F\n"
                                    "M: WY\nN: all\n;\nTest: H\nM: WY\nN: all\n;\n");
    ASSERT_EQ(log.find("Exception"), std::string::npos) << log;
    ExpectTable(Read("expr_F.uwy.tsv"), {{"GC", 75.64701153670672795, 2 / 560.0, 2 / 560.0},
                                         {"GA", 54.20721739519896687, 2 / 560.0, 2 / 560.0},
                                         {"GD", 0.40625, 488 / 560.0, 558 / 560.0},
                                         {"GB", 0.25013214528430355, 422 / 560.0, 558 / 560.0},
                                         {"GE", 0, 1, 1}});
    ExpectTable(Read("expr_H.uwy.tsv"), {{"GA", 6.25, 6 / 560.0, 14 / 560.0},
                                         {"GC", 6.25, 6 / 560.0, 14 / 560.0},
                                         {"GD", 0.70833333333333426, 488 / 560.0, 558 / 560.0},
                                         {"GB", 0.55555555555555358, 452 / 560.0, 558 / 560.0},
                                         {"GE", 0, 1, 1}});
    // Each group's mean, the third after group B's, and the record's groups.
    const std::string table = Read("expr_F.uwy.tsv");
    EXPECT_EQ(table.substr(0, table.find('\n')),
              "rank\tindex\tgene\tmean_a\tmean_b\tmean_c\tlog2_fold_change\tstatistic\t"
              "signed_statistic\traw_p\tadj_p\tholm\tbh\tby\tcount\tnull_samples");
    EXPECT_NE(table.find("\tGE\t4.666666666666667\t4.666666666666667\t4\t0\t"), std::string::npos);
    const std::string record = Read("expr_F.uwy.json");
    EXPECT_NE(record.find("\"group_b\": {\"name\": \"b\", \"arrays\": 3}, \"more_groups\": "
                          "[{\"name\": \"c\", \"arrays\": 2}]"),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("\"group_a\": [\"s1\", \"s2\", \"s3\"], \"group_b\": [\"s4\", \"s5\", "
                          "\"s6\"], \"more_groups\": [[\"s7\", \"s8\"]]"),
              std::string::npos)
        << record;
}

// The sheet's subject column orders every group's arrays by block: the 6^4 exchanges within the
// blocks against mt.maxT(test = "blockf", B = 0) on the columns block by block.
TEST_F(RunnerTest, BlockEnumerationIsMtMaxT) {
    Write("expr.csv", kBlocks);
    Write("sheet.csv", kBlocksSheet);
    const std::string log =
        RunJobs("Data file: expr.csv\nGroups: sheet.csv a b c\nTest: G\nM: WY\nN: all\n;\n");
    ASSERT_EQ(log.find("Exception"), std::string::npos) << log;
    ExpectTable(Read("expr_G.uwy.tsv"), {{"GB", 4.4305534610164559, 126 / 1296.0, 354 / 1296.0},
                                         {"GC", 2.0995999865541690, 228 / 1296.0, 450 / 1296.0},
                                         {"GA", 1.4036281179138259, 372 / 1296.0, 624 / 1296.0},
                                         {"GD", 1.1739130434782608, 672 / 1296.0, 672 / 1296.0}});
    EXPECT_NE(Read("expr_G.uwy.json").find("\"blocks\": [\"s1\", \"s2\", \"s3\", \"s4\"]"),
              std::string::npos);
}

// The same sheet pairs a with b for the paired t-test (group c left out), against
// mt.maxT(test = "pairt", B = 0), whose statistic is group B minus group A.
TEST_F(RunnerTest, SheetPairsThePairedTTest) {
    Write("expr.csv", kBlocks);
    Write("sheet.csv", kBlocksSheet);
    const std::string log =
        RunJobs("Data file: expr.csv\nGroups: sheet.csv a b\nTest: P\nM: WY\nN: all\n;\n");
    ASSERT_EQ(log.find("Exception"), std::string::npos) << log;
    ExpectTable(Read("expr_P.uwy.tsv"), {{"GA", 11.2055886677722594, 0.125, 0.125},
                                         {"GB", 5.3508217659416859, 0.125, 0.125},
                                         {"GC", 3.9611685805214663, 0.125, 0.25},
                                         {"GD", 1.1920791213585396, 0.5, 0.5}});
}

// Random null samples against the complete enumeration's p-values, within four Monte Carlo
// standard errors of (count + 1) / (B + 1).
TEST_F(RunnerTest, RandomNullSamplesApproachTheEnumeration) {
    Write("expr.csv", kBlocks);
    Write("sheet.csv", kBlocksSheet);
    const std::string log =
        RunJobs("Data file: expr.csv\nGroups: sheet.csv a b c\nTest: F\n"
                "M: WY\nN: all\n;\nTest: F\nM: WY\nN: 4000\nR: r\n;\n"
                "Test: G\nM: WY\nN: all\n;\nTest: G\nM: WY\nN: 4000\nR: q\n;\n");
    ASSERT_EQ(log.find("Exception"), std::string::npos) << log;
    for (const auto& [exact, random] :
         {std::pair{"expr_F.uwy.tsv", "r_F.uwy.tsv"}, std::pair{"expr_G.uwy.tsv", "q_G.uwy.tsv"}}) {
        SCOPED_TRACE(random);
        std::vector<int> at;
        const auto all = Rows(Read(exact), at);
        const auto drawn = Rows(Read(random), at);
        ASSERT_EQ(all.size(), drawn.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            for (const std::size_t c :
                 {static_cast<std::size_t>(at[2]), static_cast<std::size_t>(at[3])}) {
                const double p = std::stod(all[i][c]);
                const double se = std::sqrt(p * (1 - p) / 4000) + 1.0 / 4000;
                EXPECT_NEAR(std::stod(drawn[i][c]), p, 4 * se) << all[i][0];
            }
    }
}

// What the designs of several groups refuse at set-up, and what they take.
TEST_F(RunnerTest, SeveralGroupsRefuseWhatTheyCannotDraw) {
    Write("expr.csv", kThreeGroups);
    Write("sheet.csv", kThreeGroupsSheet);
    Write("blocks.csv", kBlocks);
    Write("bsheet.csv", kBlocksSheet);
    std::string wide = "gene";
    std::string wideSheet = "sample,group\n";
    for (int s = 1; s <= 21; ++s) {
        wide += ",w" + std::to_string(s);
        wideSheet += "w" + std::to_string(s) + "," + "xyz"[s % 3] + "\n";
    }
    wide += "\nG";
    for (int s = 1; s <= 21; ++s)
        wide += "," + std::to_string(s % 5);
    Write("wide.csv", wide + "\n");
    Write("wsheet.csv", wideSheet);
    const std::string three = "Data file: expr.csv\nGroups: sheet.csv a b c\n";
    const struct {
        std::string jobs;
        const char* error;
    } cases[] = {
        {three + "T: F\nM: WY\nN: 10\n;\n", ""},
        {three + "T: H\nM: B ES\nN: 10\n;\n", ""},
        {"Data: small\nT: F\nM: WY\nN: all\n;\n", ""},
        {"Data: small\nT: G\nM: WY\nN: all\n;\n", ""},
        {three + "T: t\nM: WY\nN: 10\n;\n",
         "CXOmbrel::The t-test compares two groups; the Groups line names 3."},
        {three + "T: F upper\nM: WY\nN: 10\n;\n",
         "CXOmbrel::The F test has no one-sided form: upper"},
        {three + "T: F\nM: WY\nN: 10 R\n;\n",
         "CXOmbrel::The F test takes permutations of the arrays or their complete enumeration "
         "('all'), not bootstrap samples."},
        {three + "T: H\nM: WY\nN: 10\nC: 2 1\n;\n",
         "CXOmbrel::The Kruskal-Wallis test takes no cross-validation samples."},
        {three + "T: F\nM: B\n;\n", "CXOmbrel::Exact p-values are not available for this test."},
        {three + "T: G\nM: WY\nN: 10\n;\n",
         "CXOmbrel::The block F test needs one array of every group in every block; group 3 has "
         "2 arrays and the first group 3."},
        {"Data file: blocks.csv\nGroups: bsheet.csv a b c\nT: G\nM: WY\nN: 10 R\n;\n",
         "CXOmbrel::The block F test takes permutations of the arrays within their blocks or "
         "their complete enumeration ('all'), not bootstrap samples."},
        {"Data file: wide.csv\nGroups: wsheet.csv x y z\nT: F\nM: WY\nN: all\n;\n",
         "CXOmbrel::Complete enumeration of 3 groups of 21 arrays needs more than 100000000 "
         "arrangements; give a number of null samples instead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        CXOmbrel fresh;
        EXPECT_EQ(SetUpFirstJob(fresh, c.jobs), c.error);
    }
}
