// The paired t-test through the program: what a job may not ask of it, and its table for the
// complete enumeration of flips against mt.maxT.
#include "RunnerFixture.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

// Groups that do not pair up, a single pair, bootstrap samples, cross-validation and an
// enumeration beyond 10^8 flips are refused at set-up; random flips, 'all' and exact p-values
// are not.
TEST_F(RunnerTest, PairedTTestRefusesWhatItCannotDraw) {
    Write("uneven.marr", "3 A 2 B\ng 1 2 3 4 5\nh 2 1 4 3 6\n");
    Write("single.marr", "1 A 1 B\ng 1 2\n");
    std::string wide = "27 27\ng";
    for (int s = 1; s <= 54; ++s)
        wide += " " + std::to_string(s % 7);
    Write("wide.marr", wide + "\n");
    const struct {
        const char* jobs;
        const char* error;
    } cases[] = {
        {"Data: small\nT: P\nM: WY\nN: 10\n;\n", ""},
        {"Data: small\nT: pairt upper\nM: WY\nN: all\n;\n", ""},
        {"Data: small\nT: paired\nM: B\n;\n", ""},
        {"Data: uneven\nT: P\nM: WY\nN: 10\n;\n",
         "CXOmbrel::The paired t-test pairs the i-th arrays of the two groups; group A has 3 "
         "arrays and group B 2."},
        {"Data: single\nT: P\nM: B\n;\n",
         "CXOmbrel::The paired t-test needs at least two pairs of arrays."},
        {"Data: small\nT: P\nM: WY\nN: 10 R\n;\n",
         "CXOmbrel::The paired t-test takes random flips of its pairs or their complete "
         "enumeration ('all'), not bootstrap samples."},
        {"Data: small\nT: P\nM: WY\nN: all R\n;\n",
         "CXOmbrel::The paired t-test takes random flips of its pairs or their complete "
         "enumeration ('all'), not bootstrap samples."},
        {"Data: small\nT: P\nM: WY\nN: 10\nC: 2 1\n;\n",
         "CXOmbrel::The paired t-test takes no cross-validation samples."},
        {"Data: wide\nT: P\nM: WY\nN: all\n;\n",
         "CXOmbrel::Complete enumeration of 27 pairs of arrays needs more than 100000000 flips; "
         "give a number of null samples instead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        CXOmbrel fresh;
        EXPECT_EQ(SetUpFirstJob(fresh, c.jobs), c.error);
    }
}

// The 8 flips of small.marr's three pairs against multtest, whose pairs stand side by side:
//   library(multtest)
//   X <- rbind(GA = c(6.12, 6.47, 5.83, 8.91, 9.36, 8.64), GB = c(7.21, 7.05, 7.48, 7.33, 6.92,
//     7.14), GC = c(9.83, 10.21, 9.56, 7.62, 8.04, 7.35), GD = c(5.41, 5.97, 5.18, 6.23, 5.66,
//     6.45))
//   mt.maxT(X[, c(1, 4, 2, 5, 3, 6)], rep(c(0, 1), 3), test = "pairt", B = 0)
// mt.maxT's statistic is group B minus group A.
TEST_F(RunnerTest, PairedTTestEnumerationIsMtMaxT) {
    const std::string log = RunJobs("Data: small\nTest method: paired\nM: WY\nN: all\n;\n");
    ASSERT_EQ(log.find("Exception"), std::string::npos) << log;
    const struct {
        const char* gene;
        double teststat;
        double rawp;
        double adjp;
    } expected[] = {
        {"GC", -164.75000000000540012, 0.25, 0.25},
        {"GA", 92.63349440517926325, 0.25, 0.25},
        {"GD", 1.26247485069177068, 0.50, 0.75},
        {"GB", -0.87747136848682528, 0.50, 0.75},
    };
    std::istringstream table(Read("small_P.uwy.tsv"));
    std::string line;
    std::getline(table, line);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.gene);
        ASSERT_TRUE(std::getline(table, line));
        const std::vector<std::string> f = TabFields(line);
        ASSERT_GE(f.size(), 10u) << line;
        EXPECT_EQ(f[2], e.gene);
        EXPECT_NEAR(std::stod(f[7]), -e.teststat, 1e-9 * std::fabs(e.teststat));
        EXPECT_EQ(std::stod(f[8]), e.rawp);
        EXPECT_EQ(std::stod(f[9]), e.adjp);
    }
    EXPECT_FALSE(std::getline(table, line));
}

// The signed-rank test through the program: the exact p-values given ties and zeros of a
// Bonferroni job equal the shares of the 64 flips that Westfall and Young's complete enumeration
// counts, and the untied gene's is scipy's wilcoxon(method = "exact"), 0.4375. Its refusals name
// the test.
TEST_F(RunnerTest, SignedRankExactPValuesAreTheEnumeratedFlips) {
    Write("pr.marr", "6 A 6 B\n"
                     "GU 2.1 0.4 3.3 1.9 2.6 0.7 1.0 0.9 1.2 2.2 0.1 1.5\n"
                     "GT 3 1 4 1 5 9 2 1 3 2 5 7\n"
                     "GZ 1 2 3 4 5 6 1 2 2 3 5 8\n"
                     "GE 1 1 1 1 1 1 1 1 1 1 1 1\n");
    const std::string log = RunJobs("Data: pr\nTest method: V\nAdjustment: Bonferroni\n;\n"
                                    "Data: pr\nTest method: V\nM: WY\nN: all\n;\n");
    ASSERT_EQ(log.find("Exception"), std::string::npos) << log;
    const auto rawP = [this](const std::string& file) {
        std::istringstream table(Read(file));
        std::string line;
        std::getline(table, line);
        std::vector<std::pair<std::string, std::string>> p;
        while (std::getline(table, line)) {
            const std::vector<std::string> f = TabFields(line);
            p.emplace_back(f.at(2), f.at(8));
        }
        return p;
    };
    const auto exact = rawP("pr_V.ub.tsv");
    EXPECT_EQ(exact, rawP("pr_V.uwy.tsv"));
    ASSERT_EQ(exact.size(), 4u);
    for (const auto& gene : exact) {
        if (gene.first == "GU") {
            EXPECT_EQ(gene.second, "0.4375");
        }
    }

    Write("uneven.marr", "3 A 2 B\ng 1 2 3 4 5\nh 2 1 4 3 6\n");
    CXOmbrel fresh;
    EXPECT_EQ(SetUpFirstJob(fresh, "Data: uneven\nT: V\nM: WY\nN: 10\n;\n"),
              "CXOmbrel::The Wilcoxon signed-rank test pairs the i-th arrays of the two groups; "
              "group A has 3 arrays and group B 2.");
    CXOmbrel again;
    EXPECT_EQ(SetUpFirstJob(again, "Data: small\nT: V lower\nM: WY\nN: 10 R\n;\n"),
              "CXOmbrel::The Wilcoxon signed-rank test takes random flips of its pairs or their "
              "complete enumeration ('all'), not bootstrap samples.");
}
