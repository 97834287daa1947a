// The minP procedure through the program: its words, its refusal without null samples, and its
// report and table for the complete enumeration of small.marr against mt.minP.
#include "RunnerFixture.h"

#include <sstream>
#include <string>
#include <vector>

// Every word of the row selects minP; like Westfall and Young's, a job needs null samples.
TEST_F(RunnerTest, MinPTakesItsWordsAndNeedsNullSamples) {
    const struct {
        const char* jobs;
        const char* error;
    } cases[] = {
        {"Data: small\nT: t\nM: minP\nN: 10\n;\n", ""},
        {"Data: small\nT: t\nM: M\nN: all\n;\n", ""},
        {"Data: small\nT: W\nMultiple testing procedure: minP-step_down ES\nN: 10 R\n;\n", ""},
        {"Data: small\nT: t\nM: minP\n;\n", "CXOmbrel::#null samples should be given for minP."},
        {"Data: small\nT: t\nM: minP\nN: 0\n;\n",
         "CXOmbrel::#null samples should be given for minP."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        CXOmbrel fresh;
        EXPECT_EQ(SetUpFirstJob(fresh, c.jobs), c.error);
    }
}

// The 20 splits of small.marr against multtest, group A its class 1:
//   X <- rbind(GA = c(6.12, 6.47, 5.83, 8.91, 9.36, 8.64), GB = c(7.21, 7.05, 7.48, 7.33, 6.92,
//     7.14), GC = c(9.83, 10.21, 9.56, 7.62, 8.04, 7.35), GD = c(5.41, 5.97, 5.18, 6.23, 5.66,
//     6.45))
//   mt.minP(X, c(1, 1, 1, 0, 0, 0), test = "t", B = 0)
//   mt.minP(X, c(1, 1, 1, 0, 0, 0), test = "wilcoxon", side = "upper", B = 0)
// The table lists the genes in mt.minP's order, by adjusted, then raw p-value, then statistic.
TEST_F(RunnerTest, MinPEnumerationIsMtMinP) {
    const struct {
        const char* test;
        const char* report;
        std::vector<std::string> genes;
        std::vector<double> rawp;
        std::vector<double> adjp;
    } cases[] = {
        {"W", "small_W.ump", {"GA", "GC", "GD", "GB"}, {0.1, 0.1, 0.2, 0.5}, {0.3, 0.3, 0.4, 0.5}},
        {"R upper",
         "small_R_upper.ump",
         {"GC", "GB", "GD", "GA"},
         {0.05, 0.35, 0.95, 1.0},
         {0.2, 0.7, 1.0, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        const std::string log =
            RunJobs(std::string("Data: small\nTest method: ") + c.test + "\nM: minP\nN: all\n;\n");
        ASSERT_EQ(log.find("Exception"), std::string::npos) << log;
        const std::string report = c.report;
        std::istringstream table(Read(report + ".tsv"));
        std::string line;
        std::getline(table, line);
        for (std::size_t k = 0; k < c.genes.size(); ++k) {
            SCOPED_TRACE(c.genes[k]);
            ASSERT_TRUE(std::getline(table, line));
            const std::vector<std::string> f = TabFields(line);
            ASSERT_GE(f.size(), 10u) << line;
            EXPECT_EQ(f[2], c.genes[k]);
            EXPECT_NEAR(std::stod(f[8]), c.rawp[k], 1e-15);
            EXPECT_NEAR(std::stod(f[9]), c.adjp[k], 1e-15);
        }
        EXPECT_FALSE(std::getline(table, line));
        const std::string text = Read(report);
        EXPECT_NE(text.find("Multiple testing procedure: Step-down minP algorithm \r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("Adjusted or unadjusted p-values were estimated by using 20 "
                            "permutations"),
                  std::string::npos);
        EXPECT_NE(Read(report + ".json").find("\"procedure\": \"minP\""), std::string::npos);
    }
}
