// The generator must reproduce its stream bit for bit, as a value and as the default stream.
#include "XRNG.h"

#include <gtest/gtest.h>

#include <cmath>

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
