// Slide weights of the four rank tests: sizes and weights of every mode, the invariants of
// every draw, and the order of draws against the interface's own redrawing.
#include "RankTestSupport.h"
#include "XRNG.h"
#include "XTTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
template <typename T> std::vector<int> Weights(T& test, int slides) {
    std::vector<int> w(slides + 1, 0);
    for (int s = 1; s <= slides; ++s)
        w[s] = test.GetWeights().GetWeight(s);
    return w;
}

// Checks one draw of a permutation kind (observed, cross-validation, delete-one or permuted
// labels): mA slides weigh +rB, mB weigh -rA, the rest 0 and out of use.
template <typename T> void ExpectPermutationWeights(T& test, int slides, int mA, int mB) {
    const CXSlideWeights& w = test.GetWeights();
    ASSERT_EQ(w.GetSizeA(), mA);
    ASSERT_EQ(w.GetSizeB(), mB);
    const int g = std::gcd(mA, mB);
    ASSERT_EQ(w.GetReducedA(), mA / g);
    ASSERT_EQ(w.GetReducedB(), mB / g);
    ASSERT_EQ(w.GetLcm(), mA / g * mB);
    int inA = 0, inB = 0, sum = 0;
    for (int s = 1; s <= slides; ++s) {
        const int weight = w.GetWeight(s);
        sum += weight;
        if (weight == w.GetReducedB())
            ++inA;
        else if (weight == -w.GetReducedA())
            ++inB;
        else
            EXPECT_EQ(weight, 0) << "slide " << s;
        EXPECT_EQ(w.IsInUse(s), weight != 0) << "slide " << s;
    }
    EXPECT_EQ(inA, mA);
    EXPECT_EQ(inB, mB);
    EXPECT_EQ(sum, 0);
}

// A bootstrap draw: weights sum to 0, are made of mA shares of +rB and mB shares of -rA, and
// fall only on slides in use.
template <typename T> void ExpectBootstrapWeights(T& test, int slides) {
    const CXSlideWeights& w = test.GetWeights();
    int sum = 0, positive = 0;
    for (int s = 1; s <= slides; ++s) {
        const int weight = w.GetWeight(s);
        sum += weight;
        if (weight > 0) positive += weight;
        if (!w.IsInUse(s)) {
            EXPECT_EQ(weight, 0) << "slide " << s;
        }
    }
    EXPECT_EQ(sum, 0);
    EXPECT_LE(positive, w.GetSizeA() * w.GetReducedB());
}

// Runs f in a forked child, which starts from this process's state of the random generator,
// and returns what it computed: the parent then replays the same random numbers.
std::vector<int> InChild(const std::function<std::vector<int>()>& f) {
    int fd[2];
    if (pipe(fd) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        std::vector<int> result;
        try {
            result = f();
        } catch (...) {
            _exit(1);
        }
        const int n = static_cast<int>(result.size());
        bool ok = write(fd[1], &n, sizeof n) == sizeof n;
        if (n > 0)
            ok = ok && write(fd[1], result.data(), n * sizeof(int)) == ssize_t(n * sizeof(int));
        _exit(ok ? 0 : 1);
    }
    close(fd[1]);
    std::vector<int> result;
    int n = 0;
    if (read(fd[0], &n, sizeof n) == sizeof n && n > 0) {
        result.resize(n);
        char* out = reinterpret_cast<char*>(result.data());
        size_t left = n * sizeof(int);
        while (left > 0) {
            const ssize_t got = read(fd[0], out, left);
            if (got <= 0) break;
            out += got;
            left -= got;
        }
    }
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return result;
}

// Expected weights of the assignment a default test holds in its active sample.
std::vector<int> FromActiveSample(const Sampled<CXTTest>& t, int slides, int mA, int mB) {
    const int g = std::gcd(mA, mB);
    std::vector<int> w(slides + 1, 0);
    for (int i = 1; i <= mA; ++i)
        w[t.X(i)] = mB / g;
    for (int j = 1; j <= mB; ++j)
        w[t.Y(j)] = -(mA / g);
    return w;
}

template <typename T> void Append(std::vector<int>& all, T& test, int slides) {
    const std::vector<int> w = Weights(test, slides);
    all.insert(all.end(), w.begin(), w.end());
}
} // namespace

template <typename T> class SlideWeightsTest : public ::testing::Test {};
using RankTests = ::testing::Types<CXKolmogorovSmirnov, CXCramer_vonMises, CXLpTest, CXL2Test>;
TYPED_TEST_SUITE(SlideWeightsTest, RankTests);

TYPED_TEST(SlideWeightsTest, FullDataSizesAndWeights) {
    struct Case {
        int nA, nB, rA, rB, lcm;
    } cases[] = {{4, 6, 2, 3, 12}, {3, 3, 1, 1, 3}, {1, 5, 1, 5, 5}, {7, 3, 7, 3, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nA << " + " << c.nB);
        auto test = MakeRankTest<TypeParam>(c.nA, c.nB);
        const CXSlideWeights& w = test->GetWeights();
        EXPECT_EQ(w.GetReducedA(), c.rA);
        EXPECT_EQ(w.GetReducedB(), c.rB);
        EXPECT_EQ(w.GetLcm(), c.lcm);
        for (int s = 1; s <= c.nA + c.nB; ++s)
            EXPECT_EQ(w.GetWeight(s), s <= c.nA ? c.rB : -c.rA) << "slide " << s;
        EXPECT_EQ(test->test->NeedSortData(), 1);
    }
}

// Group A below group B: the running sum climbs to lcm(mA, mB) after the last slide of A and
// returns to 0, in every mode that keeps A's slides below B's.
TYPED_TEST(SlideWeightsTest, RunningSumReachesLcmWhenGroupALiesBelow) {
    struct Case {
        int nA, nB;
    } cases[] = {{4, 6}, {3, 5}, {2, 2}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nA << " + " << c.nB);
        auto test = MakeRankTest<TypeParam>(c.nA, c.nB);
        std::vector<double> values;
        for (int s = 1; s <= c.nA + c.nB; ++s)
            values.push_back(s * 0.5);
        const CXSVector gene = SortedGene(values);
        std::vector<std::int64_t> sums;
        test->GetWeights().SumOfTerms(gene, [&](std::int64_t s) {
            sums.push_back(s);
            return std::int64_t{0};
        });
        const int lcm = test->GetWeights().GetLcm();
        ASSERT_EQ(static_cast<int>(sums.size()), c.nA + c.nB);
        EXPECT_EQ(sums[c.nA - 1], lcm);
        EXPECT_EQ(sums.back(), 0);
        EXPECT_EQ(test->GetWeights().MaxAbsRunningSum(gene), lcm);
    }
}

TYPED_TEST(SlideWeightsTest, EveryDrawKeepsTheInvariants) {
    const int nA = 5, nB = 4, slides = 9;
    Srand(3, 14, 15, 92);
    auto test = MakeRankTest<TypeParam>(nA, nB, 2, 1);
    for (int r = 0; r < 20; ++r) {
        test->RandomlyApportion();
        ExpectPermutationWeights(*test, slides, nA, nB);
        test->DrawSampleWithReplacement();
        ExpectBootstrapWeights(*test, slides);
    }
    test->SetCrossValidation();
    for (int r = 0; r < 20; ++r) {
        test->CreateNewCrossValidation();
        ExpectPermutationWeights(*test, slides, 3, 3);
        test->CreateNullSample();
        ExpectPermutationWeights(*test, slides, 3, 3);
        test->SetReplacement();
        test->CreateNullSample();
        ExpectBootstrapWeights(*test, slides);
        test->SetNoReplacement();
    }
    for (int s = 1; s <= slides; ++s) {
        SCOPED_TRACE(testing::Message() << "deleted slide " << s);
        test->DeleteSlide(s);
        const int mA = s <= nA ? nA - 1 : nA;
        const int mB = s <= nA ? nB : nB - 1;
        ExpectPermutationWeights(*test, slides, mA, mB);
        EXPECT_EQ(test->GetWeights().GetWeight(s), 0);
        EXPECT_FALSE(test->GetWeights().IsInUse(s));
        for (int r = 0; r < 5; ++r) {
            test->RandomlyApportion();
            EXPECT_EQ(test->GetWeights().GetWeight(s), 0);
            test->DrawSampleWithReplacement();
            EXPECT_EQ(test->GetWeights().GetWeight(s), 0);
            ExpectBootstrapWeights(*test, slides);
        }
    }
    test->SetNoCrossValidation();
    ExpectPermutationWeights(*test, slides, nA, nB);
    for (int s = 1; s <= slides; ++s)
        EXPECT_EQ(test->GetWeights().GetWeight(s), s <= nA ? 4 : -5);
}

TYPED_TEST(SlideWeightsTest, BootstrapCanRepeatAndSkipSlides) {
    Srand(1, 2, 3, 4);
    auto test = MakeRankTest<TypeParam>(3, 3);
    test->SetReplacement();
    bool doubled = false, skipped = false;
    for (int r = 0; r < 200 && !(doubled && skipped); ++r) {
        test->CreateNullSample();
        for (int s = 1; s <= 6; ++s) {
            const int weight = test->GetWeights().GetWeight(s);
            doubled = doubled || weight == 2;
            skipped = skipped || weight == 0;
        }
    }
    EXPECT_TRUE(doubled);
    EXPECT_TRUE(skipped);
}

// The weights follow the interface's own redrawing of the slide pool draw for draw, and the
// bootstrap takes its mA draws for group A before its mB draws for group B.
TYPED_TEST(SlideWeightsTest, DrawsFollowTheRandomStream) {
    const int nA = 5, nB = 4, kA = 2, kB = 1, slides = 9;
    Srand(27, 18, 28, 18);
    auto test = MakeRankTest<TypeParam>(nA, nB, kA, kB);
    const std::vector<int> actual = InChild([&] {
        std::vector<int> all;
        for (int r = 0; r < 3; ++r) {
            test->RandomlyApportion();
            Append(all, *test, slides);
        }
        test->SetCrossValidation();
        for (int r = 0; r < 2; ++r) {
            test->CreateNewCrossValidation();
            Append(all, *test, slides);
            test->RandomlyApportion();
            Append(all, *test, slides);
        }
        test->DrawSampleWithReplacement();
        Append(all, *test, slides);
        return all;
    });

    std::vector<int> expected;
    Sampled<CXTTest> reference(nA, nB, kA, kB);
    for (int r = 0; r < 3; ++r) {
        reference.RandomlyApportion();
        const std::vector<int> w = FromActiveSample(reference, slides, nA, nB);
        expected.insert(expected.end(), w.begin(), w.end());
    }
    reference.SetCrossValidation();
    for (int r = 0; r < 2; ++r) {
        reference.CreateNewCrossValidation();
        std::vector<int> w = FromActiveSample(reference, slides, 3, 3);
        expected.insert(expected.end(), w.begin(), w.end());
        reference.RandomlyApportion();
        w = FromActiveSample(reference, slides, 3, 3);
        expected.insert(expected.end(), w.begin(), w.end());
    }
    // The pool in use is the last permutation's groups in order: A then B.
    std::vector<int> pool;
    for (int i = 1; i <= 3; ++i)
        pool.push_back(reference.X(i));
    for (int j = 1; j <= 3; ++j)
        pool.push_back(reference.Y(j));
    std::vector<int> bootstrap(slides + 1, 0);
    for (int k = 0; k < 6; ++k) {
        const int position = static_cast<int>(6 * Drand() + 1);
        bootstrap[pool[position - 1]] += k < 3 ? 1 : -1;
    }
    expected.insert(expected.end(), bootstrap.begin(), bootstrap.end());
    EXPECT_EQ(actual, expected);
}

// An empty group, from the data set or from deleting the only slide of a group, is refused with
// the test's name instead of dividing by zero.
TYPED_TEST(SlideWeightsTest, EmptyGroupIsRefused) {
    const std::vector<std::function<void()>> cases = {
        [] { MakeRankTest<TypeParam>(1, 3)->DeleteSlide(1); },
        [] { MakeRankTest<TypeParam>(4, 1)->DeleteSlide(5); },
        [] { MakeRankTest<TypeParam>(0, 3); },
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        try {
            cases[c]();
            ADD_FAILURE() << "no exception";
        } catch (const CXException& e) {
            EXPECT_NE(std::string(e.GetMessage()).find("::Both groups need at least one slide"),
                      std::string::npos)
                << e.GetMessage();
        }
    }
}
