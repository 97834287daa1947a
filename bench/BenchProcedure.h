// What the procedure benchmarks share: their synthetic data and the timed adjustment, with the
// time per gene and null sample as a counter.
#pragma once

#include "XMicroArray.h"
#include "XRNG.h"
#include "XSampler.h"
#include "XTSMTest.h"
#include "XUTSTest.h"
#include "XWorkerPool.h"

#include <benchmark/benchmark.h>

// Normal values from the seeds 1 2 3 4, one gene in 50 shifted by 1 on the first `shifted` of its
// `slides` slides.
inline void FillBenchData(CXMicroArray& data, int slides, int shifted) {
    Srand(1, 2, 3, 4);
    for (int g = 1; g <= data.GetGenes(); ++g)
        for (int s = 1; s <= slides; ++s)
            data.Expression(g, s) = Normal01() + (g % 50 == 0 && s <= shifted ? 1.0 : 0.0);
}

// The procedure over the data, test and sampler given: its observed statistics once, then its
// adjustment as often as the benchmark asks, the engine batched or serial. The counter
// per_gene_and_sample is shown with its SI prefix: "103n" is 103 nanoseconds.
inline void TimeProcedure(benchmark::State& state, CXTSMTest& proc, CXMicroArray& data,
                          const IXUTSTest& test, CXSampler& sampler, int nullSamples,
                          CXWorkerPool& workers, bool serial = false) {
    proc.SetData(&data);
    proc.SetTest(test, sampler, DefaultRNG());
    proc.SetNullSamples(nullSamples);
    proc.SetSerialEvaluation(serial);
    proc.SetWorkers(workers);
    Srand(12, 34, 56, 78);
    proc.ComputeStatistics();
    for (auto _ : state) {
        proc.ComputeAdjPVals();
        benchmark::DoNotOptimize(proc.GetAdjPValAt(1));
    }
    const double evaluations = static_cast<double>(proc.GetHypotheses()) * nullSamples;
    state.counters["per_gene_and_sample"] = benchmark::Counter(
        evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
