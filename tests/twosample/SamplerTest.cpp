// The sampler draws only from the generator it is given, in the fixed order of draws.
#include "SamplerSupport.h"
#include "XSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
// One step of each kind of draw, as a job's resampling takes it.
enum class Step { Permute, Bootstrap, LeaveOut };

void Take(CXSampler& s, Step step, CXRNG& rng) {
    switch (step) {
    case Step::Permute:
        s.SetReplacement(false);
        s.NextNullSample(rng);
        return;
    case Step::Bootstrap:
        s.SetReplacement(true);
        s.NextNullSample(rng);
        return;
    case Step::LeaveOut:
        s.StartCrossValidation(rng);
        return;
    }
}
} // namespace

// Two samplers on equal generators agree draw for draw, whatever else draws meanwhile from the
// default stream or a third generator.
TEST(SamplerTest, DrawsOnlyFromTheGivenGenerator) {
    for (Step step : {Step::Permute, Step::Bootstrap, Step::LeaveOut}) {
        CXRNG a(7, 11, 13, 17);
        CXRNG b(7, 11, 13, 17);
        CXRNG other(1, 2, 3, 4);
        CXSampler first(5, 4, 2, 1);
        CXSampler second(5, 4, 2, 1);
        for (int round = 0; round < 6; ++round) {
            Take(first, step, a);
            Drand();
            other.Next();
            Take(second, step, b);
            ASSERT_EQ(SampleOf(first), SampleOf(second)) << static_cast<int>(step) << round;
        }
        EXPECT_EQ(a.Next(), b.Next());
    }
}

// A pass of the complete enumeration visits every split of the slides in use once, the
// observed one first, and then starts over.
TEST(SamplerTest, EnumerationVisitsEverySplitOnce) {
    CXSampler s(3, 2, 0, 0);
    CXRNG rng(1, 2, 3, 4);
    s.SetCompleteEnumeration(true);
    s.BeginNullSamples();
    std::vector<std::vector<int>> seen;
    for (int k = 0; k < 10; ++k) {
        s.NextNullSample(rng);
        const std::vector<int> sample = SampleOf(s);
        std::vector<int> groupA(sample.begin(), sample.begin() + 3);
        std::sort(groupA.begin(), groupA.end());
        for (const auto& g : seen)
            EXPECT_NE(g, groupA);
        seen.push_back(groupA);
    }
    EXPECT_EQ(seen.front(), (std::vector<int>{1, 2, 3}));
    s.NextNullSample(rng);
    EXPECT_EQ(SampleOf(s), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(CXSampler::CountSplits(3, 2, 100), 10);
}

// Skipping null samples leaves the sampler and generator as drawing them does: a jump with
// replacement and for the random flips of pairs, the rank of the split or flip enumerating (past
// the last one too), and the moves of the draws for permutations.
TEST(SamplerTest, SkippedNullSamplesLeaveTheStateOfTheDrawnOnes) {
    using Scheme = CXSampler::ENullScheme;
    constexpr EBootstrapOrder kLast = EBootstrapOrder::LastDrawFirst;
    struct Case {
        Scheme scheme;
        EBootstrapOrder order;
        unsigned long long skipped;
        EDesign design = EDesign::TwoSample;
    };
    const Case cases[] = {
        {Scheme::Permutation, kLast, 0},
        {Scheme::Permutation, kLast, 1},
        {Scheme::Permutation, kLast, 29},
        {Scheme::Replacement, kLast, 1},
        {Scheme::Replacement, EBootstrapOrder::FirstDrawFirst, 29},
        {Scheme::Enumeration, kLast, 1},
        {Scheme::Enumeration, kLast, 17},
        // C(7, 4) = 35 splits: past the last one, the first again.
        {Scheme::Enumeration, kLast, 35 + 4},
        // Four pairs: 2^4 = 16 flips.
        {Scheme::PairFlips, kLast, 1, EDesign::Paired},
        {Scheme::PairFlips, kLast, 29, EDesign::Paired},
        {Scheme::Enumeration, kLast, 1, EDesign::Paired},
        {Scheme::Enumeration, kLast, 5, EDesign::Paired},
        {Scheme::Enumeration, kLast, 16 + 3, EDesign::Paired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.scheme) << " "
                                          << static_cast<int>(c.design) << " " << c.skipped);
        const bool paired = c.design == EDesign::Paired;
        CXSampler drawn(4, paired ? 4 : 3, 0, 0, c.order);
        drawn.SetDesign(c.design);
        drawn.SetReplacement(c.scheme == Scheme::Replacement);
        drawn.SetCompleteEnumeration(c.scheme == Scheme::Enumeration);
        CXSampler skipped = drawn;
        CXSampler moved = drawn;
        CXRNG drawing(1, 2, 3, 4);
        CXRNG skipping = drawing;
        CXRNG moving = drawing;
        // Starting inside a pass, after a first null sample.
        for (CXSampler* s : {&drawn, &skipped, &moved})
            s->BeginNullSamples();
        drawn.NextNullSample(drawing);
        skipped.NextNullSample(skipping);
        moved.NextNullSample(moving);
        for (unsigned long long b = 0; b < c.skipped; ++b)
            drawn.NextNullSample(drawing);
        skipped.SkipNullSamples(skipping, c.skipped);
        EXPECT_EQ(SampleOf(skipped), SampleOf(drawn));
        EXPECT_EQ(Peek(skipping), Peek(drawing));
        drawn.NextNullSample(drawing);
        skipped.NextNullSample(skipping);
        EXPECT_EQ(SampleOf(skipped), SampleOf(drawn));
        if (c.scheme != Scheme::Permutation || c.skipped == 0) continue;
        std::vector<int> moves;
        CXSampler::ShuffleMoves(moving, 7, c.skipped, moves);
        moved.MovePool(moves);
        moved.NextNullSample(moving);
        EXPECT_EQ(SampleOf(moved), SampleOf(drawn));
        EXPECT_EQ(Peek(moving), Peek(drawing));
    }
}
