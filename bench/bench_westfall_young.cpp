// Westfall and Young over synthetic data: nanoseconds per gene and null sample, the figure that
// decides how long every job takes, for every test, thread count and kind of null sample, and how
// it grows with the genes and the arrays.
//   bench_westfall_young --benchmark_filter='Tests/'    every test at 12,558 x (43 + 43)
//   bench_westfall_young --benchmark_filter='Threads/'  1, 2, 4, 8, 15 threads
//   bench_westfall_young --benchmark_filter='Genes/|Arrays/'  scaling
//   bench_westfall_young --benchmark_filter='Paired/'  the paired tests' flips beside the t-test
//   bench_westfall_young --benchmark_filter='Peers/'  the shapes bench/compare_peers.sh sets
//                                                     beside the floor kernel and numpy
// Arguments of each case: test, threads, bootstrap, genes, arrays per group, null samples.
#include "BenchProcedure.h"
#include "XCramer_vonMises.h"
#include "XEuclidean.h"
#include "XKolmogorovSmirnov.h"
#include "XL2Test.h"
#include "XLpTest.h"
#include "XMicroArray.h"
#include "XPairedT.h"
#include "XRNG.h"
#include "XSignedRank.h"
#include "XTTest.h"
#include "XWelch.h"
#include "XWestfallYoungProc.h"
#include "XWilcoxon.h"
#include "XWorkerPool.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {
const char* const kNames[] = {"t",  "Welch", "KS", "CvM",    "L1",      "L2 (Lp)",
                              "L3", "L2",    "N",  "N norm", "Wilcoxon"};
constexpr int kKinds = static_cast<int>(std::size(kNames));

std::unique_ptr<IXUTSTest> MakeTest(int kind, int a, int b) {
    switch (kind) {
    case 0:
        return std::make_unique<CXTTest>(a, b, 0, 0);
    case 1:
        return std::make_unique<CXWelch>(a, b, 0, 0);
    case 2:
        return std::make_unique<CXKolmogorovSmirnov>(a, b, 0, 0);
    case 3:
        return std::make_unique<CXCramer_vonMises>(a, b, 0, 0);
    case 4:
        return std::make_unique<CXLpTest>(a, b, 0, 0, 1, 0);
    case 5:
        return std::make_unique<CXLpTest>(a, b, 0, 0, 2, 0);
    case 6:
        return std::make_unique<CXLpTest>(a, b, 0, 0, 3, 0);
    case 7:
        return std::make_unique<CXL2Test>(a, b, 0, 0);
    case 8:
        return std::make_unique<CXEuclidean>(a, b, 0, 0);
    case 9:
        return std::make_unique<CXEuclidean>(a, b, 0, 0, EuclideanForm::Normalized);
    default:
        return std::make_unique<CXWilcoxon>(a, b, 0, 0, ESide::TwoSided);
    }
}

// One data set per shape, one gene in 50 shifted.
CXMicroArray& Data(int genes, int arrays) {
    static std::map<std::pair<int, int>, std::unique_ptr<CXMicroArray>> cache;
    std::unique_ptr<CXMicroArray>& data = cache[{genes, arrays}];
    if (!data) {
        data = std::make_unique<CXMicroArray>(genes, arrays, arrays);
        FillBenchData(*data, 2 * arrays, arrays);
    }
    return *data;
}

// Times Westfall and Young's adjustment with the test and sampler given, the engine batched or
// serial, and reports seconds per gene and null sample.
void TimeAdjustment(benchmark::State& state, CXMicroArray& data, const IXUTSTest& test,
                    CXSampler& sampler, int nullSamples, bool serial, CXWorkerPool& workers) {
    const int genes = data.GetGenes();
    CXWestfallYoungProc proc(genes);
    TimeProcedure(state, proc, data, test, sampler, nullSamples, workers, serial);
}

void WestfallYoung(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const bool bootstrap = state.range(2) != 0;
    const int genes = static_cast<int>(state.range(3));
    const int arrays = static_cast<int>(state.range(4));
    const int nullSamples = static_cast<int>(state.range(5));
    state.SetLabel(kNames[kind]);
    CXWorkerPool workers(threads);
    std::unique_ptr<IXUTSTest> test = MakeTest(kind, arrays, arrays);
    CXSampler sampler(*test);
    sampler.SetReplacement(bootstrap);
    TimeAdjustment(state, Data(genes, arrays), *test, sampler, nullSamples, false, workers);
}

// The paired tests over pairs of the same data, batched or serial, beside the t-test's
// permutations. Arguments: test (0 t, 1 paired t, 2 signed rank), serial, genes, pairs, null
// samples; one thread.
void PairedFlips(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool serial = state.range(1) != 0;
    const int genes = static_cast<int>(state.range(2));
    const int pairs = static_cast<int>(state.range(3));
    const int nullSamples = static_cast<int>(state.range(4));
    const char* const names[] = {"t (permutations)", "paired t", "signed rank"};
    state.SetLabel(std::string(names[kind]) + (serial ? ", serial" : ""));
    CXWorkerPool workers(1);
    std::unique_ptr<IXUTSTest> test;
    if (kind == 1)
        test = std::make_unique<CXPairedT>(pairs, pairs, 0, 0);
    else if (kind == 2)
        test = std::make_unique<CXSignedRank>(pairs, pairs, 0, 0);
    else
        test = MakeTest(0, pairs, pairs);
    CXSampler sampler(*test);
    if (kind != 0) sampler.SetDesign(EDesign::Paired);
    TimeAdjustment(state, Data(genes, pairs), *test, sampler, nullSamples, serial, workers);
}

void PairedCases(benchmark::internal::Benchmark* b) {
    for (const int pairs : {43, 10})
        for (const int kind : {0, 1, 2})
            for (const int serial : {0, 1})
                if (kind != 0 || serial == 0) b->Args({kind, serial, 12558, pairs, 500});
}

void EveryTest(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < kKinds; ++kind)
        for (const int threads : {1, 15})
            for (const int bootstrap : {0, 1})
                b->Args({kind, threads, bootstrap, 12558, 43, 1000});
    for (int kind = 0; kind < kKinds; ++kind)
        b->Args({kind, 1, 0, 20000, 100, 500});
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
    for (const int kind : {0, 2, 8})
        for (const int bootstrap : {0, 1})
            for (const int threads : {1, 2, 4, 8, 15})
                b->Args({kind, threads, bootstrap, 12558, 43, 1000});
}

void GeneCounts(benchmark::internal::Benchmark* b) {
    for (const int kind : {0, 2})
        for (const int genes : {2000, 5000, 12558, 20000, 50000})
            b->Args({kind, 1, 0, genes, 43, 400});
}

void ArrayCounts(benchmark::internal::Benchmark* b) {
    for (const int kind : {0, 2})
        for (const int arrays : {10, 25, 43, 100, 250})
            b->Args({kind, 1, 0, 12558, arrays, 200});
}
// The t-test at 10,000 permutations where the floor kernel and the numpy script are measured, and
// Welch and the rank tests beside it.
void PeerShapes(benchmark::internal::Benchmark* b) {
    for (const int threads : {1, 8, 15})
        b->Args({0, threads, 0, 12558, 43, 10000});
    for (const int threads : {1, 8})
        b->Args({0, threads, 0, 20000, 100, 10000});
    for (const int kind : {1, 2, 3, 5, 7})
        b->Args({kind, 1, 0, 12558, 43, 2000});
    // The cost per array: its slope beside the floor kernel's.
    for (const int arrays : {10, 25, 100, 250})
        b->Args({0, 1, 0, 12558, arrays, 2000});
}
} // namespace

BENCHMARK(WestfallYoung)
    ->Name("Peers")
    ->Apply(PeerShapes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WestfallYoung)
    ->Name("Tests")
    ->Apply(EveryTest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WestfallYoung)
    ->Name("Threads")
    ->Apply(ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WestfallYoung)
    ->Name("Genes")
    ->Apply(GeneCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WestfallYoung)
    ->Name("Arrays")
    ->Apply(ArrayCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(PairedFlips)
    ->Name("Paired")
    ->Apply(PairedCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
