// The paired tests under Westfall and Young: seconds per gene and null sample of the batched
// sign-flip kernels and of the serial loop, beside the two-sample t-test's permutations on the
// same data, one thread.
//   bench_paired_flips --benchmark_filter='Paired/'
// Arguments of each case: test, serial, genes, pairs, null samples.
#include "XMicroArray.h"
#include "XPairedT.h"
#include "XRNG.h"
#include "XSignedRank.h"
#include "XTTest.h"
#include "XWestfallYoungProc.h"
#include "XWorkerPool.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

namespace {
enum Kind { kTTest, kPairedT, kSignedRank };
const char* const kNames[] = {"t (permutations)", "paired t", "signed rank"};

std::unique_ptr<IXUTSTest> MakeTest(int kind, int pairs) {
    if (kind == kPairedT) return std::make_unique<CXPairedT>(pairs, pairs, 0, 0);
    if (kind == kSignedRank) return std::make_unique<CXSignedRank>(pairs, pairs, 0, 0);
    return std::make_unique<CXTTest>(pairs, pairs, 0, 0);
}

// One data set per shape, one gene in 50 shifted.
CXMicroArray& Data(int genes, int pairs) {
    static std::map<std::pair<int, int>, std::unique_ptr<CXMicroArray>> cache;
    std::unique_ptr<CXMicroArray>& data = cache[{genes, pairs}];
    if (!data) {
        data = std::make_unique<CXMicroArray>(genes, pairs, pairs);
        Srand(1, 2, 3, 4);
        for (int g = 1; g <= genes; ++g)
            for (int s = 1; s <= 2 * pairs; ++s)
                data->Expression(g, s) = Normal01() + (g % 50 == 0 && s <= pairs ? 1.0 : 0.0);
    }
    return *data;
}

void Paired(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool serial = state.range(1) != 0;
    const int genes = static_cast<int>(state.range(2));
    const int pairs = static_cast<int>(state.range(3));
    const int nullSamples = static_cast<int>(state.range(4));
    state.SetLabel(std::string(kNames[kind]) + (serial ? ", serial" : ""));
    CXWorkerPool workers(1);
    CXMicroArray& data = Data(genes, pairs);
    std::unique_ptr<IXUTSTest> test = MakeTest(kind, pairs);
    CXSampler sampler(*test);
    if (kind != kTTest) sampler.SetDesign(EDesign::Paired);
    CXWestfallYoungProc proc(genes);
    proc.SetData(&data);
    proc.SetTest(*test, sampler, DefaultRNG());
    proc.SetNullSamples(nullSamples);
    proc.SetSerialEvaluation(serial);
    proc.SetWorkers(workers);
    Srand(12, 34, 56, 78);
    proc.ComputeStatistics();
    for (auto _ : state) {
        proc.ComputeAdjPVals();
        benchmark::DoNotOptimize(proc.GetAdjPValAt(1));
    }
    const double evaluations = static_cast<double>(genes) * nullSamples;
    // Seconds per gene and null sample, shown with its SI prefix: "103n" is 103 nanoseconds.
    state.counters["per_gene_and_sample"] = benchmark::Counter(
        evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Cases(benchmark::internal::Benchmark* b) {
    for (const int pairs : {43, 10})
        for (const int kind : {kTTest, kPairedT, kSignedRank})
            for (const int serial : {0, 1})
                if (kind != kTTest || serial == 0) b->Args({kind, serial, 12558, pairs, 500});
}
} // namespace

BENCHMARK(Paired)->Name("Paired")->Apply(Cases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
