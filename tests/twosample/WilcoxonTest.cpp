// The Wilcoxon rank-sum test: its statistic against multtest's, its sides, and its exact p-values
// against every split of small designs with and without ties.
#include "RankTestSupport.h"
#include "XWilcoxon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Group A is multtest's class 1. The values of
//   library(multtest)
//   X <- rbind(c(2.5, 0.3, 4.1, 3.7, 1.2, 0.9, 2.2, 1.8, 0.1), c(1, 2, 2, 3, 1, 1, 2, 0, 3),
//              c(5, 5, 5, 5, 5, 5, 5, 5, 5), c(0.1, 0.2, 0.3, 0.4, 1.5, 1.6, 1.7, 1.8, 1.9))
//   print(mt.teststat(X, c(1, 1, 1, 1, 0, 0, 0, 0, 0), test = "wilcoxon"), digits = 17)
struct MulttestCase {
    std::vector<double> values;
    double statistic;
};
const MulttestCase kMulttest[] = {
    {{2.5, 0.3, 4.1, 3.7, 1.2, 0.9, 2.2, 1.8, 0.1}, 1.46969384566990668},
    {{1, 2, 2, 3, 1, 1, 2, 0, 3}, 0.85732140997411233},
    {{5, 5, 5, 5, 5, 5, 5, 5, 5}, 0.0},
    {{0.1, 0.2, 0.3, 0.4, 1.5, 1.6, 1.7, 1.8, 1.9}, -2.44948974278317788},
};
} // namespace

TEST(WilcoxonTest, StatisticIsMulttestsOnEverySide) {
    const CXAssignment observed(4, 5);
    const CXWilcoxon both(4, 5, 0, 0, ESide::TwoSided);
    const CXWilcoxon upper(4, 5, 0, 0, ESide::Upper);
    const CXWilcoxon lower(4, 5, 0, 0, ESide::Lower);
    for (const MulttestCase& c : kMulttest) {
        const CXSVector gene = SortedGene(c.values);
        EXPECT_NEAR(upper.ComputeStatistic(gene, observed), c.statistic, 1e-14);
        EXPECT_NEAR(lower.ComputeStatistic(gene, observed), -c.statistic, 1e-14);
        EXPECT_NEAR(both.ComputeStatistic(gene, observed), std::fabs(c.statistic), 1e-14);
    }
}

// Every split of the slides into groups of the design's sizes, the gene's values kept on their
// slides: the p-value of the observed split is the share of splits whose statistic reaches it.
TEST(WilcoxonTest, ExactPValuesAreSharesOfAllSplits) {
    struct Case {
        int mA;
        std::vector<double> values;
    };
    const Case cases[] = {
        {3, {0.5, 2.0, 1.1, 3.3, 0.2, 4.4, 2.9}},           // no ties
        {4, {1, 2, 2, 3, 1, 1, 2, 0, 3}},                   // ties
        {2, {7, 7, 1, 7, 2, 7, 7, 3}},                      // one long run
        {5, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}},                // two runs
        {1, {4, 3, 2, 1}},                                  // one slide in A
        {6, {0.1, 0.4, 0.4, 0.2, 0.9, 0.3, 0.8, 0.8, 0.5}}, // A the larger group
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.values.size());
        const CXSVector gene = SortedGene(c.values);
        for (const ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower}) {
            SCOPED_TRACE(testing::Message()
                         << c.mA << " of " << n << " side " << static_cast<int>(side));
            const CXWilcoxon test(c.mA, n - c.mA, 0, 0, side);
            std::vector<double> statistics;
            std::vector<int> inA(n, 0);
            std::fill(inA.begin(), inA.begin() + c.mA, 1);
            do {
                std::vector<int> drawn;
                for (int s = 0; s < n; ++s)
                    if (inA[s]) drawn.push_back(s + 1);
                for (int s = 0; s < n; ++s)
                    if (!inA[s]) drawn.push_back(s + 1);
                statistics.push_back(test.ComputeStatistic(gene, CXAssignment(n, c.mA, drawn)));
            } while (std::prev_permutation(inA.begin(), inA.end()));
            const CXAssignment observed(c.mA, n - c.mA);
            const double z = test.ComputeStatistic(gene, observed);
            const double reached = std::count_if(statistics.begin(), statistics.end(),
                                                 [z](double x) { return x >= z - 1e-9; });
            EXPECT_DOUBLE_EQ(test.ComputeGenePValue(gene, z, observed),
                             reached / statistics.size());
        }
    }
}
