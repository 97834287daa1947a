// CXSignedRank: the statistic and exact p-value against scipy's wilcoxon for untied differences
// without zeros, the exact p-values of tied and zero differences against every flip of the gene,
// and the refusals.
#include "XException.h"
#include "XSignedRank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Group A's values, then group B's: slide i pairs with slide pairs + i.
CXSVector Gene(const std::vector<double>& a, const std::vector<double>& b) {
    CXSVector v(static_cast<int>(a.size() + b.size()));
    for (std::size_t i = 0; i < a.size(); ++i) {
        v.GetAt(static_cast<int>(i) + 1) = a[i];
        v.GetAt(static_cast<int>(a.size() + i) + 1) = b[i];
    }
    return v;
}

// The assignment of `pairs` pairs with pair i swapped where bit i - 1 of mask is set.
CXAssignment Flipped(int pairs, unsigned mask) {
    std::vector<int> v(static_cast<std::size_t>(2 * pairs));
    for (int i = 1; i <= pairs; ++i) {
        const bool swap = ((mask >> (i - 1)) & 1) != 0;
        v[static_cast<std::size_t>(i - 1)] = swap ? pairs + i : i;
        v[static_cast<std::size_t>(pairs + i - 1)] = swap ? i : pairs + i;
    }
    return CXAssignment(2 * pairs, pairs, v);
}
} // namespace

// scipy 1.10: wilcoxon(x, y, alternative = a, method = "exact") for a in two-sided, greater,
// less. W+ gives U = 4 W+ - n (n + 1) and V = 4 n (n + 1) (2 n + 1) / 6.
TEST(SignedRankTest, StatisticAndPValueAreScipysExactWilcoxon) {
    struct Case {
        std::vector<double> x, y;
        double wPlus;
        double p[3]; // two-sided, upper, lower
    };
    const Case cases[] = {
        {{1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30},
         {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29},
         40,
         {0.0390625, 0.01953125, 0.986328125}},
        {{0.3, 1.9, -0.7, 2.2, 0.1, 1.4, 0.8, -1.1, 2.6, 0.45, 1.05, 0.2},
         {1.0, 0.5, 0.6, 0.6, 0.35, 0.2, 1.45, 0.1, 0.55, 1.2, 0.0, 1.3},
         45,
         {0.67724609375, 0.338623046875, 0.68896484375}},
    };
    const ESide sides[] = {ESide::TwoSided, ESide::Upper, ESide::Lower};
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.x.size());
        const CXSVector gene = Gene(c.x, c.y);
        const CXAssignment a(n, n);
        const double z =
            (4 * c.wPlus - n * (n + 1)) / std::sqrt(4.0 * n * (n + 1) * (2 * n + 1) / 6);
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(::testing::Message() << n << " pairs " << SideWord(sides[s]));
            const CXSignedRank test(n, n, 0, 0, sides[s]);
            const double statistic = test.ComputeStatistic(gene, a);
            EXPECT_DOUBLE_EQ(statistic, Oriented(z, sides[s]));
            EXPECT_FALSE(test.HasTiedPValue(gene, a));
            EXPECT_EQ(test.ComputePValue(statistic, a), c.p[s]);
        }
    }
}

// Ties and zeros: the gene's exact p-value is the share of its 2^n flips whose statistic reaches
// the observed one, on every side; the statistic of every difference zero is 0 and its p-value 1.
TEST(SignedRankTest, TiedAndZeroPValuesAreTheShareOfEveryFlip) {
    struct Case {
        std::vector<double> x, y;
    };
    const Case cases[] = {
        {{2, 3, 3, 5, 1, 4, 6}, {1, 4, 2, 3, 1, 5, 4}},                   // ties and a zero
        {{1.5, 2.5, 0.5, 4, 2}, {1.5, 2.5, 0.5, 1, 3}},                   // three zeros
        {{1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}},                         // one run of six
        {{1, 2, 3, 4}, {1, 2, 3, 4}},                                     // every difference zero
        {{0.2, 1.1, 0.9, 1.6, 2.2, 0.4}, {1.0, 0.3, 0.2, 0.1, 0.5, 0.6}}, // untied
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.x.size());
        const CXSVector gene = Gene(c.x, c.y);
        const CXAssignment a(n, n);
        for (const ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower}) {
            SCOPED_TRACE(::testing::Message() << n << " pairs " << SideWord(side));
            const CXSignedRank test(n, n, 0, 0, side);
            const double observed = test.ComputeStatistic(gene, a);
            int reaching = 0;
            for (unsigned mask = 0; mask < (1u << n); ++mask)
                // The standardized statistics of one gene's flips are exact multiples of one
                // scale, so that equal U compare equal.
                reaching += test.ComputeStatistic(gene, Flipped(n, mask)) >= observed;
            const double share = static_cast<double>(reaching) / (1u << n);
            EXPECT_EQ(test.ComputeGenePValue(gene, observed, a), share);
        }
    }
    const CXSignedRank test(4, 4, 0, 0, ESide::Lower);
    const CXSVector zero = Gene({1, 2, 3, 4}, {1, 2, 3, 4});
    EXPECT_EQ(test.ComputeStatistic(zero, CXAssignment(4, 4)), 0.0);
    EXPECT_EQ(test.ComputeGenePValue(zero, 0.0, CXAssignment(4, 4)), 1.0);
}

// A difference that is not a number leaves the statistic and the p-value undefined.
TEST(SignedRankTest, NaNDifferenceGivesNaN) {
    const CXSignedRank test(3, 3, 0, 0);
    const CXSVector gene = Gene({1, NAN, 3}, {2, 2, 2});
    const CXAssignment a(3, 3);
    const double z = test.ComputeStatistic(gene, a);
    EXPECT_TRUE(std::isnan(z));
    EXPECT_TRUE(std::isnan(test.ComputeGenePValue(gene, z, a)));
}

TEST(SignedRankTest, RefusesGroupsThatDoNotPairUp) {
    const CXSignedRank test(3, 4, 0, 0);
    EXPECT_THROW(test.CheckGroupSizes(CXAssignment(3, 4)), CXException);
    EXPECT_NO_THROW(CXSignedRank(1, 1, 0, 0).CheckGroupSizes(CXAssignment(1, 1)));
}
