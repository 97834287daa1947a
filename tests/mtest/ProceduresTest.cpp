// The multiple testing procedures against cases worked by hand and against complete enumeration.
#include "../twosample/SampledTest.h"
#include "MatrixData.h"
#include "XBonferroniProc.h"
#include "XCramer_vonMises.h"
#include "XKolmogorovSmirnov.h"
#include "XLpTest.h"
#include "XMicroArray.h"
#include "XPairedT.h"
#include "XRNG.h"
#include "XTSMTest.h"
#include "XTTest.h"
#include "XUTSTest.h"
#include "XWestfallYoungProc.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
// A test whose statistics are scripted in the data: slide 1 holds a gene's observed statistic and
// slide b + 1 its statistic under null sample b.
// Group A is one slide, and null sample b puts slide b + 1 there.
class ScriptedStatistic final : public IXUTSTest {
  public:
    explicit ScriptedStatistic(int slides) : IXUTSTest(1, slides - 1, 0, 0) {}
    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const override {
        return values[a.X(1)];
    }
};

class ScriptedSampler final : public CXSampler {
  public:
    explicit ScriptedSampler(const IXUTSTest& test) : CXSampler(test) {}
    void NextNullSample(CXRNG&) override { SetDrawn(0, ++drawn + 1); }

  private:
    int drawn = 0;
};

struct ScriptedTest {
    explicit ScriptedTest(int slides)
        : test(std::make_unique<ScriptedStatistic>(slides)), sampler(*test) {}
    std::unique_ptr<ScriptedStatistic> test;
    ScriptedSampler sampler;
};

// Connects a procedure to a test and the sampler that draws for it, from the default stream.
template <typename T> void Connect(CXTSMTest& proc, T& t) {
    proc.SetTest(*t.test, t.sampler, DefaultRNG());
}

// Connects a procedure to its data and test and computes the statistics and adjusted p-values.
template <typename T>
void AdjustAll(CXTSMTest& proc, CXMicroArray& data, T& test, int nullSamples) {
    proc.SetData(&data);
    Connect(proc, test);
    proc.SetNullSamples(nullSamples);
    proc.ComputeStatistics();
    proc.ComputeAdjPVals();
}

std::vector<double> AdjustedByPosition(const CXTSMTest& proc) {
    std::vector<double> out;
    for (int i = 1; i <= proc.GetHypotheses(); ++i)
        out.push_back(proc.GetAdjPValAt(i));
    return out;
}

std::vector<double> RawByPosition(const CXTSMTest& proc) {
    std::vector<double> out;
    for (int i = 1; i <= proc.GetHypotheses(); ++i)
        out.push_back(proc.GetRawPValAt(i));
    return out;
}
} // namespace

// Four genes, observed statistics 5, 4, 3, 1 (ranked in that order), and four null samples.
// Step-down maxima from the bottom, per null sample (genes ranked 4, 3, 2, 1):
//   b=1: null 1, 2, 0.5, 3 (for ranks 1..4) -> maxima from the bottom: rank4 3, rank3 3, rank2 3,
//        rank1 3 -> exceedances at rank 4 (3>=1), rank 3 (3>=3).
//   b=2: null 6, 0, 0, 0 -> maxima 0, 0, 0, 6 -> rank 4 (0>=1 no), rank 1 (6>=5).
//   b=3: null 0, 4, 0, 0 -> maxima 0, 0, 4, 4 -> rank 2 (4>=4).
//   b=4: null 0, 0, 0, 2 -> maxima 2, 2, 2, 2 -> rank 4 (2>=1).
// Counts by rank: 1, 1, 1, 2 -> count/B 0.25, 0.25, 0.25, 0.5; running maximum the same.
// Marginal (raw) p-values, each gene against its own null statistics only: rank 1 (5) reached
// by 6; rank 2 (4) by 4; rank 3 (3) never; rank 4 (1) by 3 and 2 -> 0.25, 0.25, 0, 0.5.
TEST(WestfallYoungTest, WorkedSmallCase) {
    // Genes in data order: observed 3, 5, 1, 4 -> ranks: gene 2, gene 4, gene 1, gene 3.
    const Matrix rows = {
        {3, 0.5, 0, 0, 0}, // rank 3
        {5, 1, 6, 0, 0},   // rank 1
        {1, 3, 0, 0, 2},   // rank 4
        {4, 2, 0, 4, 0},   // rank 2
    };
    CXMicroArray data = MakeData(rows, 1);
    ScriptedTest test(5);
    CXWestfallYoungProc proc(4);
    proc.SetData(&data);
    Connect(proc, test);
    proc.SetNullSamples(4);
    proc.ComputeStatistics();
    const int genes[] = {2, 4, 1, 3};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(proc.IndexAt(i), genes[i - 1]);
    proc.ComputeAdjPVals();
    const int counts[] = {1, 1, 1, 2};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(proc.GetCountAt(i), counts[i - 1]) << i;
    EXPECT_EQ(AdjustedByPosition(proc), (std::vector<double>{0.25, 0.25, 0.25, 0.5}));
    EXPECT_EQ(RawByPosition(proc), (std::vector<double>{0.25, 0.25, 0, 0.5}));
}

namespace {
// The pooled t-test of 3 + 3 slides under a fixed cycle of null assignments (group A first).
class FixedNullSampler final : public CXSampler {
  public:
    FixedNullSampler() : CXSampler(3, 3, 0, 0) {}
    void NextNullSample(CXRNG&) override {
        const int* slides = kSamples[drawn++ % 4];
        for (int i = 0; i < 6; ++i)
            SetDrawn(i, slides[i]);
    }

  private:
    // A reordering of the observed groups gives the observed statistics exactly (integer data).
    static constexpr int kSamples[4][6] = {
        {1, 2, 4, 3, 5, 6}, {1, 2, 3, 4, 5, 6}, {3, 1, 2, 6, 4, 5}, {2, 4, 6, 1, 3, 5}};
    int drawn = 0;
};

// The interface's own pooled t, one null sample at a time.
struct FixedNullTTest {
    std::unique_ptr<IXUTSTest> test = std::make_unique<IXUTSTest>(3, 3, 0, 0);
    FixedNullSampler sampler;
};
} // namespace

// Three genes of 3 + 3 slides under the t-test; statistics worked by hand per assignment:
//   gene                observed   {1,2,4}  {1,2,3}  {3,1,2}  {2,4,6}
//   strong 1 2 3 7 8 9    7.348      1.270    7.348    7.348    0.679
//   medium 1 3 5 4 6 8    1.837      2.940    1.837    1.837    0.463
//   weak   2 4 6 3 5 7    0.612      3.674    0.612    0.612    0.196
// Step-down maxima from the weak gene up: {1,2,4} gives 3.674 throughout (reaches medium and
// weak), the two observed orders reach every gene, {2,4,6} none. Counts 2, 3, 3 of 4.
// Bonferroni: each gene against its own four draws, counts 2, 3, 3 times 3 / 4. The raw p-values
// are the same for both: each gene alone is reached 2, 3 and 3 times of 4.
TEST(ProceduresTest, WorkedTTestCaseWithFixedNullSamples) {
    const Matrix rows = {{2, 4, 6, 3, 5, 7}, {1, 2, 3, 7, 8, 9}, {1, 3, 5, 4, 6, 8}};
    const std::vector<double> expected[] = {{0.5, 0.75, 0.75}, {1.5, 2.25, 2.25}};
    for (int bonferroni = 0; bonferroni <= 1; ++bonferroni) {
        CXMicroArray data = MakeData(rows, 3);
        FixedNullTTest test;
        CXWestfallYoungProc westfallYoung(3);
        CXBonferroniProc resampled(3, 1);
        CXTSMTest& proc = bonferroni ? static_cast<CXTSMTest&>(resampled) : westfallYoung;
        proc.SetData(&data);
        Connect(proc, test);
        proc.SetNullSamples(4);
        proc.ComputeStatistics();
        const int genes[] = {2, 3, 1};
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(proc.IndexAt(i), genes[i - 1]);
        EXPECT_NEAR(proc.GetStatisticAt(1), 6 / std::sqrt(2.0 / 3), 1e-12);
        proc.ComputeAdjPVals();
        const int counts[] = {2, 3, 3};
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(proc.GetCountAt(i), counts[i - 1]) << bonferroni << " " << i;
        EXPECT_EQ(AdjustedByPosition(proc), expected[bonferroni]) << bonferroni;
        EXPECT_EQ(RawByPosition(proc), (std::vector<double>{0.5, 0.75, 0.75})) << bonferroni;
    }
}

// Running maximum from the top: a lower-ranked gene never shows a smaller adjusted p-value.
TEST(WestfallYoungTest, AdjustedPValuesNeverDecreaseDownTheRanking) {
    const Matrix rows = {
        {9, 0, 0, 0, 0, 9.5}, // rank 1: reached once, in null sample 5
        {2, 0, 0, 0, 0, 0},   // rank 3
        {8, 0, 0, 0, 0, 0},   // rank 2
        {1, 0, 0, 0, 0, 0},   // rank 4
    };
    CXMicroArray data = MakeData(rows, 1);
    ScriptedTest test(6);
    CXWestfallYoungProc proc(4);
    AdjustAll(proc, data, test, 5);
    // Only rank 1 is exceeded (the maximum is built from the bottom up, so 9.5 at rank 1 never
    // reaches the genes below it); the running maximum then carries 0.2 to every rank.
    EXPECT_EQ(proc.GetCountAt(1), 1);
    EXPECT_EQ(proc.GetCountAt(4), 0);
    EXPECT_EQ(AdjustedByPosition(proc), (std::vector<double>{0.2, 0.2, 0.2, 0.2}));
}

TEST(WestfallYoungTest, ZeroNullStatisticsGiveZeroAndZeroObservedIsAlwaysReached) {
    const Matrix rows = {{3, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}};
    CXMicroArray data = MakeData(rows, 1);
    ScriptedTest test(4);
    CXWestfallYoungProc proc(3);
    AdjustAll(proc, data, test, 3);
    EXPECT_EQ(AdjustedByPosition(proc), (std::vector<double>{0, 0, 1}));
}

// Complete enumeration of the 70 assignments of 4 + 4 slides, written independently of the
// procedure: the exact step-down maxT adjusted p-values with near-ties counted and not counted.
namespace {
// Group a minus group b.
double SignedT(const std::vector<double>& v, const std::vector<int>& a, const std::vector<int>& b) {
    double sx = 0, qx = 0, sy = 0, qy = 0;
    for (int s : a)
        sx += v[s], qx += v[s] * v[s];
    for (int s : b)
        sy += v[s], qy += v[s] * v[s];
    const double na = a.size(), nb = b.size();
    const double var = ((qx - sx * sx / na) + (qy - sy * sy / nb)) / (na + nb - 2);
    return (sx / na - sy / nb) / std::sqrt(var * (1 / na + 1 / nb));
}

double PooledT(const std::vector<double>& v, const std::vector<int>& a, const std::vector<int>& b) {
    return std::fabs(SignedT(v, a, b));
}

std::vector<double> EnumeratedMaxT(const Matrix& rows, const std::vector<int>& order,
                                   double slack) {
    const int m = static_cast<int>(rows.size());
    std::vector<double> observed(m);
    const std::vector<int> a0 = {0, 1, 2, 3}, b0 = {4, 5, 6, 7};
    for (int g = 0; g < m; ++g)
        observed[g] = PooledT(rows[g], a0, b0);
    std::vector<int> counts(m, 0);
    int total = 0;
    for (int mask = 0; mask < 256; ++mask) {
        if (__builtin_popcount(mask) != 4) continue;
        std::vector<int> a, b;
        for (int s = 0; s < 8; ++s)
            (mask >> s & 1 ? a : b).push_back(s);
        ++total;
        double q = 0;
        for (int r = m - 1; r >= 0; --r) {
            const int g = order[r];
            q = std::max(q, PooledT(rows[g], a, b));
            if (q >= observed[g] * (1 + slack)) ++counts[r];
        }
    }
    std::vector<double> adjusted(m);
    double run = 0;
    for (int r = 0; r < m; ++r)
        adjusted[r] = run = std::max(run, counts[r] / double(total));
    return adjusted;
}
} // namespace

TEST(WestfallYoungTest, AgreesWithCompleteEnumerationWithinMonteCarloError) {
    const Matrix rows = {
        {1.2, 2.3, 1.9, 2.8, 4.1, 3.7, 5.0, 4.4}, {0.3, 1.1, 0.7, 0.2, 0.9, 1.4, 0.5, 1.0},
        {2.0, 2.2, 1.7, 2.5, 2.9, 3.1, 2.4, 3.3}, {5.5, 4.1, 6.2, 5.0, 4.8, 5.9, 5.1, 4.3},
        {0.1, 0.4, 0.2, 0.3, 0.8, 0.9, 0.7, 1.6}, {3.3, 2.9, 3.8, 3.1, 3.0, 3.6, 3.4, 2.7},
    };
    CXMicroArray data = MakeData(rows, 4);
    Sampled<CXTTest> test(4, 4, 0, 0);
    const int B = 40000;
    CXWestfallYoungProc proc(6);
    proc.SetData(&data);
    Connect(proc, test);
    proc.SetNullSamples(B);
    Srand(21, 43, 65, 87);
    test.SetNoCrossValidation();
    proc.ComputeStatistics();
    std::vector<int> order;
    for (int i = 1; i <= 6; ++i)
        order.push_back(proc.IndexAt(i) - 1);
    proc.ComputeAdjPVals();
    // Ties in exact arithmetic (reorderings within a group, the mirror assignment) may land either
    // side of the observed value by rounding: bracket by counting them and not counting them.
    const std::vector<double> high = EnumeratedMaxT(rows, order, -1e-12);
    const std::vector<double> low = EnumeratedMaxT(rows, order, 1e-12);
    for (int i = 1; i <= 6; ++i) {
        const double p = proc.GetAdjPValAt(i);
        const double sigma = std::sqrt(std::max(high[i - 1] * (1 - high[i - 1]), 1e-4) / B);
        EXPECT_GE(p, low[i - 1] - 5 * sigma) << i;
        EXPECT_LE(p, high[i - 1] + 5 * sigma) << i;
    }
}

// The generator's state moves on with every draw, so two runs from the same state are made in two
// child processes forked from this one.
TEST(WestfallYoungTest, SameSeedsGiveTheSameCounts) {
    const Matrix rows = {{1, 2, 3, 4, 5, 7}, {2, 1, 2, 3, 2, 3}, {5, 4, 6, 5, 8, 6}};
    auto run = [&](bool bootstrap) {
        CXMicroArray data = MakeData(rows, 3);
        Sampled<CXTTest> test(3, 3, 0, 0);
        if (bootstrap) test.SetReplacement();
        CXWestfallYoungProc proc(3);
        proc.SetData(&data);
        Connect(proc, test);
        proc.SetNullSamples(500);
        Srand(5, 6, 7, 8);
        proc.ComputeStatistics();
        proc.ComputeAdjPVals();
        std::string counts;
        for (int i = 1; i <= 3; ++i)
            counts += std::to_string(proc.GetCountAt(i)) + " ";
        return counts;
    };
    auto inChild = [&](bool bootstrap) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string out = run(bootstrap);
            (void)!write(fds[1], out.data(), out.size());
            _exit(0);
        }
        close(fds[1]);
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    };
    for (bool bootstrap : {false, true}) {
        const std::string first = inChild(bootstrap);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(inChild(bootstrap), first);
    }
}

TEST(TSMTestTest, OrderingTiesNaNAndSingleGene) {
    // Statistics 1e-31 apart compare equal; NaN goes last in decreasing order.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Matrix rows = {{2, 0}, {nan, 0}, {5, 0}, {2 + 1e-31, 0}, {-1, 0}};
    CXMicroArray data = MakeData(rows, 1);
    ScriptedTest test(2);
    CXTSMTest proc(5);
    proc.SetData(&data);
    Connect(proc, test);
    proc.ComputeStatistics();
    EXPECT_EQ(proc.IndexAt(1), 3);
    EXPECT_EQ(proc.Compare(2, 3), 0);
    EXPECT_EQ(proc.IndexAt(4), 5);
    EXPECT_EQ(proc.IndexAt(5), 2);

    CXMicroArray one = MakeData({{4, 1}}, 1);
    CXTSMTest single(1);
    single.SetData(&one);
    Connect(single, test);
    single.ComputeStatistics();
    EXPECT_EQ(single.IndexAt(1), 1);
    EXPECT_EQ(single.GetStatisticAt(1), 4);
}

TEST(TSMTestTest, PlainBaseDoesNotAdjust) {
    CXMicroArray data = MakeData({{1, 0}, {2, 0}}, 1);
    ScriptedTest test(2);
    CXTSMTest proc(2);
    proc.SetData(&data);
    Connect(proc, test);
    proc.ComputeStatistics();
    proc.GetAdjPValAt(1) = 0.5;
    testing::internal::CaptureStdout();
    proc.ComputeAdjPVals();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No it is not right to call me!\n");
    EXPECT_EQ(proc.GetAdjPValAt(1), 0.5);
}

TEST(BonferroniTest, ExactModeMultipliesThePValueByTheNumberOfGenes) {
    // Gene 2 has identical groups: statistic 0, p-value 1, adjusted m.
    const Matrix rows = {{1, 2, 3, 7, 8, 9.5}, {1, 2, 3, 1, 2, 3}, {4, 2, 5, 3, 6, 4}};
    CXMicroArray data = MakeData(rows, 3);
    Sampled<CXTTest> test(3, 3, 0, 0);
    CXBonferroniProc proc(3, 0);
    proc.SetData(&data);
    Connect(proc, test);
    proc.ComputeStatistics();
    proc.ComputeAdjPVals();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_DOUBLE_EQ(proc.GetAdjPValAt(i), 3 * test.ComputePValue(proc.GetStatisticAt(i)));
        EXPECT_EQ(proc.GetRawPValAt(i), test.ComputePValue(proc.GetStatisticAt(i)));
        EXPECT_EQ(proc.GetCountAt(i), 0);
    }
    EXPECT_EQ(proc.IndexAt(3), 2);
    EXPECT_DOUBLE_EQ(proc.GetAdjPValAt(3), 3.0);
}

TEST(BonferroniTest, ResamplingCountsPerGeneInPositionOrder) {
    // Scripted null samples are consumed in turn: position 1 (gene 2) sees samples 1-2, position 2
    // (gene 1) samples 3-4. Gene 2 (observed 5): 6 and 1 -> count 1. Gene 1 (observed 3): 3 and
    // 4 -> count 2.
    const Matrix rows = {{3, 9, 9, 3, 4}, {5, 6, 1, 0, 0}};
    CXMicroArray data = MakeData(rows, 1);
    ScriptedTest test(5);
    CXBonferroniProc proc(2, 1);
    AdjustAll(proc, data, test, 2);
    EXPECT_EQ(proc.GetCountAt(1), 1);
    EXPECT_EQ(proc.GetCountAt(2), 2);
    EXPECT_EQ(AdjustedByPosition(proc), (std::vector<double>{1.0, 2.0}));
}

// Without null samples nothing estimates a p-value, and a gene whose observed statistic is
// undefined (a constant gene under the t-test) has none either: both must stay undefined, never
// read as a count of 0, which would reject at every level.
TEST(ResampledPValuesTest, UndefinedWithoutNullSamplesOrObservedStatistic) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rank 1: gene 1 (2), never reached; rank 2: gene 2, undefined, null statistics all 0.
    const Matrix rows = {{2, 0, 0, 0, 0}, {nan, 0, 0, 0, 0}};
    const struct {
        int nullSamples;
        bool bonferroni;
        double first; // adjusted p-value of rank 1; rank 2 is always undefined
    } cases[] = {
        {2, false, 0.0}, {2, true, 0.0},   {0, false, nan},
        {0, true, nan},  {-1, false, nan}, {-1, true, nan},
    };
    for (const auto& c : cases) {
        CXMicroArray data = MakeData(rows, 1);
        ScriptedTest test(5);
        CXWestfallYoungProc westfallYoung(2);
        CXBonferroniProc bonferroni(2, 1);
        CXTSMTest& proc = c.bonferroni ? static_cast<CXTSMTest&>(bonferroni) : westfallYoung;
        AdjustAll(proc, data, test, c.nullSamples);
        ASSERT_EQ(proc.IndexAt(2), 2);
        // The gene's raw p-value is undefined exactly where its adjusted one is.
        for (const double p : {proc.GetAdjPValAt(1), proc.GetRawPValAt(1)}) {
            if (std::isnan(c.first))
                EXPECT_TRUE(std::isnan(p)) << c.nullSamples << c.bonferroni;
            else
                EXPECT_EQ(p, c.first) << c.nullSamples << c.bonferroni;
        }
        EXPECT_TRUE(std::isnan(proc.GetAdjPValAt(2))) << c.nullSamples << c.bonferroni;
        EXPECT_TRUE(std::isnan(proc.GetRawPValAt(2))) << c.nullSamples << c.bonferroni;
        EXPECT_EQ(proc.GetCountAt(1), 0);
        EXPECT_EQ(proc.GetCountAt(2), 0);
    }
}

namespace {
// A test that needs sorted values, as the rank tests do: its statistic is the smallest value,
// read as the first sorted position, and it notes every gene it is handed unsorted.
class SortingTest final : public IXUTSTest {
  public:
    explicit SortingTest(int slides) : IXUTSTest(1, slides - 1, 0, 0) { sortData = 1; }
    double ComputeStatistic(const CXSVector& values, const CXAssignment&) const override {
        for (int p = 1; p < values.GetLast(); ++p)
            if (values[p] > values[p + 1]) ++unsorted;
        return values[1];
    }
    mutable int unsorted = 0;
};

bool AllInNaturalOrder(const CXMicroArray& data, int genes, int slides) {
    for (int g = 1; g <= genes; ++g)
        for (int p = 1; p <= slides; ++p)
            if (data.GetArraysAt(g).IndexAt(p) != p) return false;
    return true;
}
} // namespace

TEST(SortedDataTest, ValuesSortedDuringEachPassAndRestoredAfter) {
    // Smallest values 1 and 0 (the first slides hold 5 and 2).
    const Matrix rows = {{5, 1, 3}, {2, 4, 0}};
    for (int procedure = 0; procedure < 3; ++procedure) {
        CXMicroArray data = MakeData(rows, 1);
        Sampled<SortingTest> test(std::make_unique<SortingTest>(3));
        CXWestfallYoungProc westfallYoung(2);
        CXBonferroniProc resampled(2, 1);
        CXBonferroniProc exact(2, 0);
        CXTSMTest* const procs[] = {&westfallYoung, &resampled, &exact};
        CXTSMTest& proc = *procs[procedure];
        proc.SetData(&data);
        Connect(proc, test);
        proc.SetNullSamples(3);
        Srand(1, 2, 3, 4);
        proc.ComputeStatistics();
        EXPECT_EQ(proc.GetStatisticAt(1), 1.0);
        EXPECT_EQ(proc.GetStatisticAt(2), 0.0);
        EXPECT_TRUE(AllInNaturalOrder(data, 2, 3)) << procedure;
        proc.ComputeAdjPVals();
        EXPECT_EQ(test.test->unsorted, 0) << procedure;
        EXPECT_TRUE(AllInNaturalOrder(data, 2, 3)) << procedure;
    }
}

namespace {
// Every split of the slides into groups of nA and the rest, as lists of slide positions.
std::vector<std::pair<std::vector<int>, std::vector<int>>> AllSplits(int n, int nA) {
    std::vector<std::pair<std::vector<int>, std::vector<int>>> splits;
    for (int mask = 0; mask < 1 << n; ++mask) {
        if (__builtin_popcount(mask) != nA) continue;
        std::vector<int> a, b;
        for (int s = 0; s < n; ++s)
            (mask >> s & 1 ? a : b).push_back(s);
        splits.emplace_back(a, b);
    }
    return splits;
}

// The raw p-values of a complete enumeration are the shares of its assignments that reach each
// gene (ranked position r at r); the adjusted ones Bonferroni's m times them, or the running
// maximum of the step-down shares.
void ExpectEnumeratedPValues(const CXTSMTest& proc, const std::vector<int>& raw,
                             const std::vector<int>& stepDown, int total, bool bonferroni) {
    const int m = static_cast<int>(raw.size());
    double running = 0;
    for (int r = 0; r < m; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(proc.GetRawPValAt(r + 1), static_cast<double>(raw[r]) / total);
        const double expected = bonferroni
                                    ? static_cast<double>(m) / total * raw[r]
                                    : (running = std::max(running, double(stepDown[r]) / total));
        EXPECT_EQ(proc.GetAdjPValAt(r + 1), expected);
    }
}

bool Reaches(double t, double observed) {
    if (std::isinf(observed)) return t >= observed;
    return t >= observed - 1e-10 * std::max(1.0, std::fabs(observed));
}
} // namespace

// With complete enumeration the counts are those of every split once, the observed one included:
// raw (each gene alone) and step-down maxT, for a 4 + 4 and a 5 + 3 design and each side, worked
// out here by listing the splits independently of the test's own order of them. One-sided, genes
// whose observed statistic is 0 or below are reached by fewer null samples than all.
TEST(CompleteEnumerationTest, CountsEqualEveryDistinctSplitOnce) {
    const Matrix rows = {
        {1.2, 2.3, 1.9, 2.8, 4.1, 3.7, 5.0, 4.4},
        {0.3, 1.1, 0.7, 0.2, 0.9, 1.4, 0.5, 1.0},
        {2.0, 2.2, 1.7, 2.5, 2.9, 3.1, 2.4, 3.3},
        {5.5, 4.1, 6.2, 5.0, 4.8, 5.9, 5.1, 4.3},
        {0.1, 0.4, 0.2, 0.3, 0.8, 0.9, 0.7, 1.6},
        {3.3, 2.9, 3.8, 3.1, 3.0, 3.6, 3.4, 2.7},
        {1, 2, 3, 4, 1, 2, 3, 4}, // a split and its mirror image tie exactly
        {1, 1, 1, 1, 2, 2, 2, 2}, // groups without spread: an infinite statistic for 4 + 4
    };
    for (const auto& [nA, side] : {std::pair{4, ESide::TwoSided},
                                   {5, ESide::TwoSided},
                                   {4, ESide::Upper},
                                   {5, ESide::Lower}}) {
        SCOPED_TRACE(testing::Message() << nA << " " << SideWord(side));
        const int m = static_cast<int>(rows.size());
        const auto splits = AllSplits(8, nA);
        const int total = static_cast<int>(splits.size());
        ASSERT_EQ(CXSampler::CountSplits(nA, 8 - nA, 1000), total);
        const auto statistic = [side = side](const std::vector<double>& v,
                                             const std::vector<int>& a, const std::vector<int>& b) {
            return Oriented(SignedT(v, a, b), side);
        };
        std::vector<double> observed(m);
        for (int g = 0; g < m; ++g)
            observed[g] = statistic(rows[g], splits[0].first, splits[0].second);

        for (int bonferroni = 0; bonferroni <= 1; ++bonferroni) {
            CXMicroArray data = MakeData(rows, nA);
            Sampled<CXTTest> test(nA, 8 - nA, 0, 0, side);
            test.SetCompleteEnumeration(true);
            CXWestfallYoungProc westfallYoung(m);
            CXBonferroniProc resampled(m, 1);
            CXTSMTest& proc = bonferroni ? static_cast<CXTSMTest&>(resampled) : westfallYoung;
            AdjustAll(proc, data, test, total);

            std::vector<int> raw(m, 0), stepDown(m, 0);
            for (const auto& split : splits) {
                double q = -std::numeric_limits<double>::infinity();
                for (int r = m - 1; r >= 0; --r) {
                    const int g = proc.IndexAt(r + 1) - 1;
                    const double t = statistic(rows[g], split.first, split.second);
                    q = std::max(q, t);
                    if (Reaches(t, observed[g])) ++raw[r];
                    if (Reaches(q, observed[g])) ++stepDown[r];
                }
            }
            ExpectEnumeratedPValues(proc, raw, stepDown, total, bonferroni != 0);
        }
    }
}

// A paired design's complete enumeration counts every one of the 2^4 flips of its pairs once,
// the observed assignment included: raw and step-down maxT counts against a loop over all flips
// written here, on each side. Flipping every pair mirrors the statistic, which ties exactly.
TEST(CompleteEnumerationTest, PairedCountsEqualEveryFlipOnce) {
    const Matrix rows = {
        {1.2, 2.3, 1.9, 2.8, 2.1, 2.2, 3.0, 3.9},
        {0.3, 1.1, 0.7, 0.2, 0.9, 1.4, 0.5, 1.0},
        {5.5, 4.1, 6.2, 5.0, 4.8, 5.9, 5.1, 4.3},
        {0.1, 0.4, 0.2, 0.3, 0.8, 0.9, 0.7, 1.6},
        {3.3, 2.9, 3.8, 3.1, 3.0, 3.6, 3.4, 2.7},
        {1.0, 2.0, 3.0, 4.0, 0.5, 1.5, 2.5, 3.5}, // equal differences: an infinite statistic
    };
    const int pairs = 4;
    const int total = 1 << pairs;
    // The paired t of the rows' differences, pair i's sign changed by bit i - 1 of mask.
    const auto pairedT = [pairs](const std::vector<double>& v, int mask, ESide side) {
        std::vector<double> d;
        for (int i = 0; i < pairs; ++i)
            d.push_back((mask >> i & 1 ? -1 : 1) * (v[i] - v[pairs + i]));
        double mean = 0;
        for (double x : d)
            mean += x / pairs;
        double var = 0;
        for (double x : d)
            var += (x - mean) * (x - mean) / (pairs - 1);
        return Oriented(mean / std::sqrt(var / pairs), side);
    };
    for (const ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower}) {
        SCOPED_TRACE(SideWord(side));
        const int m = static_cast<int>(rows.size());
        for (int bonferroni = 0; bonferroni <= 1; ++bonferroni) {
            CXMicroArray data = MakeData(rows, pairs);
            Sampled<CXPairedT> test(pairs, pairs, 0, 0, side);
            test.sampler.SetDesign(EDesign::Paired);
            test.SetCompleteEnumeration(true);
            CXWestfallYoungProc westfallYoung(m);
            CXBonferroniProc resampled(m, 1);
            CXTSMTest& proc = bonferroni ? static_cast<CXTSMTest&>(resampled) : westfallYoung;
            AdjustAll(proc, data, test, total);

            std::vector<int> raw(m, 0), stepDown(m, 0);
            for (int mask = 0; mask < total; ++mask) {
                double q = -std::numeric_limits<double>::infinity();
                for (int r = m - 1; r >= 0; --r) {
                    const int g = proc.IndexAt(r + 1) - 1;
                    const double observed = pairedT(rows[g], 0, side);
                    const double t = pairedT(rows[g], mask, side);
                    q = std::max(q, t);
                    if (Reaches(t, observed)) ++raw[r];
                    if (Reaches(q, observed)) ++stepDown[r];
                }
            }
            ExpectEnumeratedPValues(proc, raw, stepDown, total, bonferroni != 0);
        }
    }
}

// For a rank test the share of all splits that reach a gene's statistic is its exact permutation
// p-value, which the test's lattice distribution gives independently.
TEST(CompleteEnumerationTest, RankTestSharesAreTheExactPValues) {
    const Matrix rows = {
        {1.2, 2.3, 1.9, 2.8, 4.1, 3.7, 5.0, 4.4, 0.5},
        {0.3, 1.1, 0.7, 0.2, 0.9, 1.4, 0.5, 1.0, 2.2},
        {2.0, 2.2, 1.7, 2.5, 2.9, 3.1, 2.4, 3.3, 1.1},
        {5.5, 4.1, 6.2, 5.0, 4.8, 5.9, 5.1, 4.3, 7.7},
    };
    for (const int nA : {4, 6}) {
        SCOPED_TRACE(nA);
        CXMicroArray data = MakeData(rows, nA);
        Sampled<CXKolmogorovSmirnov> test(nA, 9 - nA, 0, 0);
        test.SetCompleteEnumeration(true);
        CXBonferroniProc proc(4, 1);
        AdjustAll(proc, data, test, static_cast<int>(CXSampler::CountSplits(nA, 9 - nA, 1000)));
        for (int i = 1; i <= 4; ++i)
            EXPECT_NEAR(proc.GetRawPValAt(i), test.ComputePValue(proc.GetStatisticAt(i)), 1e-12)
                << i;
    }
}

// A gene that is 0 on every array of a 20 + 20 design, beside genes with distinct values: its
// distance is 0 and its p-value 1 under the exact rank tests and Westfall and Young's maxT, so no
// level rejects it.
TEST(TiedGenes, ConstantGeneIsNeverRejected) {
    Matrix rows(6, std::vector<double>(40, 0.0));
    for (std::size_t g = 1; g < rows.size(); ++g)
        for (std::size_t s = 0; s < 40; ++s)
            rows[g][s] = static_cast<double>((s * 17 + g * 5) % 41) + (s < 20 ? 0.5 * g : 0.0);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<IXUTSTest>()> make;
        bool westfallYoung;
    } cases[] = {
        {"KS Bonferroni", [] { return std::make_unique<CXKolmogorovSmirnov>(20, 20, 0, 0); },
         false},
        {"CvM Bonferroni", [] { return std::make_unique<CXCramer_vonMises>(20, 20, 0, 0); }, false},
        {"KS Westfall and Young",
         [] { return std::make_unique<CXKolmogorovSmirnov>(20, 20, 0, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXMicroArray data = MakeData(rows, 20);
        Sampled<IXUTSTest> test(c.make());
        std::unique_ptr<CXTSMTest> proc;
        if (c.westfallYoung)
            proc = std::make_unique<CXWestfallYoungProc>(6);
        else
            proc = std::make_unique<CXBonferroniProc>(6, 0);
        Srand(1, 2, 3, 4);
        AdjustAll(*proc, data, test, 200);
        for (int i = 1; i <= 6; ++i) {
            if (proc->IndexAt(i) != 1) continue;
            EXPECT_EQ(proc->GetStatisticAt(i), 0.0);
            EXPECT_EQ(proc->GetRawPValAt(i), 1.0);
            EXPECT_GE(proc->GetAdjPValAt(i), 1.0);
        }
    }
}

// The exact distributions that the Cramer-von Mises and Lp tests keep for the group sizes last
// asked for are built at the first p-value: threads that ask at once, for two designs in turn,
// must each get the p-values one thread alone gets (and under ThreadSanitizer race on nothing).
TEST(RankTestPValues, FromManyThreadsAtColdStart) {
    constexpr int kThreads = 8;
    const CXAssignment full(6, 5);
    const CXAssignment leftOut(11, 4, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5});
    const CXAssignment* designs[] = {&full, &leftOut};
    const double statistics[] = {0.05, 0.2, 0.45, 0.8};
    const auto pValues = [&](const IXUTSTest& test, int thread) {
        std::vector<double> p;
        for (int round = 0; round < 6; ++round)
            for (double s : statistics)
                p.push_back(test.ComputePValue(s, *designs[(round + thread) % 2]));
        return p;
    };
    const CXCramer_vonMises cvmAlone(6, 5, 1, 1), cvm(6, 5, 1, 1);
    const CXLpTest lpAlone(6, 5, 1, 1, 3, 1), lp(6, 5, 1, 1, 3, 1);
    const IXUTSTest* shared[] = {&cvm, &lp};
    const IXUTSTest* alone[] = {&cvmAlone, &lpAlone};
    for (int k = 0; k < 2; ++k) {
        std::vector<std::vector<double>> got(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] { got[t] = pValues(*shared[k], t); });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(got[t], pValues(*alone[k], t)) << "test " << k << ", thread " << t;
    }
}
