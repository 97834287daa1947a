// The tests of several groups against the t-test under Westfall and Young: nanoseconds per gene
// and null sample on one thread, the same 12,558 genes and 87 arrays for every test.
//   bench_groups
// Arguments of each case: test (t on 43 + 44 arrays, F and Kruskal-Wallis on 29 + 29 + 29, block
// F on 3 treatments in 29 blocks), null samples.
#include "BenchProcedure.h"
#include "XBlockF.h"
#include "XFTest.h"
#include "XKruskalWallis.h"
#include "XMicroArray.h"
#include "XRNG.h"
#include "XTTest.h"
#include "XWestfallYoungProc.h"
#include "XWorkerPool.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
const char* const kNames[] = {"t", "F", "Kruskal-Wallis", "block F"};
constexpr int kGenes = 12558;
constexpr int kArrays = 87;

std::unique_ptr<IXUTSTest> MakeTest(int kind) {
    const std::vector<int> three = {29, 29, 29};
    switch (kind) {
    case 0:
        return std::make_unique<CXTTest>(43, 44, 0, 0);
    case 1:
        return std::make_unique<CXFTest>(three);
    case 2:
        return std::make_unique<CXKruskalWallis>(three);
    default:
        return std::make_unique<CXBlockF>(three);
    }
}

EDesign DesignOf(int kind) {
    return kind == 0 ? EDesign::TwoSample : kind == 3 ? EDesign::Blocks : EDesign::Groups;
}

CXMicroArray& Data(const IXUTSTest& test) {
    static std::unique_ptr<CXMicroArray> data;
    if (!data) {
        data = std::make_unique<CXMicroArray>(kGenes, 29, kArrays - 29);
        FillBenchData(*data, kArrays, 29);
    }
    // The t-test reads the same slides as 43 + 44.
    data->ReSetGenesSlides(kGenes, test.GetSampleSize_A(), test.GetSampleSize_B());
    return *data;
}

void Groups(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int nullSamples = static_cast<int>(state.range(1));
    state.SetLabel(kNames[kind]);
    CXWorkerPool workers(1);
    std::unique_ptr<IXUTSTest> test = MakeTest(kind);
    CXMicroArray& data = Data(*test);
    CXSampler sampler(*test);
    sampler.SetDesign(DesignOf(kind));
    if (kind > 0) sampler.SetGroupSizes({29, 29, 29});
    CXWestfallYoungProc proc(kGenes);
    TimeProcedure(state, proc, data, *test, sampler, nullSamples, workers);
}
} // namespace

BENCHMARK(Groups)
    ->Name("Groups")
    ->ArgsProduct({{0, 1, 2, 3}, {500}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
