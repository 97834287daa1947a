// Bonferroni with resampled p-values over synthetic data: every gene draws null samples of its
// own, so drawing is most of the work; the figure shows how it spreads over the threads.
//   bench_bonferroni --benchmark_filter='Estimated/'  KS and t, 1, 8 and 15 threads, and six
//   genes of 200,000 permutations each on 1 and 8
// Arguments of each case: test (0 t, 1 KS), threads, bootstrap, genes, arrays per group, null
// samples.
#include "BenchProcedure.h"
#include "XBonferroniProc.h"
#include "XKolmogorovSmirnov.h"
#include "XMicroArray.h"
#include "XRNG.h"
#include "XTTest.h"
#include "XWorkerPool.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
std::unique_ptr<IXUTSTest> MakeTest(int kind, int a, int b) {
    if (kind == 0) return std::make_unique<CXTTest>(a, b, 0, 0);
    return std::make_unique<CXKolmogorovSmirnov>(a, b, 0, 0);
}

void Estimated(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const bool bootstrap = state.range(2) != 0;
    const int genes = static_cast<int>(state.range(3));
    const int arrays = static_cast<int>(state.range(4));
    const int nullSamples = static_cast<int>(state.range(5));
    state.SetLabel(kind == 0 ? "t" : "KS");
    CXWorkerPool workers(threads);
    CXMicroArray data(genes, arrays, arrays);
    FillBenchData(data, 2 * arrays, arrays);
    std::unique_ptr<IXUTSTest> test = MakeTest(kind, arrays, arrays);
    CXSampler sampler(*test);
    sampler.SetReplacement(bootstrap);
    CXBonferroniProc proc(genes, 1);
    TimeProcedure(state, proc, data, *test, sampler, nullSamples, workers);
}

void Cases(benchmark::internal::Benchmark* b) {
    for (const int kind : {1, 0})
        for (const int bootstrap : {0, 1})
            for (const int threads : {1, 8, 15})
                b->Args({kind, threads, bootstrap, 1000, 43, 2000});
    // Few genes of many null samples each: fewer genes than threads.
    for (const int threads : {1, 8})
        b->Args({1, threads, 0, 6, 43, 200000});
}
} // namespace

BENCHMARK(Estimated)->Name("Estimated")->Apply(Cases)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
