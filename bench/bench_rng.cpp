// Reaching draw k of a stream: the jump, whose cost grows with log k, against drawing the k
// numbers one by one, for the start of a worker's block of null samples.
#include "XRNG.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Skip(benchmark::State& state) {
    const auto draws = static_cast<unsigned long long>(state.range(0));
    CXRNG g(12, 34, 56, 78);
    for (auto _ : state) {
        g.Skip(draws);
        benchmark::DoNotOptimize(g);
    }
}

void BM_Draw(benchmark::State& state) {
    const auto draws = static_cast<unsigned long long>(state.range(0));
    CXRNG g(12, 34, 56, 78);
    for (auto _ : state) {
        double last = 0.0;
        for (unsigned long long n = 0; n < draws; ++n)
            last = g.Next();
        benchmark::DoNotOptimize(last);
    }
}

} // namespace

BENCHMARK(BM_Skip)->Arg(1000)->Arg(1000000)->Arg(1000000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
