// CXPairedT and the sampler's paired design: the statistic and p-value against R's paired
// t.test, the refusals, and the flips drawn and enumerated.
#include "GeneValues.h"
#include "SamplerSupport.h"
#include "XException.h"
#include "XPairedT.h"
#include "XRNG.h"
#include "XSampler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Four pairs: slides 1..4 are group A, slide 4 + i is the partner of slide i.
const std::vector<double> kPairs = {1.2, 2.3, 1.9, 2.8, 2.1, 2.2, 3.0, 3.9};

// The assignment of `pairs` pairs with pair i swapped where bit i - 1 of mask is set.
std::vector<int> Flipped(int pairs, unsigned mask) {
    std::vector<int> v(static_cast<std::size_t>(2 * pairs));
    for (int i = 1; i <= pairs; ++i) {
        const bool swap = ((mask >> (i - 1)) & 1) != 0;
        v[static_cast<std::size_t>(i - 1)] = swap ? pairs + i : i;
        v[static_cast<std::size_t>(pairs + i - 1)] = swap ? i : pairs + i;
    }
    return v;
}
} // namespace

// R 4.x: x <- c(1.2, 2.3, 1.9, 2.8); y <- c(2.1, 2.2, 3.0, 3.9);
// t.test(x, y, paired = TRUE, alternative = a) for a in two.sided, greater, less, and the same
// with pairs 2 and 4 swapped between x and y.
TEST(PairedTTest, StatisticAndPValueAreRsPairedTTest) {
    struct Case {
        ESide side;
        unsigned flips;
        double t; // signed, group A minus group B
        double p;
    };
    const Case cases[] = {
        {ESide::TwoSided, 0, -2.6111648393354692, 0.079604980817906137},
        {ESide::Upper, 0, -2.6111648393354692, 0.96019750959104688},
        {ESide::Lower, 0, -2.6111648393354692, 0.039802490408953069},
        {ESide::TwoSided, 0b1010, -0.50083542247063317, 0.65092482265748663},
        {ESide::Upper, 0b1010, -0.50083542247063317, 0.67453758867125668},
        {ESide::Lower, 0b1010, -0.50083542247063317, 0.32546241132874332},
    };
    const CXSVector gene = Gene(kPairs);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << SideWord(c.side) << " flips " << c.flips);
        const CXPairedT test(4, 4, 0, 0, c.side);
        const CXAssignment a(8, 4, Flipped(4, c.flips));
        const double t = test.ComputeStatistic(gene, a);
        EXPECT_NEAR(t, Oriented(c.t, c.side), 1e-13);
        EXPECT_NEAR(test.ComputePValue(t, a), c.p, 1e-13);
    }
}

// Groups that do not pair up, or a single pair whose differences have no spread, are refused.
TEST(PairedTTest, RefusesGroupsThatDoNotPairUp) {
    const struct { int nA, nB; } cases[] = {{3, 4}, {4, 3}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nA << " + " << c.nB);
        const CXPairedT test(c.nA, c.nB, 0, 0);
        const CXAssignment a(c.nA, c.nB);
        EXPECT_THROW(test.CheckGroupSizes(a), CXException);
        EXPECT_THROW(test.ComputeStatistic(Gene(std::vector<double>(8, 1.5)), a), CXException);
    }
}

// A null sample of the paired design takes one draw per pair, in pair order, and swaps a pair
// whose draw is below 0.5; every null sample flips the observed assignment, not the last one.
TEST(PairedSamplerTest, RandomFlipsTakeOneDrawPerPairInOrder) {
    for (const int pairs : {2, 5}) {
        SCOPED_TRACE(pairs);
        CXSampler s(pairs, pairs, 0, 0);
        s.SetDesign(EDesign::Paired);
        EXPECT_EQ(s.NullScheme(), CXSampler::ENullScheme::PairFlips);
        EXPECT_EQ(s.DrawsPerNullSample(), static_cast<unsigned long long>(pairs));
        CXRNG rng(3, 5, 7, 11);
        CXRNG byHand = rng;
        for (int b = 0; b < 40; ++b) {
            s.NextNullSample(rng);
            unsigned mask = 0;
            for (int i = 1; i <= pairs; ++i)
                if (byHand.Next() < 0.5) mask |= 1u << (i - 1);
            ASSERT_EQ(SampleOf(s), Flipped(pairs, mask)) << b;
        }
        EXPECT_EQ(Peek(rng), Peek(byHand));
    }
}

// Bootstrap samples are not drawn for a paired design: its null samples stay flips.
TEST(PairedSamplerTest, ReplacementDoesNotApplyToPairs) {
    CXSampler s(3, 3, 0, 0);
    s.SetReplacement(true);
    s.SetDesign(EDesign::Paired);
    EXPECT_FALSE(s.DrawsWithReplacement());
    EXPECT_FALSE(s.Current().WithReplacement());
    EXPECT_EQ(s.NullScheme(), CXSampler::ENullScheme::PairFlips);
}

// The complete enumeration visits the 2^pairs flips in the order of their ranks, pair i swapped
// by bit i - 1, the observed assignment first, and then starts over.
TEST(PairedSamplerTest, EnumerationVisitsEveryFlipOnceInRankOrder) {
    const int pairs = 3;
    CXSampler s(pairs, pairs, 0, 0);
    s.SetDesign(EDesign::Paired);
    s.SetCompleteEnumeration(true);
    EXPECT_EQ(CXSampler::CountFlips(pairs, 100), 8);
    EXPECT_EQ(CXSampler::CountFlips(27, 100000000), -1);
    EXPECT_EQ(CXSampler::CountFlips(26, 100000000), 67108864);
    CXRNG rng(1, 2, 3, 4);
    const double before = Peek(rng);
    s.BeginNullSamples();
    for (unsigned mask = 0; mask < 8; ++mask) {
        s.NextNullSample(rng);
        EXPECT_EQ(SampleOf(s), Flipped(pairs, mask)) << mask;
    }
    s.NextNullSample(rng);
    EXPECT_EQ(SampleOf(s), Flipped(pairs, 0));
    EXPECT_EQ(Peek(rng), before);
}
