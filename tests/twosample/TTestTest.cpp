// Sampled<CXTTest> and CXWelch: statistics worked by hand, invariances, and the exact t-test
// p-value against references computed independently of the incomplete beta function.
#include "GeneValues.h"
#include "SampledTest.h"
#include "XException.h"
#include "XRNG.h"
#include "XTTest.h"
#include "XWelch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// The same values with group B first.
std::vector<double> Swapped(const std::vector<double>& values, int nA) {
    std::vector<double> swapped(values.begin() + nA, values.end());
    swapped.insert(swapped.end(), values.begin(), values.begin() + nA);
    return swapped;
}

std::vector<double> Shifted(std::vector<double> values, double c) {
    for (double& v : values)
        v += c;
    return values;
}

struct Sample {
    int nA, nB;
    std::vector<double> values;
};

const Sample kSamples[] = {
    {3, 4, {1, 2, 3, 4, 5, 6, 7}},
    {2, 2, {0.5, 1.5, 4.0, 2.0}},
    {5, 3, {2.1, -0.4, 3.3, 1.7, 0.2, 5.5, 4.9, 6.1}},
    {4, 6, {10.2, 9.8, 11.1, 10.5, 8.7, 9.1, 8.8, 9.9, 9.0, 8.2}},
};
} // namespace

TEST(TTestTest, StatisticsWorkedByHand) {
    // A = 1, 2, 3 and B = 4..7: means 2 and 5.5, sums of squares 2 and 5. Pooled variance 7/5
    // gives t^2 = 3.5^2 / (1.4 (1/3 + 1/4)) = 15; the variances 1 and 5/3 give the Welch
    // denominator sqrt(1/3 + 5/12) = sqrt(0.75).
    const CXSVector gene = Gene({1, 2, 3, 4, 5, 6, 7});
    EXPECT_NEAR(Sampled<CXTTest>(3, 4, 0, 0).ComputeStatistic(gene), std::sqrt(15.0), 1e-13);
    EXPECT_NEAR(Sampled<CXWelch>(3, 4, 0, 0).ComputeStatistic(gene), 3.5 / std::sqrt(0.75), 1e-13);
}

TEST(TTestTest, StatisticsIgnoreShiftsAndGroupOrder) {
    for (const Sample& s : kSamples) {
        Sampled<CXTTest> t(s.nA, s.nB, 0, 0);
        Sampled<CXWelch> w(s.nA, s.nB, 0, 0);
        Sampled<CXTTest> tSwapped(s.nB, s.nA, 0, 0);
        Sampled<CXWelch> wSwapped(s.nB, s.nA, 0, 0);
        const CXSVector gene = Gene(s.values);
        const CXSVector shifted = Gene(Shifted(s.values, 37.25));
        const CXSVector swapped = Gene(Swapped(s.values, s.nA));
        const double tt = t.ComputeStatistic(gene);
        const double tw = w.ComputeStatistic(gene);
        EXPECT_NEAR(t.ComputeStatistic(shifted), tt, 1e-9 * tt) << s.nA;
        EXPECT_NEAR(w.ComputeStatistic(shifted), tw, 1e-9 * tw) << s.nA;
        EXPECT_NEAR(tSwapped.ComputeStatistic(swapped), tt, 1e-12 * tt) << s.nA;
        EXPECT_NEAR(wSwapped.ComputeStatistic(swapped), tw, 1e-12 * tw) << s.nA;
        EXPECT_NEAR(tSwapped.ComputePValue(tt), t.ComputePValue(tt), 1e-15) << s.nA;
    }
}

TEST(TTestTest, WelchEqualsPooledTWithEqualGroupSizes) {
    const std::vector<double> values = {3.1, 0.7, 2.2, 5.0, 4.4, 1.9, 6.3, 2.8};
    const CXSVector gene = Gene(values);
    const double t = Sampled<CXTTest>(4, 4, 0, 0).ComputeStatistic(gene);
    EXPECT_NEAR(Sampled<CXWelch>(4, 4, 0, 0).ComputeStatistic(gene), t, 1e-12 * t);
}

TEST(TTestTest, StatisticsFollowTheCurrentAssignment) {
    // Under cross-validation and null samples the groups are the slides X(i) and Y(j); compare
    // with the full-data statistic of a gene holding just those slides.
    const Sample& s = kSamples[3];
    const int mA = s.nA - 1, mB = s.nB - 2;
    const CXSVector gene = Gene(s.values);
    Sampled<IXUTSTest> t(std::make_unique<CXTTest>(s.nA, s.nB, 1, 2));
    Sampled<IXUTSTest> w(std::make_unique<CXWelch>(s.nA, s.nB, 1, 2));
    Sampled<IXUTSTest>* const tests[] = {&t, &w};
    const Sampled<IXUTSTest> fullT(std::make_unique<CXTTest>(mA, mB, 0, 0));
    const Sampled<IXUTSTest> fullW(std::make_unique<CXWelch>(mA, mB, 0, 0));
    const Sampled<IXUTSTest>* const full[] = {&fullT, &fullW};
    Srand(5, 6, 7, 8);
    for (int k = 0; k < 2; ++k) {
        tests[k]->SetCrossValidation();
        for (int b = 0; b < 3; ++b) {
            std::vector<double> regrouped;
            for (int i = 1; i <= mA; ++i)
                regrouped.push_back(gene[tests[k]->X(i)]);
            for (int j = 1; j <= mB; ++j)
                regrouped.push_back(gene[tests[k]->Y(j)]);
            EXPECT_NEAR(tests[k]->ComputeStatistic(gene),
                        full[k]->ComputeStatistic(Gene(regrouped)), 1e-12);
            tests[k]->CreateNullSample();
        }
    }
}

TEST(TTestTest, StatisticsOfValuesFarFromZeroWithASmallSpread) {
    // Offset + spread * deviation for A = 0.31, -1.17, 0.84, 1.52, -0.43, 0.07 and B = -0.92,
    // 0.61, -1.08, 0.23, 0.55, rounded to doubles. References from those doubles in exact
    // rational arithmetic (Python fractions; the square root by mpmath at 50 digits). The
    // tolerances are what the rounding of the means allows (6 u |mean| / |difference|). The
    // one-pass sums of squares gave the first gene a NaN t and a Welch statistic 3% off, and the
    // others errors of 3e-6 and 1e-3 (t), 1e-4 and 7e-5 (Welch).
    const struct {
        double offset, spread;
        double pooled, welch, tolerance;
    } cases[] = {
        {1e8, 1.0, 0.57929221636288681, 0.58777250882828064, 3e-7},
        {1e6, 1.0, 0.57929222125205686, 0.58777251370059103, 3e-9},
        {5.0, 1e-6, 0.57929222074335827, 0.58777251318805625, 1e-8},
    };
    const double a[] = {0.31, -1.17, 0.84, 1.52, -0.43, 0.07};
    const double b[] = {-0.92, 0.61, -1.08, 0.23, 0.55};
    for (const auto& c : cases) {
        std::vector<double> values;
        for (double d : a)
            values.push_back(c.offset + c.spread * d);
        for (double d : b)
            values.push_back(c.offset + c.spread * d);
        const CXSVector gene = Gene(values);
        EXPECT_NEAR(Sampled<CXTTest>(6, 5, 0, 0).ComputeStatistic(gene), c.pooled,
                    c.tolerance * c.pooled)
            << c.offset;
        EXPECT_NEAR(Sampled<CXWelch>(6, 5, 0, 0).ComputeStatistic(gene), c.welch,
                    c.tolerance * c.welch)
            << c.offset;
    }
}

TEST(TTestTest, PValueAgainstIndependentStudentTail) {
    // Two-sided tails P(|T| >= t), from the closed-form series of the t distribution function
    // for integer degrees of freedom, confirmed by Simpson integration of the density.
    const struct {
        int nA, nB; // degrees of freedom nA + nB - 2
        double t, p;
    } cases[] = {
        {2, 1, 1.0, 0.5},
        {2, 1, 3.0, 0.20483276469913336},
        {2, 2, 1.5, 0.2723931248910011},
        {3, 2, 2.0, 0.13932596855884305},
        {3, 3, 0.5, 0.6433299631818632},
        {4, 3, 2.0, 0.10193947882985832},
        {3, 4, 2.0, 0.10193947882985832},
        {3, 4, 3.872983346207417, 0.011724811003954616},
        {5, 4, 0.1, 0.9231480596047924},
        {6, 6, 2.228138851986, 0.05000000000002336},
        {7, 7, 0.7, 0.4972741537907074},
        {15, 15, 3.5, 0.0015764721412353522},
        {26, 26, 2.5, 0.01574495827312039},
        {43, 43, 1.5, 0.13736373146684455},
        {43, 43, 4.0, 0.00013576365795764378},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Sampled<CXTTest>(c.nA, c.nB, 0, 0).ComputePValue(c.t), c.p, 1e-10)
            << "df " << c.nA + c.nB - 2 << ", t " << c.t;
}

TEST(TTestTest, OneSidedPValuesAreStudentsTails) {
    // R: pt(t, df, lower.tail = FALSE) for the upper side, pt(t, df) for the lower one; the
    // statistic is oriented to its side, so the lower test sees -t.
    const struct {
        int nA, nB;
        double t, upper, lower;
    } cases[] = {
        {4, 5, 2.0, 0.042809664281487983, 0.95719033571851209},
        {6, 6, -1.3, 0.88861709139657774, 0.11138290860342223},
        {3, 3, 0.0, 0.5, 0.5},
        {10, 10, 3.1, 0.0030896595142817381, 0.99691034048571825},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const CXAssignment a(c.nA, c.nB);
        EXPECT_NEAR(CXTTest(c.nA, c.nB, 0, 0, ESide::Upper).ComputePValue(c.t, a), c.upper, 1e-14);
        EXPECT_NEAR(CXTTest(c.nA, c.nB, 0, 0, ESide::Lower).ComputePValue(-c.t, a), c.lower, 1e-14);
    }
}

TEST(TTestTest, PValueKeepsTheDigitsOfAFarTail) {
    // mpmath, 60 digits: I_x(df / 2, 1 / 2), x = df / (df + t^2), from the exact double t. The
    // former 2 (1 - P(T <= t)) was 4e-9 and 1.3e-7 off for the first and third, and 0 for the
    // other two.
    const struct {
        int nA, nB;
        double t, p;
    } cases[] = {
        {4, 5, 50.0, 3.3512525955500402e-10},
        {4, 5, 1e4, 2.6410407775493194e-26},
        {10, 10, 12.5, 2.6084271509315211e-10},
        {2, 2, 1e9, 1.0e-18},
    };
    for (const auto& c : cases) {
        const double p = Sampled<CXTTest>(c.nA, c.nB, 0, 0).ComputePValue(c.t);
        EXPECT_NEAR(p, c.p, 1e-12 * c.p) << "df " << c.nA + c.nB - 2 << ", t " << c.t;
    }
}

TEST(TTestTest, PValueEdges) {
    const Sampled<CXTTest> t(4, 5, 0, 0);
    EXPECT_EQ(t.ComputePValue(0.0), 1.0);
    EXPECT_EQ(t.ComputePValue(std::numeric_limits<double>::infinity()), 0.0);
    // A gene without variation has an undefined statistic; so is its p-value.
    const double undefined = t.ComputeStatistic(Gene({2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(std::isnan(undefined));
    EXPECT_TRUE(std::isnan(t.ComputePValue(undefined)));
    // The Welch test has no p-value of its own.
    EXPECT_EQ(Sampled<CXWelch>(4, 5, 0, 0).ComputePValue(2.5), 0.1);
}

TEST(TTestTest, WelchNeedsTwoSlidesPerGroup) {
    const struct { int nA, nB; } tooSmall[] = {{1, 3}, {3, 1}, {1, 1}};
    for (const auto& c : tooSmall) {
        const Sampled<CXWelch> w(c.nA, c.nB, 0, 0);
        try {
            w.ComputeStatistic(Gene(std::vector<double>(c.nA + c.nB, 1.0)));
            ADD_FAILURE() << c.nA << ", " << c.nB;
        } catch (const CXException& e) {
            EXPECT_STREQ(e.GetMessage(), "Welch test::sample sizes are less than or equal to 1.");
        }
    }
    // Cross-validation can shrink a group below two slides.
    Sampled<CXWelch> w(2, 3, 1, 0);
    w.SetCrossValidation();
    EXPECT_THROW(w.ComputeStatistic(Gene({1, 2, 3, 4, 5})), CXException);
    w.SetNoCrossValidation();
    EXPECT_TRUE(std::isfinite(w.ComputeStatistic(Gene({1, 2, 3, 4, 6}))));
}
