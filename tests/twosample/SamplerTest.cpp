// The sampler draws only from the generator it is given, in the fixed order of draws.
#include "XSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
std::vector<int> SampleOf(const CXSampler& s) {
    std::vector<int> v;
    for (int i = 1; i <= s.SizeA(); ++i)
        v.push_back(s.Current().X(i));
    for (int j = 1; j <= s.SizeB(); ++j)
        v.push_back(s.Current().Y(j));
    return v;
}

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
