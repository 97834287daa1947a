// Exact null distributions: construction time and peak heap of CXCMDist and CXLpDist (prebuilt:
// tail lookup or half-path tables), and the time of one p-value from CXKSDist, CXCMDist and
// CXLpDist (prebuilt and per call), for the group sizes of real designs.
#include "XCMDist.h"
#include "XException.h"
#include "XKSDist.h"
#include "XLpDist.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <vector>

// Every allocation of this program goes through these counters, so the peak of live heap bytes
// during one construction is exact. Beyond the budget an allocation fails as out of memory,
// so that a design too large for the machine ends its case instead of the whole process.
namespace {
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
const std::size_t kBudgetBytes = std::size_t{6} << 30;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(std::size_t size) {
    if (liveBytes + size > kBudgetBytes) throw std::bad_alloc();
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    liveBytes += size;
    peakBytes = std::max(peakBytes, liveBytes);
    return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* p) {
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - kHeader;
    liveBytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size) {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
    return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    CountedFree(p);
}

namespace {

const std::vector<std::vector<int64_t>> kSizes = {{10, 12}, {20, 30}, {25, 47}, {43, 43}};

// Statistics spread over the attainable range of T_p: fractions of the value of the most extreme
// order (all of the smaller group first), whose p-values run from near 1 to far below 1e-10.
std::vector<double> StatisticGrid(int m, int n, int p, int count) {
    const int small = std::min(m, n), large = std::max(m, n);
    const int g = std::gcd(small, large);
    const double ms = small / g, ns = large / g, lcm = ms * large;
    double extreme = 0.0;
    for (int a = 1; a <= small; ++a)
        extreme += std::pow(a * ns, p);
    for (int b = 1; b < large; ++b)
        extreme += std::pow(lcm - b * ms, p);
    const double factor = static_cast<double>(m) * n / (m + n) / (m + n) / std::pow(lcm, p);
    std::vector<double> grid;
    for (int i = 0; i < count; ++i)
        grid.push_back(extreme * factor * (0.005 + 0.395 * i / (count - 1)));
    return grid;
}

// Runs one case; a design refused by its distribution (CXException) or beyond this program's
// heap limit ends the case with the reason instead of the whole program.
template <class Case> void Guarded(benchmark::State& state, Case run) {
    try {
        run();
    } catch (const CXException& e) {
        state.SkipWithError(e.GetMessage());
    } catch (const std::bad_alloc&) {
        state.SkipWithError("out of memory: the tables need more than the 6 GiB budget");
    }
}

// note(dist) adds counters that describe the distribution built.
template <class Build, class Note>
void MeasureConstruction(benchmark::State& state, Build build, Note note) {
    Guarded(state, [&] {
        double peakMiB = 0.0;
        for (auto _ : state) {
            const std::size_t before = liveBytes;
            peakBytes = liveBytes;
            auto dist = build();
            benchmark::DoNotOptimize(dist);
            peakMiB = static_cast<double>(peakBytes - before) / (1 << 20);
            note(dist);
        }
        state.counters["peak_MiB"] = peakMiB;
    });
}

template <class Dist> void MeasureTail(benchmark::State& state, Dist& dist, int m, int n, int p) {
    const std::vector<double> grid = StatisticGrid(m, n, p, 997);
    std::size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        sum += dist.GetTailProb(grid[i]);
        i = i + 1 == grid.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_KSTail(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    const CXKSDist dist(m, n);
    const int lcm = std::lcm(m, n);
    int r = 1;
    double sum = 0.0;
    for (auto _ : state) {
        sum += dist.GetTailProb(static_cast<double>(r) / lcm);
        r = r == lcm ? 1 : r + 1;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_KSTail)->Args({43, 43})->Args({25, 47})->Unit(benchmark::kMicrosecond);

void BM_CMConstruct(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    MeasureConstruction(
        state, [&] { return CXCMDist(m, n); }, [](const CXCMDist&) {});
}
BENCHMARK(BM_CMConstruct)
    ->Args({10, 12})
    ->Args({20, 30})
    ->Args({25, 47})
    ->Args({43, 43})
    ->Unit(benchmark::kMillisecond);

void BM_CMTail(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    const CXCMDist dist(m, n);
    MeasureTail(state, dist, m, n, 2);
}
BENCHMARK(BM_CMTail)->Args({10, 12})->Args({20, 30})->Args({25, 47})->Args({43, 43})->Unit(
    benchmark::kMicrosecond);

void LpArgs(benchmark::internal::Benchmark* b) {
    for (int p = 1; p <= 3; ++p) {
        for (const auto& size : kSizes)
            b->Args({size[0], size[1], p});
    }
}

void BM_LpConstruct(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    const int p = static_cast<int>(state.range(2));
    // lookup = 1: p-values from the upper tail sums; 0: by pairing the half-path tables.
    MeasureConstruction(
        state, [&] { return CXLpDist(m, n, p, 1); },
        [&](const CXLpDist& dist) { state.counters["lookup"] = dist.HasTailLookup(); });
}
BENCHMARK(BM_LpConstruct)->Apply(LpArgs)->Unit(benchmark::kMillisecond);

void BM_LpTailPrebuilt(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    const int p = static_cast<int>(state.range(2));
    Guarded(state, [&] {
        CXLpDist dist(m, n, p, 1);
        MeasureTail(state, dist, m, n, p);
    });
}
BENCHMARK(BM_LpTailPrebuilt)->Apply(LpArgs)->Unit(benchmark::kMicrosecond);

void BM_LpTailPerCall(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    const int p = static_cast<int>(state.range(2));
    Guarded(state, [&] {
        CXLpDist dist(m, n, p, 0);
        MeasureTail(state, dist, m, n, p);
    });
}
BENCHMARK(BM_LpTailPerCall)->Apply(LpArgs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
