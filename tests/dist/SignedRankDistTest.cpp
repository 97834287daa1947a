// The exact signed-rank counts against every flip of the pairs enumerated, with ties and zeros,
// on every side; beyond 64 bits against counts that follow from the largest sums alone.
#include "XException.h"
#include "XSignedRankDist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
// U of every one of the 2^n flips of the differences, the mid-ranks of the nonzero |d| counted
// afresh for each difference: twice the number below plus the number equal, plus one.
std::vector<std::int64_t> EveryFlip(const std::vector<double>& d) {
    const int n = static_cast<int>(d.size());
    std::vector<std::int64_t> twiceMidRank(d.size(), 0);
    for (int i = 0; i < n; ++i) {
        if (d[i] == 0) continue;
        std::int64_t below = 0, equal = 0;
        for (int j = 0; j < n; ++j) {
            if (d[j] == 0) continue;
            below += std::fabs(d[j]) < std::fabs(d[i]);
            equal += std::fabs(d[j]) == std::fabs(d[i]);
        }
        twiceMidRank[i] = 2 * below + equal + 1;
    }
    std::vector<std::int64_t> us;
    for (std::uint32_t flips = 0; flips < (1u << n); ++flips) {
        std::int64_t u = 0;
        for (int i = 0; i < n; ++i) {
            const bool positive = (d[i] > 0) != ((flips >> i & 1u) != 0);
            u += positive ? twiceMidRank[i] : -twiceMidRank[i];
        }
        us.push_back(u);
    }
    return us;
}

// The runs of tied nonzero |d|, ascending, as the distribution takes them.
std::vector<int> RunsOf(std::vector<double> d) {
    std::vector<double> a;
    for (const double x : d)
        if (x != 0) a.push_back(std::fabs(x));
    std::sort(a.begin(), a.end());
    std::vector<int> runs;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i == 0 || a[i] != a[i - 1])
            runs.push_back(1);
        else
            ++runs.back();
    return runs;
}
} // namespace

TEST(SignedRankDistTest, SharesAreThoseOfEveryFlip) {
    const std::vector<std::vector<double>> designs = {
        {1.5},
        {0.3, -1.2, 2.5, 0.7, -0.1},
        {1, -1, 1, 2, -2, 3, 3, 3},           // ties
        {0, 1.5, -0.5, 0, 2, -3, 0.25},       // zeros
        {0, 2, -2, 0, 2, 1, -1, 0, 5, 5, -5}, // ties and zeros
        {1, 1, 1, 1, 1, 1},                   // one run
        {0, 0, 0},                            // every difference zero
        {0.9, -1.1, 2.3, -0.4, 1.7, 0.6, -2.9, 3.1, -0.2, 1.3, 0.8, -1.9}};
    for (const std::vector<double>& d : designs) {
        const std::vector<std::int64_t> us = EveryFlip(d);
        const CXSignedRankDist dist(RunsOf(d));
        const bool zeros = std::count(d.begin(), d.end(), 0.0) > 0;
        for (const ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower})
            for (std::int64_t observed = -200; observed <= 200; ++observed) {
                SCOPED_TRACE(::testing::Message() << d.size() << " pairs, " << SideWord(side)
                                                  << " observed " << observed);
                std::uint64_t reaching = 0;
                for (const std::int64_t u : us)
                    reaching += Oriented(u, side) >= observed;
                const double share = static_cast<double>(reaching) / static_cast<double>(us.size());
                EXPECT_EQ(dist.TailShare(side, observed), share);
                // Without zeros the flips counted are the very ones enumerated.
                if (!zeros) {
                    EXPECT_EQ(dist.CountReaching(side, observed).reaching,
                              std::to_string(reaching));
                }
            }
    }
}

// 70 untied pairs need two limbs: all positive is the one flip of the largest U = 70 * 71, and a
// U within 4 of it leaves at most the smallest rank negative.
TEST(SignedRankDistTest, CountsBeyondSixtyFourBits) {
    const CXSignedRankDist dist(std::vector<int>(70, 1));
    const std::int64_t top = 70 * 71;
    const CXSignedRankCounts all = dist.CountReaching(ESide::Upper, -top);
    EXPECT_EQ(all.reaching, "1180591620717411303424");
    EXPECT_EQ(all.total, "1180591620717411303424");
    EXPECT_EQ(dist.CountReaching(ESide::Upper, top).reaching, "1");
    EXPECT_EQ(dist.CountReaching(ESide::Upper, top - 4).reaching, "2");
    EXPECT_EQ(dist.CountReaching(ESide::Lower, top - 4).reaching, "2");
    EXPECT_EQ(dist.CountReaching(ESide::TwoSided, top - 4).reaching, "4");
}

TEST(SignedRankDistTest, RefusesAnEmptyRun) {
    EXPECT_THROW(CXSignedRankDist({2, 0, 1}), CXException);
}
