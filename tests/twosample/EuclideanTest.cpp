// CXEuclidean in both its forms: the worked examples, a brute-force oracle over all ordered
// pairs, and the invariances under shifts and group swaps.
#include "GeneValues.h"
#include "SampledTest.h"
#include "XEuclidean.h"
#include "XRNG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Averages over every ordered pair, so when both arguments are the same group each value also
// meets itself. For {1, 2} against itself the distances are 0, 1, 1, 0 and the mean is 2/4 = 0.5.
// Neither group may be empty, as the divisor would be 0.
double MeanDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (double x : a)
        for (double y : b)
            sum += std::fabs(x - y);
    return sum / (static_cast<double>(a.size()) * static_cast<double>(b.size()));
}

// 2 E|X - Y| - E|X - X'| - E|Y - Y'| over all ordered pairs, self-pairs included, and the same
// divided by the two within-group terms.
struct Oracle {
    double plain, normalized;
};
// For x = {1, 2} and y = {3, 4} the cross distances 2, 3, 1, 2 average 2 and each within-group
// mean is 0.5, so plain is 4 - 1 = 3 and normalized is 3 / 1 = 3. If neither group has spread, the
// normalized form divides by 0.
Oracle Brute(const std::vector<double>& x, const std::vector<double>& y) {
    const double a = MeanDistance(x, x);
    const double b = MeanDistance(y, y);
    const double plain = 2 * MeanDistance(x, y) - a - b;
    return {plain, plain / (a + b)};
}

// The current groups of a test, read through its assignment.
void Groups(const Sampled<IXUTSTest>& t, int mA, int mB, const CXSVector& gene,
            std::vector<double>& x, std::vector<double>& y) {
    // The caller reuses the same two vectors for both tests, so values of the previous read must
    // go first.
    x.clear();
    y.clear();
    for (int i = 1; i <= mA; ++i)
        x.push_back(gene[t.X(i)]);
    for (int j = 1; j <= mB; ++j)
        y.push_back(gene[t.Y(j)]);
}

std::vector<double> RandomValues(int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(10 * Drand() - 3);
    return v;
}
} // namespace

TEST(EuclideanTest, WorkedExamples) {
    // One slide per group leaves no within-group distance: 2 * 3 - 0 - 0 = 6.
    EXPECT_EQ(Sampled<CXEuclidean>(1, 1, 0, 0).ComputeStatistic(Gene({0, 3})), 6.0);
    EXPECT_EQ(Sampled<CXEuclidean>(2, 2, 0, 0).ComputeStatistic(Gene({1, 2, 3, 4})), 3.0);
    EXPECT_EQ(Sampled<CXEuclidean>(2, 2, 0, 0, EuclideanForm::Normalized)
                  .ComputeStatistic(Gene({1, 2, 3, 4})),
              3.0);
    // Three of five slides can be chosen in 10 ways, so 0.1 is one split in ten; the form of the
    // statistic does not change that count.
    EXPECT_EQ(Sampled<CXEuclidean>(3, 2, 0, 0).ComputePValue(1.0), 0.1);
    EXPECT_EQ(Sampled<CXEuclidean>(3, 2, 0, 0, EuclideanForm::Normalized).ComputePValue(1.0), 0.1);
}

TEST(EuclideanTest, AgreesWithAllPairsInEveryMode) {
    // Each mode changes the group sizes, so the divisors must follow them.
    Srand(3, 1, 4, 1);
    const int nA = 7, nB = 5;
    Sampled<IXUTSTest> plain(std::make_unique<CXEuclidean>(nA, nB, 2, 1));
    Sampled<IXUTSTest> normalized(
        std::make_unique<CXEuclidean>(nA, nB, 2, 1, EuclideanForm::Normalized));
    Sampled<IXUTSTest>* const tests[] = {&plain, &normalized};
    // Expected group sizes after each mode switch. Slides 1 to 7 are group A and 8 to 12 group B,
    // so deleting slide 2 gives 6 + 5. Deleting slide 10 next gives 7 + 4, not 6 + 4: a deletion
    // replaces the one before it.
    const struct {
        int mode, mA, mB;
    } modes[] = {{0, 7, 5}, {1, 5, 4}, {2, 6, 5}, {3, 7, 4}, {4, 7, 5}};
    for (const auto& m : modes) {
        for (Sampled<IXUTSTest>* t : tests) {
            switch (m.mode) {
            case 0:
                t->SetNoCrossValidation();
                break;
            case 1:
                t->SetCrossValidation();
                break;
            case 2:
                t->DeleteSlide(2);
                break;
            case 3:
                t->DeleteSlide(10);
                break;
            default:
                t->SetNoJNCV();
            }
        }
        for (int g = 0; g < 4; ++g) {
            const CXSVector gene = Gene(RandomValues(nA + nB));
            std::vector<double> x, y;
            // Each test holds its own assignment, so the groups are read again for the normalized
            // one below. The first gene of a mode sees the assignment the switch left, the other
            // three see null samples.
            Groups(plain, m.mA, m.mB, gene, x, y);
            EXPECT_NEAR(plain.ComputeStatistic(gene), Brute(x, y).plain, 1e-12) << m.mode;
            EXPECT_GE(Brute(x, y).plain, 0.0);
            Groups(normalized, m.mA, m.mB, gene, x, y);
            EXPECT_NEAR(normalized.ComputeStatistic(gene), Brute(x, y).normalized, 1e-12) << m.mode;
            // Null samples change the slides but not the sizes.
            plain.CreateNullSample();
            normalized.CreateNullSample();
        }
    }
}

TEST(EuclideanTest, StatisticsIgnoreShiftsAndGroupOrder) {
    Srand(27, 18, 28, 18);
    const struct {
        int nA, nB;
        double shift;
    } cases[] = {{1, 1, 5.0}, {2, 3, -100.0}, {4, 4, 0.375}, {6, 3, 1e3}, {3, 8, -2.5}};
    for (const auto& c : cases) {
        const std::vector<double> values = RandomValues(c.nA + c.nB);
        std::vector<double> shifted = values;
        for (double& v : shifted)
            v += c.shift;
        // Group B's values go first, to match the test built with the sizes exchanged.
        std::vector<double> swapped(values.begin() + c.nA, values.end());
        swapped.insert(swapped.end(), values.begin(), values.begin() + c.nA);
        const Sampled<CXEuclidean> plain(c.nA, c.nB, 0, 0), plainSwapped(c.nB, c.nA, 0, 0);
        const double e = plain.ComputeStatistic(Gene(values));
        // Adding the shift rounds each value at the shift's magnitude, so the tolerance grows with
        // it: about 1e-7 for a shift of 1e3.
        EXPECT_NEAR(plain.ComputeStatistic(Gene(shifted)), e, 1e-10 * (1 + std::fabs(c.shift)));
        EXPECT_NEAR(plainSwapped.ComputeStatistic(Gene(swapped)), e, 1e-12);
        if (c.nA + c.nB < 3) continue; // both within-group terms are 0
        const Sampled<CXEuclidean> norm(c.nA, c.nB, 0, 0, EuclideanForm::Normalized),
            normSwapped(c.nB, c.nA, 0, 0, EuclideanForm::Normalized);
        const double n = norm.ComputeStatistic(Gene(values));
        EXPECT_NEAR(norm.ComputeStatistic(Gene(shifted)), n, 1e-9 * (1 + std::fabs(c.shift)));
        EXPECT_NEAR(normSwapped.ComputeStatistic(Gene(swapped)), n, 1e-12);
    }
}

TEST(EuclideanTest, NormalizedWithoutSpreadWithinGroupsIsUndefined) {
    const Sampled<CXEuclidean> norm(2, 3, 0, 0, EuclideanForm::Normalized);
    // Here the plain statistic is 2 * 3 = 6 over within-group terms of 0, which is infinite; with
    // all values equal it is 0 / 0, a NaN.
    EXPECT_TRUE(std::isinf(norm.ComputeStatistic(Gene({1, 1, 4, 4, 4}))));
    EXPECT_TRUE(std::isnan(norm.ComputeStatistic(Gene({2, 2, 2, 2, 2}))));
}
