// The four rank tests: worked examples, statistics against the empirical distribution
// functions in every mode, exact p-values against enumeration of all orders, the range of the
// exact lattice sums, and exact tables made only for p-values.
#include "RankTestSupport.h"
#include "XException.h"
#include "XRNG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {
// power 0 stands for the maximum distance of the Kolmogorov-Smirnov test.
struct Kind {
    const char* name;
    int power;
    std::function<RankTest(int nA, int nB, int kA, int kB)> make;
};

const Kind kKS{"KS", 0, [](int a, int b, int ka, int kb) {
                   return Hold(std::make_unique<CXKolmogorovSmirnov>(a, b, ka, kb));
               }};
const Kind kCvM{"CvM", 2, [](int a, int b, int ka, int kb) {
                    return Hold(std::make_unique<CXCramer_vonMises>(a, b, ka, kb));
                }};
const Kind kL2{"L2", 2, [](int a, int b, int ka, int kb) {
                   return Hold(std::make_unique<CXL2Test>(a, b, ka, kb));
               }};
Kind Lp(const char* name, int p, int prebuild) {
    return {name, p, [p, prebuild](int a, int b, int ka, int kb) {
                return Hold(std::make_unique<CXLpTest>(a, b, ka, kb, p, prebuild));
            }};
}
const Kind kL1 = Lp("L1", 1, 0), kLp2 = Lp("Lp2", 2, 0), kL3 = Lp("L3", 3, 0);
// A power of 0 or below, which a job file can give, acts as 1.
const Kind kL0 = Lp("L0", 0, 0), kLMinus2 = Lp("L-2 prebuilt", -2, 1);
const Kind kL1Pre = Lp("L1 prebuilt", 1, 1), kLp2Pre = Lp("Lp2 prebuilt", 2, 1),
           kL3Pre = Lp("L3 prebuilt", 3, 1);

// The statistic from its definition: mA mB / (mA + mB)^2 x sum |F_A - F_B|^p over the points
// of both groups, or max |F_A - F_B| for power 0; values distinct.
double FromDistributionFunctions(const std::vector<double>& a, const std::vector<double>& b,
                                 int power) {
    std::vector<double> points = Concat(a, b);
    std::sort(points.begin(), points.end());
    const double mA = a.size(), mB = b.size();
    double sum = 0, largest = 0;
    for (double z : points) {
        const double fa = std::count_if(a.begin(), a.end(), [z](double x) { return x <= z; }) / mA;
        const double fb = std::count_if(b.begin(), b.end(), [z](double y) { return y <= z; }) / mB;
        const double d = std::fabs(fa - fb);
        largest = std::max(largest, d);
        sum += std::pow(d, power);
    }
    return power == 0 ? largest : mA * mB / ((mA + mB) * (mA + mB)) * sum;
}

// The groups of the current assignment, read from the weights' signs.
void CurrentGroups(const CXSlideWeights& w, const std::vector<double>& values,
                   std::vector<double>& a, std::vector<double>& b) {
    a.clear();
    b.clear();
    for (int s = 1; s <= static_cast<int>(values.size()); ++s) {
        if (w.GetWeight(s) > 0) a.push_back(values[s - 1]);
        if (w.GetWeight(s) < 0) b.push_back(values[s - 1]);
    }
}

std::vector<double> RandomValues(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> u(-3.0, 5.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(rng);
    return v;
}
} // namespace

TEST(RankTestsTest, WorkedExamples) {
    const std::vector<double> alternating = {1, 3, 5, 2, 4, 6};
    const std::vector<double> aBelowB = {1, 2, 3, 4};
    struct Case {
        const Kind* kind;
        int nA, nB;
        const std::vector<double>* values;
        double expected;
    } cases[] = {
        {&kKS, 3, 3, &alternating, 1.0 / 3},   {&kKS, 2, 2, &aBelowB, 1.0},
        {&kCvM, 3, 3, &alternating, 1.0 / 12}, {&kCvM, 2, 2, &aBelowB, 0.375},
        {&kL2, 3, 3, &alternating, 1.0 / 12},  {&kL2, 2, 2, &aBelowB, 0.375},
        {&kLp2, 2, 2, &aBelowB, 0.375},        {&kL1, 2, 2, &aBelowB, 0.5},
        {&kL3, 2, 2, &aBelowB, 0.3125},        {&kL0, 2, 2, &aBelowB, 0.5},
        {&kLMinus2, 2, 2, &aBelowB, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind->name);
        RankTest t = c.kind->make(c.nA, c.nB, 0, 0);
        EXPECT_DOUBLE_EQ(t.test->ComputeStatistic(SortedGene(*c.values)), c.expected);
    }
}

// Full data, permuted labels, delete-one and cross-validation samples: the statistic is that of
// the slides in use alone; slides left out add nothing. Sizes up to 25 + 47 with p = 3 and
// 100 + 101 with p = 2, whose lattice sums exceed 32 bits.
TEST(RankTestsTest, StatisticsMatchTheDistributionFunctionsInEveryMode) {
    struct Case {
        const Kind* kind;
        int nA, nB;
    } cases[] = {
        {&kKS, 3, 4},   {&kKS, 5, 4},   {&kKS, 10, 12}, {&kKS, 25, 47},   {&kCvM, 3, 4},
        {&kCvM, 6, 6},  {&kCvM, 10, 6}, {&kL1, 10, 12}, {&kLp2, 5, 5},    {&kL3, 10, 12},
        {&kL3, 25, 47}, {&kL2, 3, 4},   {&kL2, 10, 12}, {&kL2, 100, 101},
    };
    std::mt19937 rng(20240611);
    Srand(5, 6, 7, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind->name << " " << c.nA << " + " << c.nB);
        RankTest t = c.kind->make(c.nA, c.nB, 1, 2);
        const std::vector<std::function<void()>> modes = {
            [&] { t.test->SetNoCrossValidation(); }, [&] { t.test->RandomlyApportion(); },
            [&] { t.test->DeleteSlide(1); },         [&] { t.test->DeleteSlide(c.nA + c.nB); },
            [&] { t.test->SetCrossValidation(); },   [&] { t.test->RandomlyApportion(); },
        };
        for (size_t mode = 0; mode < modes.size(); ++mode) {
            modes[mode]();
            for (int gene = 0; gene < 3; ++gene) {
                std::vector<double> values = RandomValues(rng, c.nA + c.nB);
                // The first gene puts group A below group B: the running sums reach lcm.
                if (gene == 0)
                    for (int s = 1; s <= c.nA + c.nB; ++s)
                        if (t.weights->GetWeight(s) < 0) values[s - 1] += 100;
                std::vector<double> a, b;
                CurrentGroups(*t.weights, values, a, b);
                const double expected = FromDistributionFunctions(a, b, c.kind->power);
                EXPECT_NEAR(t.test->ComputeStatistic(SortedGene(values)), expected,
                            1e-12 * expected)
                    << "mode " << mode;
            }
        }
    }
}

TEST(RankTestsTest, LpWithPowerTwoIsTheL2AndCramerVonMisesStatistic) {
    std::mt19937 rng(7);
    auto cvm = MakeRankTest<CXCramer_vonMises>(7, 9);
    auto lp = MakeRankTest<CXLpTest>(7, 9);
    auto l2 = MakeRankTest<CXL2Test>(7, 9);
    for (int slide : {0, 3, 12}) {
        if (slide > 0) {
            cvm->DeleteSlide(slide);
            lp->DeleteSlide(slide);
            l2->DeleteSlide(slide);
        }
        for (int gene = 0; gene < 10; ++gene) {
            const CXSVector values = SortedGene(RandomValues(rng, 16));
            const double t = lp->ComputeStatistic(values);
            EXPECT_EQ(t, l2->ComputeStatistic(values));
            EXPECT_NEAR(t, cvm->ComputeStatistic(values), 1e-14 * t);
        }
    }
}

// Every order of the values of the slides in use, in full-data, delete-one and cross-validation
// mode: the exact p-value of each order's statistic is the share of orders whose statistic
// reaches it, so each mode must hold the distribution for the sizes it uses.
TEST(RankTestsTest, ExactPValuesAreSharesOfAllOrders) {
    struct Case {
        const Kind* kind;
        int mA, mB;
    } cases[] = {
        {&kKS, 3, 4},  {&kKS, 4, 4},      {&kKS, 2, 5},    {&kCvM, 3, 4},    {&kCvM, 4, 4},
        {&kCvM, 2, 5}, {&kL1, 3, 4},      {&kL1, 4, 4},    {&kLp2, 3, 4},    {&kL3, 3, 4},
        {&kL3, 4, 4},  {&kL3, 2, 5},      {&kL1Pre, 3, 4}, {&kLp2Pre, 4, 4}, {&kL3Pre, 2, 5},
        {&kL0, 3, 4},  {&kLMinus2, 2, 5},
    };
    enum Mode { kFull, kDeleteOne, kCrossValidation };
    Srand(9, 8, 7, 6);
    for (const Case& c : cases) {
        for (Mode mode : {kFull, kDeleteOne, kCrossValidation}) {
            SCOPED_TRACE(testing::Message()
                         << c.kind->name << " " << c.mA << " + " << c.mB << " mode " << mode);
            const int nA = c.mA + (mode == kFull ? 0 : 1);
            const int nB = c.mB + (mode == kCrossValidation ? 1 : 0);
            const int k = mode == kCrossValidation ? 1 : 0;
            RankTest t = c.kind->make(nA, nB, k, k);
            if (mode == kDeleteOne) t.test->DeleteSlide(1);
            if (mode == kCrossValidation) t.test->SetCrossValidation();
            std::vector<int> slidesA, slidesB;
            for (int s = 1; s <= nA + nB; ++s) {
                if (t.weights->GetWeight(s) > 0) slidesA.push_back(s);
                if (t.weights->GetWeight(s) < 0) slidesB.push_back(s);
            }
            ASSERT_EQ(static_cast<int>(slidesA.size()), c.mA);
            ASSERT_EQ(static_cast<int>(slidesB.size()), c.mB);
            // Slides in use take the values 1..mA + mB; a slide left out sits among them.
            std::vector<int> inGroupA(c.mA + c.mB, 0);
            std::fill(inGroupA.begin(), inGroupA.begin() + c.mA, 1);
            std::vector<double> statistics;
            do {
                std::vector<double> values(nA + nB, 2.5);
                size_t nextA = 0, nextB = 0;
                for (int v = 0; v < c.mA + c.mB; ++v) {
                    const int slide = inGroupA[v] ? slidesA[nextA++] : slidesB[nextB++];
                    values[slide - 1] = v + 1;
                }
                statistics.push_back(t.test->ComputeStatistic(SortedGene(values)));
            } while (std::prev_permutation(inGroupA.begin(), inGroupA.end()));
            for (double s : statistics) {
                const double reached = std::count_if(statistics.begin(), statistics.end(),
                                                     [s](double x) { return x >= s - 1e-9; });
                EXPECT_NEAR(t.test->ComputePValue(s), reached / statistics.size(), 1e-12)
                    << "statistic " << s;
            }
        }
    }
}

TEST(RankTestsTest, L2PValueIsTheLimitingDistribution) {
    auto l2 = MakeRankTest<CXL2Test>(3, 3);
    EXPECT_NEAR(l2->ComputePValue(0.461), 0.0501, 1e-4);
    EXPECT_NEAR(l2->ComputePValue(0.743), 0.0100, 1e-4);
    // Far in the tail the limiting distribution rounds to a little above 1: the p-value stays 0.
    for (double t : {20.0, 50.0, 100.0}) {
        EXPECT_GE(l2->ComputePValue(t), 0.0) << t;
        EXPECT_LT(l2->ComputePValue(t), 1e-12) << t;
    }
}

// Where (mA + mB) lcm^p leaves the 64-bit range, at construction or when cross-validation
// raises the lcm, the test refuses instead of computing wrapped sums.
TEST(RankTestsTest, LatticeSumsBeyond64BitsAreRefused) {
    struct Case {
        std::function<void()> run;
        const char* message; // nullptr: must succeed
    } cases[] = {
        {[] { CXLpTest(47, 25, 0, 0, 5, 0); }, nullptr},
        {[] { CXLpTest(47, 25, 0, 0, 6, 0); }, "CXLpTest::Group sizes 47 and 25 are too large"},
        {[] { Sampled<CXLpTest>(47, 47, 0, 1, 6, 0).SetCrossValidation(); },
         "CXLpTest::Group sizes 47 and 46 are too large"},
        {[] { CXL2Test(30000, 30001, 0, 0); },
         "CXL2Test::Group sizes 30000 and 30001 are too large"},
        {[] { CXCramer_vonMises(30000, 30001, 0, 0); },
         "CXCramer_vonMises::Group sizes 30000 and 30001 are too large"},
        {[] { CXKolmogorovSmirnov(46337, 46349, 0, 0); },
         "CXKolmogorovSmirnov::Group sizes 46337 and 46349 are too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "within range");
        try {
            c.run();
            EXPECT_EQ(c.message, nullptr) << "no exception";
        } catch (const CXException& e) {
            ASSERT_NE(c.message, nullptr) << e.GetMessage();
            EXPECT_EQ(std::string(e.GetMessage()).rfind(c.message, 0), 0u) << e.GetMessage();
        }
    }
}

// Only an exact p-value builds a distribution, for the group sizes in use: the statistics, all
// that the resampling procedures need, come at any size, and the first p-value of sizes whose
// exact tables would outgrow the budget is refused at once, naming the sizes of the sample.
TEST(RankTestsTest, ExactTablesWaitForTheFirstPValue) {
    struct Case {
        const Kind* kind;
        int nA, nB, kA, kB;
        bool crossValidation;
        const char* message;
    } cases[] = {
        {&kCvM, 1000, 1000, 0, 0, false,
         "CXCMDist::An exact Cramer-von Mises table for 1000 and 1000 arrays needs about 879 GiB"},
        {&kCvM, 1001, 1002, 1, 2, true,
         "CXCMDist::An exact Cramer-von Mises table for 1000 and 1000 arrays"},
        {&kLp2Pre, 1000, 1000, 0, 0, false,
         "CXLpDist::Exact L2 tables for 1000 and 1000 arrays need about 273 GiB"},
        {&kL3Pre, 201, 200, 1, 0, true,
         "CXLpDist::Exact L3 tables for 200 and 200 arrays need more than the 4 GiB budget"},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind->name << " " << c.nA << " + " << c.nB);
        RankTest t = c.kind->make(c.nA, c.nB, c.kA, c.kB);
        if (c.crossValidation) t.test->SetCrossValidation();
        const double statistic =
            t.test->ComputeStatistic(SortedGene(RandomValues(rng, c.nA + c.nB)));
        EXPECT_GT(statistic, 0.0);
        try {
            t.test->ComputePValue(statistic);
            ADD_FAILURE() << "no exception";
        } catch (const CXException& e) {
            EXPECT_EQ(std::string(e.GetMessage()).rfind(c.message, 0), 0u) << e.GetMessage();
        }
    }
}
