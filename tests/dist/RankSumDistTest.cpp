// The exact rank-sum counts against every split enumerated, with and without ties, on every side;
// beyond 64 bits against a plain recurrence in 128-bit integers.
#include "XException.h"
#include "XRankSumDist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
// D of every one of the C(N, mA) splits, by enumeration of the subsets of slides sent to A.
std::vector<std::int64_t> EverySplit(const std::vector<int>& runs, int mA) {
    // Mid-ranks are held doubled so that ties stay whole: a run after placed slides covers ranks
    // placed + 1 to placed + size, whose mean doubled is 2 * placed + size + 1. Runs {2, 1, 3, 1}
    // give 3, 3, 6, 10, 10, 10, 14.
    std::vector<int> twiceMidRank;
    int placed = 0;
    for (const int size : runs) {
        for (int s = 0; s < size; ++s)
            twiceMidRank.push_back(2 * placed + size + 1);
        placed += size;
    }
    const int n = placed;
    std::vector<std::int64_t> ds;
    // One bit per slide, so n must stay below 32; the work doubles with each slide, and the
    // designs here stop at 12.
    for (std::uint32_t set = 0; set < (1u << n); ++set) {
        if (__builtin_popcount(set) != mA) continue;
        std::int64_t v = 0;
        for (int k = 0; k < n; ++k)
            if (set >> k & 1u) v += twiceMidRank[static_cast<std::size_t>(k)];
        // The doubled mid-ranks average n + 1, so this centres D on 0. For runs {1, 1} and mA = 1
        // the two splits give 2 - 3 = -1 and 4 - 3 = 1.
        ds.push_back(v - static_cast<std::int64_t>(mA) * (n + 1));
    }
    return ds;
}
} // namespace

TEST(RankSumDistTest, CountsAreThoseOfEverySplit) {
    struct Design {
        std::vector<int> runs;
        int mA;
    };
    // With the single run {10} each doubled mid-rank is 11 = n + 1, so all splits share D = 0.
    const Design designs[] = {
        {{1, 1, 1, 1, 1, 1, 1}, 3},
        {{1, 1, 1, 1, 1, 1, 1, 1}, 4},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 7},
        {{1, 1}, 1},
        {{2, 1, 3, 1}, 3},
        {{3, 3, 3, 3}, 5},
        {{1, 4, 1, 1, 2, 1}, 4},
        {{2, 2, 2, 2, 2, 1}, 8},
        {{10}, 4},
        {{1, 1, 6, 1, 1, 2}, 2},
        {{5, 7}, 6},
    };
    for (const Design& d : designs) {
        int n = 0;
        for (const int size : d.runs)
            n += size;
        const int mB = n - d.mA;
        SCOPED_TRACE(testing::Message() << d.mA << " + " << mB << ", " << d.runs.size() << " runs");
        const CXRankSumDist dist(d.runs, d.mA, mB);
        const std::vector<std::int64_t> splits = EverySplit(d.runs, d.mA);
        // |D| is at most mA * mB, no more than n * n / 4, so the sweep passes both ends of the
        // distribution and also asks for values no split attains.
        const std::int64_t range = static_cast<std::int64_t>(n) * n + 2;
        for (const ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower})
            for (std::int64_t observed = -range; observed <= range; ++observed) {
                std::int64_t reaching = 0;
                for (const std::int64_t split : splits)
                    reaching += Oriented(split, side) >= observed;
                const CXRankSumCounts c = dist.CountReaching(side, observed);
                ASSERT_EQ(c.reaching, std::to_string(reaching))
                    << "side " << static_cast<int>(side) << " observed " << observed;
                ASSERT_EQ(c.total, std::to_string(splits.size()));
            }
    }
}

// A plain recurrence over the ranks of untied values, N(n, j, s) = N(n - 1, j, s) +
// N(n - 1, j - 1, s - n), in 128 bits: C(70, 35) leaves the 64 bits of one limb.
TEST(RankSumDistTest, CountsBeyondSixtyFourBits) {
    const int n = 70;
    const int mA = 35;
    // A loose bound on the rank sum: the largest is 36 + ... + 70 = 1855, against 2450 here.
    const int top = mA * n;
    using Wide = unsigned __int128;
    std::vector<std::vector<Wide>> rows(mA + 1, std::vector<Wide>(top + 1, 0));
    rows[0][0] = 1;
    for (int rank = 1; rank <= n; ++rank)
        for (int j = std::min(rank, mA); j >= 1; --j)
            for (int s = top; s >= rank; --s)
                rows[j][s] += rows[j - 1][s - rank];
    const auto decimal = [](Wide x) {
        std::string text;
        // The body runs once even for x = 0, which gives "0" rather than an empty text.
        do {
            text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(x % 10)));
            x /= 10;
        } while (x != 0);
        return text;
    };
    const CXRankSumDist dist(std::vector<int>(n, 1), mA, n - mA);
    const int centre = mA * (n + 1); // twice the mean rank sum
    // The centre 35 * 71 = 2485 is odd, so d is odd and lies within -1225 to 1225: 1224 leaves one
    // split on each side, and 0 falls between attainable values.
    for (const int observed : {0, 1, 70, 300, 611, 1224}) {
        Wide upper = 0, lower = 0, both = 0;
        for (int s = 0; s <= top; ++s) {
            const int d = 2 * s - centre;
            upper += d >= observed ? rows[mA][s] : 0;
            lower += -d >= observed ? rows[mA][s] : 0;
            both += (d < 0 ? -d : d) >= observed ? rows[mA][s] : 0;
        }
        SCOPED_TRACE(observed);
        EXPECT_EQ(dist.CountReaching(ESide::Upper, observed).reaching, decimal(upper));
        EXPECT_EQ(dist.CountReaching(ESide::Lower, observed).reaching, decimal(lower));
        EXPECT_EQ(dist.CountReaching(ESide::TwoSided, observed).reaching, decimal(both));
    }
    EXPECT_EQ(dist.CountReaching(ESide::Upper, 0).total, "112186277816662845432");
}

TEST(RankSumDistTest, RefusesDesignsThatCannotBeCounted) {
    // In turn: an empty group A, group sizes that add up to 2 for 3 slides, and an empty run
    // although the sizes add up.
    EXPECT_THROW(CXRankSumDist({1, 1}, 0, 2), CXException);
    EXPECT_THROW(CXRankSumDist({1, 1, 1}, 1, 1), CXException);
    EXPECT_THROW(CXRankSumDist({2, 0}, 1, 1), CXException);
}
