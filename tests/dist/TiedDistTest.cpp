// Exact tail probabilities of tied samples: against every split of small designs with many ties,
// against today's untied distributions, and against exact counts from an independent rational
// recursion (tied_reference.py) for designs whose counts outgrow 128 bits.
#include "XTiedDist.h"

#include "ReferenceCheck.h"
#include "TiedReference.h"
#include "XCMDist.h"
#include "XKSDist.h"
#include "XLpDist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TiedDesign {
    int mA, mB;
    std::vector<int> runs;
};

// Run sizes of the values 0..3 (and a few wider) drawn for small groups: many ties, runs of one
// slide, and sizes with and without a common divisor.
const TiedDesign kSmallDesigns[] = {
    {1, 1, {2}},          {1, 3, {1, 2, 1}},          {3, 3, {2, 1, 3}},
    {4, 6, {3, 3, 2, 2}}, {5, 3, {1, 4, 2, 1}},       {6, 6, {4, 2, 3, 3}},
    {6, 3, {2, 2, 3, 2}}, {7, 5, {3, 4, 1, 1, 3}},    {2, 7, {4, 1, 3, 1}},
    {8, 6, {5, 4, 3, 2}}, {5, 5, {1, 2, 1, 3, 1, 2}}, {4, 4, {1, 1, 1, 1, 1, 1, 1, 1}},
    {9, 4, {6, 7}},       {6, 7, {1, 3, 4, 2, 3}},
};

struct SplitStatistics {
    std::int64_t maxAbs = 0;
    std::int64_t sums[4] = {0, 0, 0, 0}; // sums[p], p = 1..3
};

// Every split of the slides: bit t of the mask set sends slide t (in ascending order) to A.
std::vector<SplitStatistics> AllSplits(const TiedDesign& d) {
    const int n = d.mA + d.mB;
    const int g = std::gcd(d.mA, d.mB);
    const std::int64_t rA = d.mA / g, rB = d.mB / g;
    std::vector<SplitStatistics> splits;
    for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
        if (__builtin_popcount(mask) != d.mA) continue;
        SplitStatistics s;
        std::int64_t pos = 0;
        int slide = 0;
        for (int c : d.runs) {
            for (int i = 0; i < c; ++i, ++slide)
                pos += (mask >> slide) & 1u ? rB : -rA;
            const std::int64_t a = pos < 0 ? -pos : pos;
            s.maxAbs = std::max(s.maxAbs, a);
            for (int p = 1; p <= 3; ++p) {
                std::int64_t term = c;
                for (int k = 0; k < p; ++k)
                    term *= a;
                s.sums[p] += term;
            }
        }
        splits.push_back(s);
    }
    return splits;
}

std::int64_t StatisticOf(const SplitStatistics& s, TiedStatistic kind, int power) {
    return kind == TiedStatistic::MaxAbs ? s.maxAbs : s.sums[power];
}

struct KindAndPower {
    TiedStatistic kind;
    int power;
};
const KindAndPower kKinds[] = {{TiedStatistic::MaxAbs, 1},
                               {TiedStatistic::SumOfPowers, 1},
                               {TiedStatistic::SumOfPowers, 2},
                               {TiedStatistic::SumOfPowers, 3}};

// At every attainable value, just above it and outside the range, the share and both counts
// (single-limb and forced three-limb paths) equal those of the enumeration. The counts are below
// 2^53, so the double quotient of the enumeration is the correctly rounded share.
TEST(TiedDist, EqualsShareOfAllSplits) {
    for (const TiedDesign& d : kSmallDesigns) {
        const std::vector<SplitStatistics> splits = AllSplits(d);
        for (const KindAndPower& k : kKinds) {
            std::vector<std::int64_t> values;
            for (const SplitStatistics& s : splits)
                values.push_back(StatisticOf(s, k.kind, k.power));
            std::vector<std::int64_t> observed = {-3, 0};
            for (std::int64_t v : values) {
                observed.push_back(v);
                observed.push_back(v + 1);
            }
            std::sort(observed.begin(), observed.end());
            observed.erase(std::unique(observed.begin(), observed.end()), observed.end());
            for (std::int64_t o : observed) {
                const auto reaching = std::count_if(values.begin(), values.end(),
                                                    [o](std::int64_t v) { return v >= o; });
                const std::int64_t total = static_cast<std::int64_t>(values.size());
                const auto where = ::testing::Message()
                                   << d.mA << " + " << d.mB << " power " << k.power << " kind "
                                   << static_cast<int>(k.kind) << " observed " << o;
                EXPECT_EQ(TiedTailProbability(k.kind, k.power, d.runs, d.mA, d.mB, o),
                          static_cast<double>(reaching) / static_cast<double>(total))
                    << where;
                for (int limbs : {0, 3}) {
                    const TiedSplitCounts c =
                        CountTiedSplitsBelow(k.kind, k.power, d.runs, d.mA, d.mB, o, limbs);
                    EXPECT_EQ(c.below, std::to_string(total - reaching)) << where << " " << limbs;
                    EXPECT_EQ(c.total, std::to_string(total)) << where;
                }
            }
        }
    }
}

TEST(TiedDist, ConstantGeneAndZeroObserved) {
    for (const KindAndPower& k : kKinds) {
        EXPECT_EQ(TiedTailProbability(k.kind, k.power, {48}, 40, 8, 0), 1.0);
        EXPECT_EQ(TiedTailProbability(k.kind, k.power, {48}, 40, 8, 1), 0.0);
        EXPECT_EQ(TiedTailProbability(k.kind, k.power, {3, 40, 5}, 40, 8, 0), 1.0);
    }
    EXPECT_EQ(TiedTailProbability(TiedStatistic::MaxAbs, 1, {3, 40, 5}, 40, 8, INT64_MAX), 0.0);
    // Terms beyond 64 bits: a split stays below only while every |S| is 1, when the first and the
    // last slide are of A (the first run ends at +1 or -5, the second at -1 or +5), that is
    // C(46, 8) of the C(48, 8) splits.
    EXPECT_EQ(TiedTailProbability(TiedStatistic::SumOfPowers, 40, {1, 46, 1}, 40, 8, INT64_MAX),
              (2256.0 - 1560.0) / 2256.0);
    // The least term already leaves 64 bits: 3 * 3^40.
    EXPECT_EQ(TiedTailProbability(TiedStatistic::SumOfPowers, 40, {3, 40, 5}, 40, 8, INT64_MAX),
              1.0);
}

// All runs of one slide: the exact distributions for distinct values, at their own statistic.
TEST(TiedDist, UntiedRunsAgreeWithTheUntiedDistributions) {
    const int sizes[][2] = {{8, 6}, {10, 10}, {7, 12}, {40, 8}, {3, 25}};
    std::mt19937 rng(20);
    for (const auto& size : sizes) {
        const int mA = size[0], mB = size[1];
        const int g = std::gcd(mA, mB);
        const std::int64_t rA = mA / g, rB = mB / g, lcm = rA * mB;
        const std::vector<int> untied(mA + mB, 1);
        const CXKSDist ks(mA, mB);
        for (std::int64_t v = 1; v <= lcm; ++v)
            EXPECT_TRUE(Close(TiedTailProbability(TiedStatistic::MaxAbs, 1, untied, mA, mB, v),
                              ks.GetTailProb(static_cast<double>(v) / lcm), 1e-12))
                << mA << " + " << mB << " KS " << v;

        const CXCMDist cm(mA, mB);
        CXLpDist l1(mA, mB, 1, 1), l3(mA, mB, 3, 1);
        std::vector<int> order(mA + mB, 0);
        std::fill(order.begin(), order.begin() + mA, 1);
        for (int trial = 0; trial < 30; ++trial) {
            std::shuffle(order.begin(), order.end(), rng);
            std::int64_t pos = 0, sums[4] = {0, 0, 0, 0};
            for (int inA : order) {
                pos += inA ? rB : -rA;
                const std::int64_t a = pos < 0 ? -pos : pos;
                sums[1] += a;
                sums[2] += a * a;
                sums[3] += a * a * a;
            }
            const double x = static_cast<double>(rA + rB);
            const double cmT = static_cast<double>(sums[2]) / (x * x * (1.0 * mA * mB));
            EXPECT_TRUE(
                Close(TiedTailProbability(TiedStatistic::SumOfPowers, 2, untied, mA, mB, sums[2]),
                      cm.GetTailProb(cmT), 1e-12))
                << mA << " + " << mB << " CvM " << sums[2];
            const double base = static_cast<double>(mA * mB) / (mA + mB) / (mA + mB);
            const double lcmD = static_cast<double>(lcm);
            EXPECT_TRUE(
                Close(TiedTailProbability(TiedStatistic::SumOfPowers, 1, untied, mA, mB, sums[1]),
                      l1.GetTailProb(sums[1] * (base / lcmD)), 1e-12))
                << mA << " + " << mB << " L1 " << sums[1];
            EXPECT_TRUE(
                Close(TiedTailProbability(TiedStatistic::SumOfPowers, 3, untied, mA, mB, sums[3]),
                      l3.GetTailProb(sums[3] * (base / (lcmD * lcmD * lcmD))), 1e-12))
                << mA << " + " << mB << " L3 " << sums[3];
        }
    }
}

// Counts beyond 128 bits, from tied_reference.py: its dictionary recursion over (slides of A,
// partial sum) with Python integers shares no code or layout with the limb rows, and its
// p-values are Python's correctly rounded Fraction to float. Several rows' shares differ from
// the truncated quotient (marked), so a conversion that truncates fails here.
TEST(TiedDist, LargeDesignsAgreeWithExactRationalCounts) {
    int truncationDiffers = 0;
    for (const TiedReferenceCase& c : kTiedReferenceCases) {
        const std::vector<int> runs(c.runs.begin(), c.runs.end());
        const auto kind = c.kolmogorovSmirnov ? TiedStatistic::MaxAbs : TiedStatistic::SumOfPowers;
        const TiedSplitCounts counts =
            CountTiedSplitsBelow(kind, c.power, runs, c.mA, c.mB, c.observed);
        const auto where = ::testing::Message() << c.mA << " + " << c.mB << " power " << c.power
                                                << " observed " << c.observed;
        EXPECT_EQ(counts.below, c.below) << where;
        EXPECT_EQ(counts.total, c.total) << where;
        EXPECT_EQ(TiedTailProbability(kind, c.power, runs, c.mA, c.mB, c.observed), c.share)
            << where;
        truncationDiffers += c.truncationDiffers;
    }
    EXPECT_GT(truncationDiffers, 0);
}

// Each thread counts in buffers of its own: concurrent genes of different sizes give the
// results of one thread alone.
TEST(TiedDist, ConcurrentCallsAgreeWithSequentialOnes) {
    std::vector<double> alone, together(std::size(kSmallDesigns) * 4);
    for (const TiedDesign& d : kSmallDesigns)
        for (const KindAndPower& k : kKinds)
            alone.push_back(TiedTailProbability(k.kind, k.power, d.runs, d.mA, d.mB, 6));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < together.size(); i += 4) {
                const TiedDesign& d = kSmallDesigns[i / 4];
                const KindAndPower& k = kKinds[i % 4];
                together[i] = TiedTailProbability(k.kind, k.power, d.runs, d.mA, d.mB, 6);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(together, alone);
}

TEST(TiedDist, NearestShareRoundsToNearestEven) {
    // Shares just below 1, where doubles lie 2^-53 apart; all but the first differ from the
    // truncated quotient.
    const std::string two55 = "36028797018963968";
    EXPECT_EQ(NearestShare("36028797018963965", two55), 1.0 - 0x1p-53); // 1 - 3 2^-55
    EXPECT_EQ(NearestShare("36028797018963967", two55), 1.0);           // 1 - 2^-55
    EXPECT_EQ(NearestShare("36028797018963966", two55), 1.0);           // a tie, to even
    EXPECT_EQ(NearestShare("36028797018963963", two55), 1.0 - 0x1p-53); // 1 - 5 2^-55
    EXPECT_EQ(NearestShare("36028797018963962", two55), 1.0 - 0x1p-52); // a tie, to even
    EXPECT_EQ(NearestShare("1", "3"), 1.0 / 3.0);
    EXPECT_EQ(NearestShare("0", "7"), 0.0);
    EXPECT_EQ(NearestShare("7", "7"), 1.0);
}

TEST(TiedDist, InvalidInputIsRefusedWithTheValues) {
    const auto call = [](TiedStatistic kind, int power, std::vector<int> runs, int mA, int mB) {
        return MessageOf([&] { TiedTailProbability(kind, power, runs, mA, mB, 3); });
    };
    EXPECT_EQ(call(TiedStatistic::MaxAbs, 1, {2}, 0, 2),
              "TiedTailProbability::group sizes must be at least 1, not mA = 0, mB = 2");
    EXPECT_EQ(call(TiedStatistic::SumOfPowers, 0, {2, 2}, 2, 2),
              "TiedTailProbability::the power must be at least 1, not 0");
    EXPECT_EQ(call(TiedStatistic::MaxAbs, 1, {2, 0, 2}, 2, 2),
              "TiedTailProbability::run 2 has 0 slides; every run has at least 1");
    EXPECT_EQ(call(TiedStatistic::SumOfPowers, 2, {2, 3}, 2, 2),
              "TiedTailProbability::the runs hold 5 slides, not mA + mB = 2 + 2");
    // Sums of cubes of 100 + 100 near their largest value would need tens of GiB of counts.
    const std::vector<int> untied(200, 1);
    EXPECT_NE(MessageOf([&] {
                  TiedTailProbability(TiedStatistic::SumOfPowers, 3, untied, 100, 100, 40000000);
              }).find("bytes of counts, more than the 1073741824 allowed"),
              std::string::npos);
}

} // namespace
