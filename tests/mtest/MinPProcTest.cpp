// The minP step-down procedure against multtest's mt.minP with complete enumeration, and its
// random null samples against minP computed from every null statistic at once.
#include "MatrixData.h"
#include "XMicroArray.h"
#include "XMinPProc.h"
#include "XMomentTiles.h"
#include "XPairedT.h"
#include "XRNG.h"
#include "XSampler.h"
#include "XTTest.h"
#include "XWelch.h"
#include "XWestfallYoungProc.h"
#include "XWilcoxon.h"
#include "XWorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {
enum class Kind { Pooled, Welch, Wilcoxon, Paired };

// mt.minP(X, classlabel, test, side, B = 0) by gene, as tests/mtest/make_minp_cases.R prints it.
struct MinPCase {
    const char* set;
    Kind kind;
    ESide side;
    std::vector<double> raw;
    std::vector<double> adj;
};

// clang-format off
const MinPCase kCases[] = {
    {"4+4", Kind::Pooled, ESide::TwoSided, {0.80000000000000004, 0.80000000000000004, 0.028571428571428571, 1, 0.028571428571428571, 0.14285714285714285, 0.14285714285714285}, {0.91428571428571426, 0.91428571428571426, 0.11428571428571428, 1, 0.11428571428571428, 0.2857142857142857, 0.2857142857142857}},
    {"4+4", Kind::Pooled, ESide::Upper, {0.40000000000000002, 0.40000000000000002, 1, 0.81428571428571428, 0.014285714285714285, 0.94285714285714284, 0.94285714285714284}, {0.7857142857142857, 0.7857142857142857, 1, 1, 0.071428571428571425, 1, 1}},
    {"4+4", Kind::Pooled, ESide::Lower, {0.62857142857142856, 0.62857142857142856, 0.014285714285714285, 0.5, 1, 0.071428571428571425, 0.071428571428571425}, {0.9285714285714286, 0.9285714285714286, 0.071428571428571425, 0.9285714285714286, 1, 0.21428571428571427, 0.21428571428571427}},
    {"4+4", Kind::Welch, ESide::TwoSided, {0.80000000000000004, 0.80000000000000004, 0.028571428571428571, 1, 0.028571428571428571, 0.14285714285714285, 0.14285714285714285}, {0.91428571428571426, 0.91428571428571426, 0.11428571428571428, 1, 0.11428571428571428, 0.2857142857142857, 0.2857142857142857}},
    {"4+4", Kind::Welch, ESide::Upper, {0.40000000000000002, 0.40000000000000002, 1, 0.81428571428571428, 0.014285714285714285, 0.94285714285714284, 0.94285714285714284}, {0.7857142857142857, 0.7857142857142857, 1, 1, 0.071428571428571425, 1, 1}},
    {"4+4", Kind::Welch, ESide::Lower, {0.62857142857142856, 0.62857142857142856, 0.014285714285714285, 0.5, 1, 0.071428571428571425, 0.071428571428571425}, {0.9285714285714286, 0.9285714285714286, 0.071428571428571425, 0.9285714285714286, 1, 0.21428571428571427, 0.21428571428571427}},
    {"4+4", Kind::Wilcoxon, ESide::TwoSided, {0.88571428571428568, 0.88571428571428568, 0.028571428571428571, 1, 0.028571428571428571, 0.20000000000000001, 0.20000000000000001}, {0.94285714285714284, 0.94285714285714284, 0.11428571428571428, 1, 0.11428571428571428, 0.40000000000000002, 0.40000000000000002}},
    {"4+4", Kind::Wilcoxon, ESide::Upper, {0.44285714285714284, 0.44285714285714284, 1, 0.75714285714285712, 0.014285714285714285, 0.94285714285714284, 0.94285714285714284}, {0.8571428571428571, 0.8571428571428571, 1, 0.95714285714285718, 0.071428571428571425, 0.98571428571428577, 0.98571428571428577}},
    {"4+4", Kind::Wilcoxon, ESide::Lower, {0.65714285714285714, 0.65714285714285714, 0.014285714285714285, 0.5, 1, 0.10000000000000001, 0.10000000000000001}, {0.9285714285714286, 0.9285714285714286, 0.071428571428571425, 0.9285714285714286, 1, 0.2857142857142857, 0.2857142857142857}},
    {"5+3", Kind::Pooled, ESide::TwoSided, {0.017857142857142856, 1, 0.071428571428571425, 0.6607142857142857, 1}, {0.053571428571428568, 1, 0.21428571428571427, 0.9285714285714286, 1}},
    {"5+3", Kind::Pooled, ESide::Upper, {0.017857142857142856, 0.7857142857142857, 0.9821428571428571, 0.35714285714285715, 0.625}, {0.071428571428571425, 0.9642857142857143, 0.9821428571428571, 0.6964285714285714, 0.9107142857142857}},
    {"5+3", Kind::Pooled, ESide::Lower, {1, 0.5535714285714286, 0.035714285714285712, 0.7142857142857143, 1}, {1, 0.8928571428571429, 0.10714285714285714, 0.8928571428571429, 1}},
    {"5+3", Kind::Welch, ESide::TwoSided, {0.017857142857142856, 1, 0.071428571428571425, 0.6785714285714286, 1}, {0.071428571428571425, 1, 0.21428571428571427, 0.9285714285714286, 1}},
    {"5+3", Kind::Welch, ESide::Upper, {0.017857142857142856, 0.7678571428571429, 0.9821428571428571, 0.3392857142857143, 0.625}, {0.071428571428571425, 0.9642857142857143, 0.9821428571428571, 0.7321428571428571, 0.9107142857142857}},
    {"5+3", Kind::Welch, ESide::Lower, {1, 0.5535714285714286, 0.035714285714285712, 0.6785714285714286, 1}, {1, 0.8928571428571429, 0.10714285714285714, 0.8928571428571429, 1}},
    {"5+3", Kind::Wilcoxon, ESide::TwoSided, {0.035714285714285712, 1, 0.071428571428571425, 1, 1}, {0.125, 1, 0.21428571428571427, 1, 1}},
    {"5+3", Kind::Wilcoxon, ESide::Upper, {0.017857142857142856, 0.7678571428571429, 0.9821428571428571, 0.5, 0.625}, {0.071428571428571425, 0.9642857142857143, 0.9821428571428571, 0.8928571428571429, 0.9107142857142857}},
    {"5+3", Kind::Wilcoxon, ESide::Lower, {1, 0.5535714285714286, 0.035714285714285712, 0.6071428571428571, 1}, {1, 0.8928571428571429, 0.10714285714285714, 0.8928571428571429, 1}},
    {"4 pairs", Kind::Paired, ESide::TwoSided, {0.25, 0.25, 1, 0.125, 0.875}, {0.5, 0.5, 1, 0.5, 1}},
    {"4 pairs", Kind::Paired, ESide::Upper, {0.9375, 0.9375, 0.5, 1, 0.4375}, {1, 1, 0.9375, 1, 0.875}},
    {"4 pairs", Kind::Paired, ESide::Lower, {0.125, 0.125, 0.75, 0.0625, 0.75}, {0.3125, 0.3125, 0.875, 0.3125, 0.875}},
};
// clang-format on

// The data sets of make_minp_cases.R, group A's arrays first.
const Matrix& DataSet(const std::string& name) {
    static const Matrix fourFour = {
        {1.2, 0.3, 2.2, 1.9, 2.0, 0.4, 1.7, 1.0},  {1.2, 0.3, 2.2, 1.9, 2.0, 0.4, 1.7, 1.0},
        {0, 0, 0, 0, 1.1, 0.6, 1.3, 0.2},          {1, 2, 1, 2, 1, 2, 1, 3},
        {3.1, 2.9, 3.4, 3.0, 1.9, 2.4, 2.4, 2.1},  {0.5, -0.2, 0.1, 0.9, 0.3, 1.4, 1.2, 0.8},
        {0.6, -0.1, 0.2, 1.0, 0.4, 1.5, 1.3, 0.9},
    };
    static const Matrix fiveThree = {
        {2.1, 2.5, 1.8, 2.2, 2.9, 1.1, 1.4, 0.9}, {1, 1, 2, 2, 3, 1, 2, 3},
        {0.2, 0.8, 0.5, 0.1, 0.4, 0.9, 1.2, 0.7}, {4.0, 4.4, 3.9, 4.8, 4.1, 4.2, 3.6, 4.5},
        {1.5, 1.5, 1.5, 1.5, 1.6, 1.5, 1.5, 1.5},
    };
    static const Matrix pairs = {
        {1.2, 2.3, 1.9, 2.8, 2.1, 2.2, 3.0, 3.9}, {0.3, 1.1, 0.7, 0.2, 0.9, 1.4, 0.5, 1.0},
        {1.0, 2.0, 3.0, 4.0, 2.0, 3.0, 2.0, 2.0}, {0.1, 0.4, 0.2, 0.3, 0.8, 0.9, 0.7, 1.6},
        {3.3, 2.9, 3.8, 3.1, 3.0, 3.6, 3.4, 2.7},
    };
    if (name == "4+4") return fourFour;
    if (name == "5+3") return fiveThree;
    return pairs;
}

int GroupA(const std::string& name) {
    return name == "5+3" ? 5 : 4;
}

std::unique_ptr<IXUTSTest> MakeTest(Kind kind, int nA, int nB, ESide side) {
    switch (kind) {
    case Kind::Pooled:
        return std::make_unique<CXTTest>(nA, nB, 0, 0, side);
    case Kind::Welch:
        return std::make_unique<CXWelch>(nA, nB, 0, 0, side);
    case Kind::Wilcoxon:
        return std::make_unique<CXWilcoxon>(nA, nB, 0, 0, side);
    case Kind::Paired:
        break;
    }
    return std::make_unique<CXPairedT>(nA, nB, 0, 0, side);
}

// How a run evaluates: threads, one null sample at a time, genes held at once (0: all).
struct Evaluation {
    int threads = 1;
    bool serial = false;
    int blockGenes = 0;
};

// One minP run over the data, from the generator as given; null samples 0 enumerates them all.
struct MinPRun {
    MinPRun(const Matrix& rows, int nA, Kind kind, ESide side, int nullSamples, CXRNG& rng,
            const Evaluation& how)
        : data(MakeData(rows, nA)),
          test(MakeTest(kind, nA, static_cast<int>(rows[0].size()) - nA, side)), sampler(*test),
          workers(how.threads), proc(static_cast<int>(rows.size())) {
        if (kind == Kind::Paired) sampler.SetDesign(EDesign::Paired);
        const int nB = static_cast<int>(rows[0].size()) - nA;
        if (nullSamples == 0) {
            sampler.SetCompleteEnumeration(true);
            nullSamples =
                static_cast<int>(kind == Kind::Paired ? CXSampler::CountFlips(nA, 1 << 20)
                                                      : CXSampler::CountSplits(nA, nB, 1 << 20));
        }
        proc.SetData(&data);
        proc.SetTest(*test, sampler, rng);
        proc.SetNullSamples(nullSamples);
        proc.SetWorkers(workers);
        proc.SetSerialEvaluation(how.serial);
        proc.SetBlockGenes(how.blockGenes);
        proc.ComputeStatistics();
        proc.ComputeAdjPVals();
    }
    // By gene number.
    std::vector<double> Raw() const { return ByGene(&CXTSMTest::GetRawPValAt); }
    std::vector<double> Adjusted() const { return ByGene(&CXTSMTest::GetAdjPValAt); }
    std::vector<double> ByGene(double& (CXTSMTest::*at)(int) const) const {
        std::vector<double> out(static_cast<std::size_t>(proc.GetHypotheses()));
        for (int p = 1; p <= proc.GetHypotheses(); ++p)
            out[static_cast<std::size_t>(proc.IndexAt(p) - 1)] = (proc.*at)(p);
        return out;
    }

    CXMicroArray data;
    std::unique_ptr<IXUTSTest> test;
    CXSampler sampler;
    CXWorkerPool workers;
    CXMinPProc proc;
};

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Pooled:
        return "t";
    case Kind::Welch:
        return "Welch";
    case Kind::Wilcoxon:
        return "Wilcoxon";
    case Kind::Paired:
        break;
    }
    return "paired t";
}
} // namespace

// Every raw and adjusted p-value of mt.minP's complete enumeration, ties and equal genes
// included, on one thread and on three, gene by gene and all genes at once; the report lists the
// genes with adjusted p-values that never fall.
TEST(MinPProcTest, CompleteEnumerationEqualsMulttest) {
    for (const MinPCase& c : kCases) {
        for (const Evaluation how :
             {Evaluation{1, false, 0}, Evaluation{3, false, 1}, Evaluation{1, true, 2}}) {
            SCOPED_TRACE(testing::Message()
                         << c.set << " " << KindName(c.kind) << " " << SideWord(c.side)
                         << " threads " << how.threads << " serial " << how.serial);
            CXRNG rng(1, 2, 3, 4);
            const MinPRun run(DataSet(c.set), GroupA(c.set), c.kind, c.side, 0, rng, how);
            const std::vector<double> raw = run.Raw();
            const std::vector<double> adj = run.Adjusted();
            for (std::size_t g = 0; g < c.raw.size(); ++g) {
                SCOPED_TRACE(g + 1);
                EXPECT_NEAR(raw[g], c.raw[g], 1e-15);
                EXPECT_NEAR(adj[g], c.adj[g], 1e-15);
            }
            for (int p = 2; p <= run.proc.GetHypotheses(); ++p)
                EXPECT_LE(run.proc.GetAdjPValAt(p - 1), run.proc.GetAdjPValAt(p));
        }
    }
}

namespace {
// Normal data with a few shifted genes, a copy of a gene and a gene of few distinct values.
Matrix RandomRows(int genes, int slides, int nA) {
    CXRNG rng(7, 8, 9, 10);
    Matrix rows(static_cast<std::size_t>(genes), std::vector<double>(slides));
    for (int g = 0; g < genes; ++g)
        for (int s = 0; s < slides; ++s)
            rows[g][s] = rng.Normal() + (g % 5 == 0 && s < nA ? 1.5 : 0.0);
    rows[1] = rows[0];
    for (int s = 0; s < slides; ++s)
        rows[2][s] = s % 3;
    return rows;
}

// minP from every null statistic at once, the observed assignment one of the null samples: the
// definition, in memory that grows with genes x null samples.
void DirectMinP(const Matrix& rows, int nA, Kind kind, int nullSamples, CXRNG rng,
                std::vector<double>& raw, std::vector<double>& adj, ESide side = ESide::TwoSided) {
    const int m = static_cast<int>(rows.size());
    const int nB = static_cast<int>(rows[0].size()) - nA;
    CXMicroArray data = MakeData(rows, nA);
    const std::unique_ptr<IXUTSTest> test = MakeTest(kind, nA, nB, side);
    CXSampler sampler(*test);
    if (kind == Kind::Paired) sampler.SetDesign(EDesign::Paired);
    const auto defined = [](double x) {
        return std::isnan(x) ? -std::numeric_limits<double>::infinity() : x;
    };
    std::vector<double> observed(m);
    for (int g = 0; g < m; ++g)
        observed[g] = test->ComputeStatistic(data.GetArraysAt(g + 1), sampler.Current());
    Matrix null(m, std::vector<double>(nullSamples));
    sampler.BeginNullSamples();
    for (int b = 0; b < nullSamples; ++b) {
        sampler.NextNullSample(rng);
        for (int g = 0; g < m; ++g)
            null[g][b] =
                defined(test->ComputeStatistic(data.GetArraysAt(g + 1), sampler.Current()));
    }
    std::vector<int> reach(m, 0);
    std::vector<std::vector<int>> p(m, std::vector<int>(nullSamples));
    for (int g = 0; g < m; ++g)
        for (int b = 0; b < nullSamples; ++b) {
            reach[g] += null[g][b] >= observed[g];
            int c = observed[g] >= null[g][b];
            for (int k = 0; k < nullSamples; ++k)
                c += null[g][k] >= null[g][b];
            p[g][b] = c;
        }
    // A gene without an observed statistic has no p-values and no place in the order.
    std::vector<int> order;
    for (int g = 0; g < m; ++g)
        if (!std::isnan(observed[g])) order.push_back(g);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return reach[x] != reach[y] ? reach[x] < reach[y] : observed[x] > observed[y];
    });
    std::vector<int> lowest(nullSamples, INT_MAX);
    std::vector<int> count(m);
    for (int k = static_cast<int>(order.size()) - 1; k >= 0; --k) {
        const int g = order[k];
        count[g] = 0;
        for (int b = 0; b < nullSamples; ++b) {
            lowest[b] = std::min(lowest[b], p[g][b]);
            count[g] += lowest[b] <= reach[g] + 1;
        }
    }
    raw.assign(m, std::numeric_limits<double>::quiet_NaN());
    adj.assign(m, std::numeric_limits<double>::quiet_NaN());
    double a = 0;
    for (const int g : order) {
        raw[g] = static_cast<double>(reach[g]) / nullSamples;
        a = std::max(a, static_cast<double>(count[g]) / nullSamples);
        adj[g] = a;
    }
}

// The run's p-values are the definition's to the last bit, undefined where its are.
void ExpectDefinition(const MinPRun& run, const std::vector<double>& raw,
                      const std::vector<double>& adj) {
    const std::vector<double> runRaw = run.Raw();
    const std::vector<double> runAdj = run.Adjusted();
    for (std::size_t g = 0; g < raw.size(); ++g) {
        SCOPED_TRACE(g + 1);
        if (std::isnan(raw[g])) {
            EXPECT_TRUE(std::isnan(runRaw[g]) && std::isnan(runAdj[g]));
            continue;
        }
        EXPECT_EQ(runRaw[g], raw[g]);
        EXPECT_EQ(runAdj[g], adj[g]);
    }
}
} // namespace

// Random permutations of a 6 + 6 design repeat splits and their mirror images, whose statistics
// tie: the t-test's estimates must then give way to exact statistics; random flips of its six
// pairs repeat too. Every thread count,
// serial evaluation and block of genes gives the definition's p-values to the last bit.
TEST(MinPProcTest, RandomNullSamplesEqualTheDefinition) {
    const Matrix rows = RandomRows(40, 12, 6);
    const int nullSamples = 300;
    for (const Kind kind : {Kind::Pooled, Kind::Welch, Kind::Paired}) {
        std::vector<double> raw;
        std::vector<double> adj;
        DirectMinP(rows, 6, kind, nullSamples, CXRNG(11, 22, 33, 44), raw, adj);
        for (const Evaluation how : {Evaluation{1, false, 0}, Evaluation{4, false, 7},
                                     Evaluation{2, true, 0}, Evaluation{3, false, 1}}) {
            SCOPED_TRACE(testing::Message()
                         << KindName(kind) << " threads " << how.threads << " serial " << how.serial
                         << " block " << how.blockGenes);
            CXRNG rng(11, 22, 33, 44);
            const MinPRun run(rows, 6, kind, ESide::TwoSided, nullSamples, rng, how);
            ExpectDefinition(run, raw, adj);
        }
    }
}

// The stream after minP stands where one pass over the null samples leaves it, as after maxT:
// a job that follows draws the same null samples whichever procedure came before.
TEST(MinPProcTest, LeavesTheStreamWhereMaxTDoes) {
    const Matrix rows = RandomRows(12, 10, 5);
    CXRNG afterMinP(5, 6, 7, 8);
    const MinPRun run(rows, 5, Kind::Pooled, ESide::TwoSided, 50, afterMinP, Evaluation{2});
    CXRNG afterMaxT(5, 6, 7, 8);
    CXMicroArray data = MakeData(rows, 5);
    CXTTest test(5, 5, 0, 0);
    CXSampler sampler(test);
    CXWestfallYoungProc maxT(12);
    maxT.SetData(&data);
    maxT.SetTest(test, sampler, afterMaxT);
    maxT.SetNullSamples(50);
    maxT.ComputeStatistics();
    maxT.ComputeAdjPVals();
    EXPECT_EQ(afterMinP.Next(), afterMaxT.Next());
}

namespace {
// Genes that push the estimates to their edges: a split and its mirror image tie in exact
// arithmetic and nearly tie in floating point; a large offset widens the bounds until near
// ties and the threshold need exact statistics, a larger one makes the estimates refuse; groups
// without spread give infinite statistics; a constant gene and a gene with a missing value
// have no statistic.
Matrix EdgeRows(int slides, int nA) {
    Matrix rows = RandomRows(16, slides, nA);
    CXRNG rng(3, 1, 4, 1);
    for (int s = 0; s < slides; ++s) {
        rows[3][s] = 1e3 + rng.Normal();
        rows[4][s] = 1e9 + rng.Normal();
        rows[5][s] = rows[3][s] + 0x1p-40;
        rows[6][s] = s < nA ? 1.0 : 2.0;
        rows[7][s] = 4.0;
        rows[8][s] = s % 2 == 0 ? 1.5 : 2.5;
    }
    rows[9][1] = std::numeric_limits<double>::quiet_NaN();
    return rows;
}

// Turns the register tiles off for the life of the guard, and back on.
struct WithoutTiles {
    explicit WithoutTiles(bool off) : off(off) {
        if (off) AllowMomentTiles(false);
    }
    ~WithoutTiles() {
        if (off) AllowMomentTiles(true);
    }
    bool off;
};
} // namespace

// Only the null samples reaching a gene's threshold are sorted, their estimates from the
// register tiles or the per-gene kernels, the open ones settled by exact statistics: every way
// gives the definition's p-values at the edges of the estimates, one-sided too.
TEST(MinPProcTest, EdgesOfTheEstimatesEqualTheDefinition) {
    const Matrix rows = EdgeRows(12, 6);
    const int nullSamples = 400;
    for (const Kind kind : {Kind::Pooled, Kind::Welch}) {
        for (const ESide side : {ESide::TwoSided, ESide::Upper}) {
            std::vector<double> raw;
            std::vector<double> adj;
            DirectMinP(rows, 6, kind, nullSamples, CXRNG(9, 8, 7, 6), raw, adj, side);
            for (const bool tiles : {true, false}) {
                for (const Evaluation how :
                     {Evaluation{1, false, 0}, Evaluation{3, false, 5}, Evaluation{1, true, 0}}) {
                    SCOPED_TRACE(testing::Message()
                                 << KindName(kind) << " " << SideWord(side) << " tiles " << tiles
                                 << " threads " << how.threads << " serial " << how.serial
                                 << " block " << how.blockGenes);
                    const WithoutTiles guard(!tiles);
                    CXRNG rng(9, 8, 7, 6);
                    const MinPRun run(rows, 6, kind, side, nullSamples, rng, how);
                    ExpectDefinition(run, raw, adj);
                }
            }
        }
    }
}
