// The generator must reproduce its stream bit for bit, as a value and as the default stream.
#include "XRNG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Each test builds its own CXRNG where it can, so the order in which tests run does not matter.
TEST(RNGTest, FirstValuesAfterStartUp) {
    // Worked with exact fractions from the lag table of seeds 12, 34, 56, 78: numerators over 2^24.
    CXRNG g(12, 34, 56, 78);
    const double expected[] = {1952718, 16187443, 14813785, 7054599, 8319089, 9686932};
    for (double e : expected)
        EXPECT_EQ(g.Next(), e / 16777216.0);
}

TEST(RNGTest, ProcessStreamStartsLikeAFreshGenerator) {
    // Nothing else in this test program draws before this test.
    CXRNG g(12, 34, 56, 78);
    EXPECT_EQ(Drand(), g.Next());
}

TEST(RNGTest, ReseedingRefillsOnlyTheLagTable) {
    CXRNG a(1, 2, 3, 4);
    CXRNG b(1, 2, 3, 4);
    const double first = a.Next();
    EXPECT_EQ(b.Next(), first);
    a.ReSetSeed(1, 2, 3, 4);
    // Same lag table, but the sequence value and lag positions have moved on.
    EXPECT_NE(a.Next(), first);
    CXRNG fresh(1, 2, 3, 4);
    fresh.Next();
    fresh.ReSetSeed(1, 2, 3, 4);
    b.ReSetSeed(1, 2, 3, 4);
    EXPECT_EQ(fresh.Next(), b.Next());
}

TEST(RNGTest, PinnedStreamsForOtherSeeds) {
    // Worked with an independent integer re-implementation (numerators over 2^24).
    struct Case {
        int s1, s2, s3, s4;
        double first, second;
    } cases[] = {
        {1, 2, 3, 4, 2352618.0 / 16777216.0, 975225.0 / 16777216.0},
        {177, 177, 177, 168, 5520466.0 / 16777216.0, 319831.0 / 16777216.0},
        // Large seeds: products wrap around in 32 bits.
        {-5, 100000, 2000000000, 7, 7320517.0 / 16777216.0, 5044669.0 / 16777216.0},
    };
    for (const Case& c : cases) {
        CXRNG g(c.s1, c.s2, c.s3, c.s4);
        EXPECT_EQ(g.Next(), c.first) << c.s1;
        EXPECT_EQ(g.Next(), c.second) << c.s1;
    }
}

TEST(RNGTest, ZeroSeedGivesTheSequenceAlone) {
    CXRNG g(0, 34, 56, 78);
    // Lag table all zero: x = 0 - (362436 - 7654321 + 16777213) / 2^24 + 1.
    EXPECT_EQ(g.Next(), 1.0 - (362436.0 - 7654321.0 + 16777213.0) / 16777216.0);
}

TEST(RNGTest, ValuesAreMultiplesOfTwoToTheMinus24InUnitInterval) {
    CXRNG g(12, 34, 56, 78);
    for (int i = 0; i < 100000; ++i) {
        const double x = g.Next();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        ASSERT_EQ(x * 16777216.0, std::floor(x * 16777216.0));
    }
}

namespace {
// With a lag table of zeros every output is 1 - c (0 when c is 0) for the sequence value c, so the
// value after u follows from u alone.
double Following(double u) {
    const double step = 7654321.0 / 16777216.0, modulus = 16777213.0 / 16777216.0;
    double c = u == 0.0 ? 0.0 : 1.0 - u;
    c -= step;
    if (c < 0.0) c += modulus;
    return c == 0.0 ? 0.0 : 1.0 - c;
}
} // namespace

// The deviates draw from the process stream in the documented order: x before y, y returned
// first and x kept for the next call; von Neumann's rounds one uniform b, then sums until past b.
TEST(RNGTest, DeviatesConsumeTheStreamInOrder) {
    Srand(0, 0, 0, 0);
    double u = Drand();
    // A normal value left pending by earlier draws is taken first, so the next call starts a pair.
    Normal01();
    const double after = Drand();
    if (after != Following(u)) Normal01();
    u = after;

    double x, y, r;
    do {
        u = Following(u);
        x = 2.0 * u - 1.0;
        u = Following(u);
        y = 2.0 * u - 1.0;
        r = x * x + y * y;
    } while (r > 1.0 || r == 0.0);
    const double f = std::sqrt(-2.0 * std::log(r) / r);
    EXPECT_EQ(Normal01(), y * f);
    EXPECT_EQ(Normal01(), x * f);
    u = Following(u);
    EXPECT_EQ(Drand(), u); // the second value drew nothing
}

TEST(RNGTest, DeviatesHaveTheirMoments) {
    Srand(3, 5, 7, 11);
    double sum = 0, sumsq = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double z = Normal01();
        sum += z;
        sumsq += z * z;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.02);
    EXPECT_NEAR(sumsq / n, 1.0, 0.02);
}

// A generator's pending normal deviate is its own: drawing from another instance between the
// two halves of a pair neither takes nor spoils it, and the default stream matches an instance.
TEST(RNGTest, PendingNormalBelongsToItsGenerator) {
    CXRNG a(4, 8, 15, 16);
    CXRNG b(4, 8, 15, 16);
    CXRNG other(23, 42, 1, 2);
    const double first = a.Normal();
    other.Normal();
    EXPECT_EQ(b.Normal(), first);
    EXPECT_EQ(a.Normal(), b.Normal());
    EXPECT_EQ(a.Next(), b.Next());

    RestartStream(4, 8, 15, 16);
    CXRNG same(4, 8, 15, 16);
    EXPECT_EQ(Normal01(), same.Normal());
    EXPECT_EQ(Normal01(), same.Normal());
    EXPECT_EQ(Drand(), same.Next());
    // A restart drops the pending half of a pair with the rest of the old stream.
    Normal01();
    RestartStream(4, 8, 15, 16);
    CXRNG fresh(4, 8, 15, 16);
    EXPECT_EQ(Normal01(), fresh.Normal());
}

namespace {
// A generator whose lags and running sequence have left their start-up values, and whose table
// was refilled after that: the start a worker's generator has after earlier jobs.
CXRNG Advanced(int seed, unsigned long long lead) {
    CXRNG g(seed, seed + 7, seed + 19, seed + 40);
    for (unsigned long long n = 0; n < lead; ++n)
        g.Next();
    if (lead % 2 == 1) g.ReSetSeed(seed + 3, seed + 5, seed + 11, seed + 2);
    return g;
}

// The next draws show the whole state: 250 draws overwrite every table entry more than twice, and
// each output also carries the running sequence.
void ExpectSameStream(CXRNG& actual, CXRNG& expected, const char* label) {
    for (int n = 0; n < 250; ++n)
        ASSERT_EQ(actual.Next(), expected.Next()) << label << ", draw " << n;
}
} // namespace

TEST(RNGSkipTest, SkippingEqualsDrawing) {
    struct Case {
        int seed;
        unsigned long long lead; // draws before the skip, so the lags start anywhere
        unsigned long long draws;
    } cases[] = {
        {12, 0, 0},   {12, 0, 1},    {12, 0, 96},      {12, 0, 97},      {12, 0, 98},
        {1, 50, 0},   {1, 50, 1},    {1, 33, 96},      {1, 64, 97},      {1, 96, 98},
        {3, 0, 2048}, {5, 17, 4321}, {-9, 2000, 7777}, {12, 0, 1000003}, {40, 61, 999983},
    };
    for (const Case& c : cases) {
        CXRNG skipped = Advanced(c.seed, c.lead);
        CXRNG drawn = skipped;
        skipped.Skip(c.draws);
        for (unsigned long long n = 0; n < c.draws; ++n)
            drawn.Next();
        const std::string label = "seed " + std::to_string(c.seed) + ", lead " +
                                  std::to_string(c.lead) + ", k " + std::to_string(c.draws);
        ExpectSameStream(skipped, drawn, label.c_str());
    }
}

TEST(RNGSkipTest, PendingNormalStaysPending) {
    CXRNG skipped(4, 8, 15, 16);
    CXRNG drawn = skipped;
    EXPECT_EQ(skipped.Normal(), drawn.Normal());
    skipped.Skip(500);
    for (int n = 0; n < 500; ++n)
        drawn.Next();
    EXPECT_EQ(skipped.Normal(), drawn.Normal()); // the kept half of the pair
    EXPECT_EQ(skipped.Normal(), drawn.Normal()); // a fresh pair from the skipped-to state
}

// Beyond what a test can draw, skips can only be checked against one another: these cases check
// that the jump composes, with long skips split in different ways, not against drawn values.
TEST(RNGSkipTest, SkipsCompose) {
    constexpr unsigned long long kMax = ~0ull;
    struct Case {
        unsigned long long first, second;
    } cases[] = {
        {0, 5},
        {97, 97},
        {1000000, 123457},
        {1ull << 40, (1ull << 40) + 13},
        {500000000000ull, 500000000000ull},     // 10^12
        {16777213ull * 3, 16777213ull * 5 + 1}, // whole periods of the running sequence
        // Past 2^64 the sequence's descent k * 7654321 must be reduced first: here the sum's would
        // overflow and the parts' would not, which composing cannot hide.
        {2000000000000ull, 2000000000000ull},
        {kMax / 2, kMax - kMax / 2},
    };
    for (const Case& c : cases) {
        CXRNG twice = Advanced(23, 41);
        CXRNG once = twice;
        twice.Skip(c.first);
        twice.Skip(c.second);
        once.Skip(c.first + c.second);
        const std::string label = std::to_string(c.first) + " + " + std::to_string(c.second);
        ExpectSameStream(twice, once, label.c_str());
    }
}

TEST(RNGSkipTest, LongSkipEqualsItsPowersOfTwo) {
    const unsigned long long draws = 1000000000000ull; // 10^12
    CXRNG once = Advanced(7, 12);
    CXRNG inSteps = once;
    once.Skip(draws);
    for (int bit = 0; bit < 64; ++bit)
        if ((draws >> bit) & 1u) inSteps.Skip(1ull << bit);
    ExpectSameStream(once, inSteps, "10^12 by powers of two");
}

// Seed 0 leaves the lag table zero for good, so only the running sequence moves, and whole periods
// of it must leave the generator as it was: a check of long skips that does not rest on Skip.
TEST(RNGSkipTest, WholePeriodsOfTheSequenceOverAZeroTable) {
    constexpr unsigned long long kPeriod = 16777213;
    const unsigned long long periods[] = {1, 1000, 100000000000ull, ~0ull / kPeriod};
    for (const unsigned long long n : periods) {
        CXRNG skipped(0, 34, 56, 78);
        skipped.Next();
        CXRNG unmoved = skipped;
        skipped.Skip(n * kPeriod);
        ExpectSameStream(skipped, unmoved, std::to_string(n).c_str());
    }
}
