// Westfall and Young over synthetic data of 12,558 genes x 86 arrays (43 + 43): nanoseconds per
// gene and null sample, the figure that decides how long every job takes.
#include "XKolmogorovSmirnov.h"
#include "XMicroArray.h"
#include "XRNG.h"
#include "XTTest.h"
#include "XWestfallYoungProc.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kGenes = 12558;
constexpr int kA = 43;
constexpr int kB = 43;

CXMicroArray& Data() {
    static std::unique_ptr<CXMicroArray> data = [] {
        auto d = std::make_unique<CXMicroArray>(kGenes, kA, kB);
        Srand(1, 2, 3, 4);
        for (int g = 1; g <= kGenes; ++g)
            for (int s = 1; s <= kA + kB; ++s)
                d->Expression(g, s) = Normal01() + (g % 50 == 0 && s <= kA ? 1.0 : 0.0);
        return d;
    }();
    return *data;
}

template <typename Test> void RunWestfallYoung(benchmark::State& state) {
    const int nullSamples = static_cast<int>(state.range(0));
    CXMicroArray& data = Data();
    Test test(kA, kB, 0, 0);
    CXWestfallYoungProc proc(kGenes);
    proc.SetData(&data);
    proc.SetTest(&test);
    proc.SetNullSamples(nullSamples);
    Srand(12, 34, 56, 78);
    proc.ComputeStatistics();
    for (auto _ : state) {
        proc.ComputeAdjPVals();
        benchmark::DoNotOptimize(proc.GetAdjPValAt(1));
    }
    const double evaluations = static_cast<double>(kGenes) * nullSamples;
    // Seconds per gene and null sample, shown with its SI prefix: "103n" is 103 nanoseconds.
    state.counters["time_per_gene_and_sample"] = benchmark::Counter(
        evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WestfallYoung_TTest(benchmark::State& state) {
    RunWestfallYoung<CXTTest>(state);
}
void BM_WestfallYoung_KS(benchmark::State& state) {
    RunWestfallYoung<CXKolmogorovSmirnov>(state);
}
} // namespace

BENCHMARK(BM_WestfallYoung_TTest)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WestfallYoung_KS)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
