// The rank tests on genes full of tied values: the statistics against the empirical distribution
// functions at the distinct points, in integers, in every mode; their independence of the order
// of the arrays; and the exact p-values given the ties against every split of the slides in use.
#include "RankTestSupport.h"
#include "XRNG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {
// power 0: the maximum of the Kolmogorov-Smirnov test.
struct Kind {
    const char* name;
    int power;
    bool exactGivenTies; // L2 keeps its limiting p-value
    std::function<RankTest(int nA, int nB, int kA, int kB)> make;
};

const Kind kKinds[] = {
    {"KS", 0, true,
     [](int a, int b, int ka, int kb) {
         return Hold(std::make_unique<CXKolmogorovSmirnov>(a, b, ka, kb));
     }},
    {"CvM", 2, true,
     [](int a, int b, int ka, int kb) {
         return Hold(std::make_unique<CXCramer_vonMises>(a, b, ka, kb));
     }},
    {"L1", 1, true,
     [](int a, int b, int ka, int kb) {
         return Hold(std::make_unique<CXLpTest>(a, b, ka, kb, 1, 0));
     }},
    {"L3", 3, true,
     [](int a, int b, int ka, int kb) {
         return Hold(std::make_unique<CXLpTest>(a, b, ka, kb, 3, 1));
     }},
    {"L2", 2, false,
     [](int a, int b, int ka, int kb) { return Hold(std::make_unique<CXL2Test>(a, b, ka, kb)); }},
};

// The order of the sorts: undefined values below every number and equal to each other.
bool AtMost(double x, double z) {
    if (std::isnan(x)) return true;
    if (std::isnan(z)) return false;
    return x <= z;
}

std::int64_t PowerOf(std::int64_t s, int power) {
    std::int64_t r = 1;
    for (int k = 0; k < std::max(power, 1); ++k)
        r *= s < 0 ? -s : s;
    return r;
}

// lcm (F_A - F_B) at every point of the sample in use, the groups counted with their weights
// (copies under bootstrap): the largest distance for power 0, else the sum of its powers over
// the points, each point at its own value.
std::int64_t Textbook(const CXSlideWeights& w, const std::vector<double>& values, int power) {
    const int n = static_cast<int>(values.size());
    std::int64_t largest = 0;
    std::int64_t sum = 0;
    for (int s = 1; s <= n; ++s) {
        if (!w.IsInUse(s)) continue;
        std::int64_t d = 0;
        for (int t = 1; t <= n; ++t)
            if (AtMost(values[t - 1], values[s - 1])) d += w.GetWeight(t);
        largest = std::max(largest, d < 0 ? -d : d);
        sum += PowerOf(d, power);
    }
    return power == 0 ? largest : sum;
}

std::int64_t FromWalk(const CXSlideWeights& w, const CXSVector& gene, int power) {
    if (power == 0) return w.MaxAbsRunningSum(gene);
    return w.SumOfTerms(gene, [power](std::int64_t s) { return PowerOf(s, power); });
}

// The statistic from its lattice value, as the tests scale it.
double Scaled(const CXSlideWeights& w, std::int64_t lattice, int power) {
    const double lcm = w.GetLcm();
    if (power == 0) return lattice / lcm;
    const double mA = w.GetSizeA(), mB = w.GetSizeB();
    return mA * mB / ((mA + mB) * (mA + mB)) * static_cast<double>(lattice) / std::pow(lcm, power);
}

// Small integers: most values repeat, within and across the groups.
std::vector<double> SmallValues(std::mt19937& rng, int n, int nans = 0) {
    std::uniform_int_distribution<int> u(0, 3);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v)
        x = u(rng);
    for (int k = 0; k < nans && k < n; ++k)
        v[static_cast<std::size_t>((k * 5 + 2) % n)] = std::numeric_limits<double>::quiet_NaN();
    return v;
}

void ExpectTextbook(const RankTest& t, const Kind& kind, const std::vector<double>& values) {
    const CXSVector gene = SortedGene(values);
    const std::int64_t expected = Textbook(*t.weights, values, kind.power);
    EXPECT_EQ(FromWalk(*t.weights, gene, kind.power), expected);
    const double statistic = Scaled(*t.weights, expected, kind.power);
    EXPECT_NEAR(t.test->ComputeStatistic(gene), statistic, 1e-12 * statistic);
}
} // namespace

// Full data, permuted labels, delete-one, cross-validation, bootstrap and complete enumeration.
TEST(TiedRunsTest, StatisticsAreTheTextbookDefinitionsInEveryMode) {
    std::mt19937 rng(20260301);
    Srand(3, 1, 4, 1);
    for (const Kind& kind : kKinds)
        for (const auto& [nA, nB] : {std::pair{4, 5}, std::pair{6, 6}, std::pair{9, 4}}) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << nA << " + " << nB);
            RankTest t = kind.make(nA, nB, 1, 2);
            Sampled<IXUTSTest>& test = *t.test;
            const std::vector<std::function<void()>> modes = {
                [&] { test.SetNoCrossValidation(); },
                [&] { test.RandomlyApportion(); },
                [&] { test.DeleteSlide(2); },
                [&] { test.SetCrossValidation(); },
                [&] { test.CreateNewCrossValidation(); },
                [&] {
                    test.SetNoCrossValidation();
                    test.SetReplacement();
                    test.CreateNullSample();
                },
                [&] {
                    test.SetNoReplacement();
                    test.SetCompleteEnumeration(true);
                    test.BeginNullSamples();
                    for (int k = 0; k < 7; ++k)
                        test.CreateNullSample();
                },
            };
            for (std::size_t mode = 0; mode < modes.size(); ++mode) {
                SCOPED_TRACE(testing::Message() << "mode " << mode);
                modes[mode]();
                for (int g = 0; g < 6; ++g)
                    ExpectTextbook(t, kind, SmallValues(rng, nA + nB, g % 3));
            }
        }
}

// Reordering the arrays within each group, or swapping the groups, leaves every statistic and
// exact p-value as it is; undefined values tie with each other wherever they stand.
TEST(TiedRunsTest, TheOrderOfTheArraysDoesNotMatter) {
    std::mt19937 rng(77);
    const int nA = 7, nB = 5;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        RankTest t = kind.make(nA, nB, 0, 0);
        RankTest swapped = kind.make(nB, nA, 0, 0);
        for (int g = 0; g < 20; ++g) {
            std::vector<double> a = SmallValues(rng, nA, g % 3);
            std::vector<double> b = SmallValues(rng, nB, g % 2);
            const CXSVector gene = SortedGene(Concat(a, b));
            const double statistic = t.test->ComputeStatistic(gene);
            const double p = t.test->ComputeGenePValue(gene, statistic);
            std::shuffle(a.begin(), a.end(), rng);
            std::shuffle(b.begin(), b.end(), rng);
            const CXSVector reordered = SortedGene(Concat(a, b));
            EXPECT_EQ(t.test->ComputeStatistic(reordered), statistic);
            EXPECT_EQ(t.test->ComputeGenePValue(reordered, statistic), p);
            const CXSVector other = SortedGene(Concat(b, a));
            EXPECT_EQ(swapped.test->ComputeStatistic(other), statistic);
        }
    }
}

TEST(TiedRunsTest, ConstantGeneHasNoDistanceAndPValueOne) {
    for (const Kind& kind : kKinds)
        for (const auto& [nA, nB] : {std::pair{20, 20}, std::pair{5, 3}}) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << nA << " + " << nB);
            RankTest t = kind.make(nA, nB, 2, 1);
            for (const bool crossValidation : {false, true}) {
                if (crossValidation) t.test->SetCrossValidation();
                const CXSVector gene = SortedGene(std::vector<double>(nA + nB, 0.0));
                const double statistic = t.test->ComputeStatistic(gene);
                EXPECT_EQ(statistic, 0.0);
                EXPECT_EQ(t.test->ComputeGenePValue(gene, statistic), 1.0);
            }
        }
}

// Every split of the values of the slides in use onto the slides of the two groups, counted as
// the share whose lattice value reaches the observed one; left-out slides keep their values.
// A gene tied only through a slide left out, or not at all, keeps the distribution for distinct
// values.
TEST(TiedRunsTest, ExactPValuesAreSharesOfAllSplitsGivenTheTies) {
    enum Mode { kFull, kDeleteOne, kCrossValidation };
    std::mt19937 rng(4242);
    Srand(2, 7, 1, 8);
    for (const Kind& kind : kKinds) {
        if (!kind.exactGivenTies) continue;
        for (const auto& [mA, mB] : {std::pair{3, 4}, std::pair{4, 4}, std::pair{2, 6}})
            for (const Mode mode : {kFull, kDeleteOne, kCrossValidation}) {
                SCOPED_TRACE(testing::Message()
                             << kind.name << " " << mA << " + " << mB << " mode " << mode);
                const int nA = mA + (mode == kFull ? 0 : 1);
                const int nB = mB + (mode == kCrossValidation ? 1 : 0);
                const int k = mode == kCrossValidation ? 1 : 0;
                RankTest t = kind.make(nA, nB, k, k);
                if (mode == kDeleteOne) t.test->DeleteSlide(1);
                if (mode == kCrossValidation) t.test->SetCrossValidation();
                const CXSlideWeights& w = *t.weights;
                std::vector<int> slidesA, slidesB, left;
                for (int s = 1; s <= nA + nB; ++s)
                    (w.GetWeight(s) > 0   ? slidesA
                     : w.GetWeight(s) < 0 ? slidesB
                                          : left)
                        .push_back(s);
                ASSERT_EQ(static_cast<int>(slidesA.size()), mA);
                ASSERT_EQ(static_cast<int>(slidesB.size()), mB);
                for (int g = 0; g < 8; ++g) {
                    std::vector<double> values = SmallValues(rng, nA + nB);
                    if (g == 0) std::iota(values.begin(), values.end(), 0.0);
                    // A left-out slide tied with a slide in use, the rest distinct.
                    if (g == 1 && !left.empty()) {
                        std::iota(values.begin(), values.end(), 0.0);
                        values[left[0] - 1] = values[slidesA[0] - 1];
                    }
                    std::vector<double> inUse;
                    for (int s : slidesA)
                        inUse.push_back(values[s - 1]);
                    for (int s : slidesB)
                        inUse.push_back(values[s - 1]);
                    const CXSVector gene = SortedGene(values);
                    const std::int64_t observed = Textbook(w, values, kind.power);
                    std::vector<int> inA(mA + mB, 0);
                    std::fill(inA.begin(), inA.begin() + mA, 1);
                    long long splits = 0, reached = 0;
                    do {
                        std::vector<double> split = values;
                        std::size_t nextA = 0, nextB = 0;
                        for (int i = 0; i < mA + mB; ++i) {
                            const int slide = inA[i] ? slidesA[nextA++] : slidesB[nextB++];
                            split[slide - 1] = inUse[i];
                        }
                        ++splits;
                        if (Textbook(w, split, kind.power) >= observed) ++reached;
                    } while (std::prev_permutation(inA.begin(), inA.end()));
                    const double statistic = t.test->ComputeStatistic(gene);
                    const bool tied =
                        std::set<double>(inUse.begin(), inUse.end()).size() < inUse.size();
                    EXPECT_EQ(t.test->HasTiedPValue(gene), tied) << "gene " << g;
                    const double p = t.test->ComputeGenePValue(gene, statistic);
                    if (tied)
                        EXPECT_EQ(p, static_cast<double>(reached) / splits) << "gene " << g;
                    else
                        EXPECT_EQ(p, t.test->ComputePValue(statistic)) << "gene " << g;
                    EXPECT_NEAR(p, static_cast<double>(reached) / splits, 1e-12) << "gene " << g;
                }
            }
    }
}
