// IXUTSTest: the group assignment, its redrawing in the fixed order of random draws, and the
// helpers the tests share.
#include "SampledTest.h"
#include "XRNG.h"
#include "XUTSTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {
// Exposes the slide pool and the current sizes.
class Probe : public Sampled<IXUTSTest> {
  public:
    using Sampled<IXUTSTest>::Sampled;
    int SizeA() const { return GetCurrentSizeA(); }
    int SizeB() const { return GetCurrentSizeB(); }
    std::vector<int> Pool() const {
        std::vector<int> pool;
        for (int i = 1; i <= test->GetSampleSize_A() + test->GetSampleSize_B(); ++i)
            pool.push_back(sampler.Pool()[i]);
        return pool;
    }
    std::vector<int> Active() const {
        std::vector<int> active;
        for (int i = 1; i <= SizeA(); ++i)
            active.push_back(X(i));
        for (int j = 1; j <= SizeB(); ++j)
            active.push_back(Y(j));
        return active;
    }
};

void SeedDefault() {
    Srand(12, 34, 56, 78);
}

// After Srand(0, 0, 0, 0) the generator's lag table is all zeros, so every number is 1 minus
// the generator's arithmetic sequence, which one observed number pins down. The stream is then
// known in advance whatever was drawn before.
class PredictedStream {
  public:
    PredictedStream() {
        Srand(0, 0, 0, 0);
        const double u = Drand();
        sequence = u == 0 ? 0 : 1 - u;
    }
    ~PredictedStream() { SeedDefault(); }

    int Position(int i) { return static_cast<int>(i * Next() + 1); }
    // The expected shuffle of positions offset + 1..offset + n of a pool (stored from 0).
    void Shuffle(std::vector<int>& pool, int offset, int n) {
        for (int i = n; i >= 2; --i) {
            const int j = Position(i);
            if (j != i) std::swap(pool[offset + j - 1], pool[offset + i - 1]);
        }
    }
    // The expected bootstrap sample from the first n slides of the pool, filled from the back.
    std::vector<int> Bootstrap(const std::vector<int>& pool, int n) {
        std::vector<int> active(n);
        for (int m = n; m >= 1; --m)
            active[m - 1] = pool[Position(n) - 1];
        return active;
    }

  private:
    double Next() {
        sequence -= 7654321.0 / 16777216.0;
        if (sequence < 0) sequence += 16777213.0 / 16777216.0;
        double x = 0.0 - sequence;
        if (x < 0) x += 1.0;
        return x;
    }
    double sequence;
};

std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back(i);
    return r;
}

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

TEST(UTSTestTest, StartsInFullDataMode) {
    const Probe t(3, 4, 1, 2);
    EXPECT_EQ(t.test->GetSampleSize_A(), 3);
    EXPECT_EQ(t.test->GetSampleSize_B(), 4);
    EXPECT_EQ(t.test->NeedSortData(), 0);
    EXPECT_EQ(t.SizeA(), 3);
    EXPECT_EQ(t.SizeB(), 4);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(t.X(i), i);
    for (int j = 1; j <= 4; ++j)
        EXPECT_EQ(t.Y(j), 3 + j);
    EXPECT_EQ(t.Pool(), Range(1, 7));
    EXPECT_EQ(t.ComputePValue(3.0), 0.1);
}

TEST(UTSTestTest, DrawsFollowTheStreamInOrder) {
    PredictedStream stream;
    Probe t(4, 3, 0, 0);
    std::vector<int> pool = Range(1, 7);
    // Two permutations: the pool is not reset between null samples.
    for (int b = 0; b < 2; ++b) {
        t.RandomlyApportion();
        stream.Shuffle(pool, 0, 7);
        EXPECT_EQ(t.Pool(), pool);
        EXPECT_EQ(t.Active(), pool);
    }
    t.DrawSampleWithReplacement();
    EXPECT_EQ(t.Active(), stream.Bootstrap(pool, 7));
    EXPECT_EQ(t.Pool(), pool);
    // CreateNullSample chooses by the replacement flag.
    t.SetReplacement();
    t.CreateNullSample();
    EXPECT_EQ(t.Active(), stream.Bootstrap(pool, 7));
    t.SetNoReplacement();
    t.CreateNullSample();
    stream.Shuffle(pool, 0, 7);
    EXPECT_EQ(t.Active(), pool);
}

TEST(UTSTestTest, CrossValidationMovesKeptSlidesOfBBehindA) {
    // nA = 5, nB = 4, kA = 2, kB = 1: the shuffled pool a1..a5, b1..b4 becomes the training
    // order a1 a2 a3 b2 b3 b1 and the left-out order a4 a5 b4.
    PredictedStream stream;
    Probe t(5, 4, 2, 1);
    for (int sample = 0; sample < 3; ++sample) {
        if (sample == 0)
            t.SetCrossValidation();
        else
            t.CreateNewCrossValidation();
        std::vector<int> s = Range(1, 9);
        stream.Shuffle(s, 0, 5);
        stream.Shuffle(s, 5, 4);
        const std::vector<int> expected = {s[0], s[1], s[2], s[6], s[7], s[5], s[3], s[4], s[8]};
        EXPECT_EQ(t.SizeA(), 3);
        EXPECT_EQ(t.SizeB(), 3);
        EXPECT_EQ(t.Pool(), expected) << sample;
        EXPECT_EQ(t.Active(), std::vector<int>(expected.begin(), expected.begin() + 6));
    }
    // Null samples of a cross-validation sample draw from its six training slides only.
    std::vector<int> pool = t.Pool();
    t.RandomlyApportion();
    stream.Shuffle(pool, 0, 6);
    EXPECT_EQ(t.Pool(), pool);
    EXPECT_EQ(t.Active(), std::vector<int>(pool.begin(), pool.begin() + 6));
    t.DrawSampleWithReplacement();
    EXPECT_EQ(t.Active(), stream.Bootstrap(pool, 6));
}

namespace {
// The first draws of a run of the program, which starts from the seeds 12, 34, 56, 78. Worked
// with an independent transcription of the draw order from the first numbers of that stream.
void CheckFirstDrawsOfARun() {
    bool pinned = true;
    Probe permuted(4, 3, 0, 0);
    permuted.RandomlyApportion();
    pinned &= permuted.Active() == std::vector<int>{7, 3, 4, 2, 5, 6, 1};
    permuted.RandomlyApportion();
    pinned &= permuted.Active() == std::vector<int>{7, 2, 6, 5, 4, 3, 1};
    permuted.DrawSampleWithReplacement();
    pinned &= permuted.Active() == std::vector<int>{3, 3, 1, 7, 7, 7, 6};
    Probe cv(5, 4, 2, 1);
    cv.SetCrossValidation();
    cv.CreateNewCrossValidation();
    pinned &= cv.Pool() == std::vector<int>{1, 4, 5, 6, 7, 8, 3, 2, 9};
    std::exit(pinned ? 0 : 1);
}
} // namespace

TEST(UTSTestTest, PinnedFirstDrawsOfARun) {
    // The check runs in a fresh copy of this program, whose generator nothing has drawn from.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckFirstDrawsOfARun(), testing::ExitedWithCode(0), "");
}

TEST(UTSTestTest, NullSamplesUseOnlySlidesInUse) {
    // Full data and a cross-validation sample: a permutation uses every slide in use exactly
    // once and keeps the sizes; a bootstrap sample draws from the same slides and repeats some.
    SeedDefault();
    for (int cross = 0; cross <= 1; ++cross) {
        Probe t(6, 5, 2, 1);
        if (cross) t.SetCrossValidation();
        const std::vector<int> pool = t.Pool();
        const int n = t.SizeA() + t.SizeB();
        const std::vector<int> inUse = Sorted(std::vector<int>(pool.begin(), pool.begin() + n));
        bool repeated = false;
        for (int b = 0; b < 50; ++b) {
            t.RandomlyApportion();
            EXPECT_EQ(Sorted(t.Active()), inUse);
            EXPECT_EQ(t.SizeA() + t.SizeB(), n);
            t.DrawSampleWithReplacement();
            const std::vector<int> drawn = Sorted(t.Active());
            for (int slide : drawn)
                EXPECT_TRUE(std::binary_search(inUse.begin(), inUse.end(), slide)) << slide;
            repeated = repeated || std::adjacent_find(drawn.begin(), drawn.end()) != drawn.end();
        }
        EXPECT_TRUE(repeated);
    }
}

TEST(UTSTestTest, PermutationsReachEverySplitEvenly) {
    // nA = nB = 2: six splits of four slides, each with probability 1/6.
    SeedDefault();
    Probe t(2, 2, 0, 0);
    std::map<std::vector<int>, int> counts;
    const int draws = 6000;
    for (int b = 0; b < draws; ++b) {
        t.RandomlyApportion();
        ++counts[Sorted({t.X(1), t.X(2)})];
    }
    EXPECT_EQ(counts.size(), 6u);
    for (const auto& entry : counts) {
        EXPECT_GT(entry.second, 850);
        EXPECT_LT(entry.second, 1150);
    }
}

TEST(UTSTestTest, CrossValidationWithoutLeavingOutShufflesWithinGroups) {
    SeedDefault();
    Probe t(4, 3, 0, 0);
    t.SetCrossValidation();
    EXPECT_EQ(Sorted({t.X(1), t.X(2), t.X(3), t.X(4)}), Range(1, 4));
    EXPECT_EQ(Sorted({t.Y(1), t.Y(2), t.Y(3)}), Range(5, 7));
    EXPECT_NE(t.Pool(), Range(1, 7));
    t.SetNoCrossValidation();
    EXPECT_EQ(t.Pool(), Range(1, 7));
    EXPECT_EQ(t.Active(), Range(1, 7));
}

TEST(UTSTestTest, CrossValidationMustKeepSlidesInBothGroups) {
    const struct {
        int nA, nB, kA, kB;
    } cases[] = {{3, 4, 3, 1}, {3, 4, 1, 4}, {3, 4, 5, 0}, {3, 4, -1, 0}, {3, 4, 0, -2}};
    for (const auto& c : cases) {
        Probe t(c.nA, c.nB, c.kA, c.kB);
        try {
            t.SetCrossValidation();
            ADD_FAILURE() << c.kA << ", " << c.kB;
        } catch (const CXException& e) {
            EXPECT_STREQ(e.GetMessage(),
                         "IXUTSTest::Cross-validation must leave slides in both groups!");
        }
        // The failed call leaves the test in full-data mode.
        EXPECT_EQ(t.Active(), Range(1, 7));
    }
}

TEST(UTSTestTest, DeleteSlideShrinksItsGroup) {
    const struct {
        int slide, sizeA, sizeB;
        std::vector<int> pool;
    } cases[] = {
        {1, 2, 3, {2, 3, 4, 5, 6, 1}},
        {3, 2, 3, {1, 2, 4, 5, 6, 3}},
        {4, 3, 2, {1, 2, 3, 5, 6, 4}},
        {6, 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        Probe t(3, 3, 0, 0);
        t.RandomlyApportion();
        t.DeleteSlide(c.slide);
        EXPECT_EQ(t.SizeA(), c.sizeA) << c.slide;
        EXPECT_EQ(t.SizeB(), c.sizeB) << c.slide;
        EXPECT_EQ(t.Pool(), c.pool) << c.slide;
        EXPECT_EQ(t.Active(), std::vector<int>(c.pool.begin(), c.pool.end() - 1)) << c.slide;
        t.SetNoJNCV();
        EXPECT_EQ(t.Active(), Range(1, 6));
    }
}
