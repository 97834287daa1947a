// minP against maxT (Westfall and Young) on the same job, 12,558 genes x (43 + 43) arrays and
// 1,000 random permutations, one gene in 50 shifted: the seconds of a whole adjustment each.
//   bench_minp --benchmark_filter='Tests/'     t, Welch and Wilcoxon on one thread
//   bench_minp --benchmark_filter='Threads/'   the t-test on 1, 2 and 4 threads
// Arguments of each case: procedure (0 maxT, 1 minP), test, threads.
#include "BenchProcedure.h"
#include "XMicroArray.h"
#include "XMinPProc.h"
#include "XRNG.h"
#include "XTTest.h"
#include "XWelch.h"
#include "XWestfallYoungProc.h"
#include "XWilcoxon.h"
#include "XWorkerPool.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kGenes = 12558;
constexpr int kArrays = 43;
constexpr int kNullSamples = 1000;
const char* const kTests[] = {"t", "Welch", "Wilcoxon"};

std::unique_ptr<IXUTSTest> MakeTest(int kind) {
    switch (kind) {
    case 0:
        return std::make_unique<CXTTest>(kArrays, kArrays, 0, 0);
    case 1:
        return std::make_unique<CXWelch>(kArrays, kArrays, 0, 0);
    default:
        return std::make_unique<CXWilcoxon>(kArrays, kArrays, 0, 0, ESide::TwoSided);
    }
}

// The data of bench_westfall_young at this shape.
CXMicroArray& Data() {
    static std::unique_ptr<CXMicroArray> data;
    if (!data) {
        data = std::make_unique<CXMicroArray>(kGenes, kArrays, kArrays);
        FillBenchData(*data, 2 * kArrays, kArrays);
    }
    return *data;
}

void Adjust(benchmark::State& state) {
    const bool minP = state.range(0) != 0;
    const int kind = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    state.SetLabel(std::string(minP ? "minP " : "maxT ") + kTests[kind]);
    CXWorkerPool workers(threads);
    std::unique_ptr<IXUTSTest> test = MakeTest(kind);
    CXSampler sampler(*test);
    std::unique_ptr<CXTSMTest> proc;
    if (minP)
        proc = std::make_unique<CXMinPProc>(kGenes);
    else
        proc = std::make_unique<CXWestfallYoungProc>(kGenes);
    TimeProcedure(state, *proc, Data(), *test, sampler, kNullSamples, workers);
}

void EveryTest(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind)
        for (const int minP : {0, 1})
            b->Args({minP, kind, 1});
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
    for (const int threads : {1, 2, 4})
        for (const int minP : {0, 1})
            b->Args({minP, 0, threads});
}
} // namespace

BENCHMARK(Adjust)->Name("Tests")->Apply(EveryTest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Adjust)
    ->Name("Threads")
    ->Apply(ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
