// The minP step-down procedure against multtest's mt.minP with complete enumeration, and its
// random null samples against minP computed from every null statistic at once.
#include "XMicroArray.h"
#include "XMinPProc.h"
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
using Matrix = std::vector<std::vector<double>>;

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
        {1.2, 0.3, 2.2, 1.9, 2.0, 0.4, 1.7, 1.0},       {1.2, 0.3, 2.2, 1.9, 2.0, 0.4, 1.7, 1.0},
        {0, 0, 0, 0, 1.1, 0.6, 1.3, 0.2},               {1, 2, 1, 2, 1, 2, 1, 3},
        {3.1, 2.9, 3.4, 3.0, 1.9, 2.4, 2.4, 2.1},       {0.5, -0.2, 0.1, 0.9, 0.3, 1.4, 1.2, 0.8},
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

CXMicroArray MakeData(const Matrix& rows, int nA) {
    const int genes = static_cast<int>(rows.size());
    const int slides = static_cast<int>(rows[0].size());
    CXMicroArray data(genes, nA, slides - nA);
    for (int g = 1; g <= genes; ++g)
        for (int s = 1; s <= slides; ++s)
            data.Expression(g, s) = rows[g - 1][s - 1];
    return data;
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
            nullSamples = static_cast<int>(kind == Kind::Paired
                                               ? CXSampler::CountFlips(nA, 1 << 20)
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
        for (const Evaluation how : {Evaluation{1, false, 0}, Evaluation{3, false, 1},
                                     Evaluation{1, true, 2}}) {
            SCOPED_TRACE(testing::Message() << c.set << " " << KindName(c.kind) << " "
                                            << SideWord(c.side) << " threads " << how.threads
                                            << " serial " << how.serial);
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
