// Exact tail probabilities of tied genes: the time of one p-value for Kolmogorov-Smirnov, Cramer-
// von Mises and L1 on realistic tied genes (values rounded to one decimal, or distinct values but
// a few tied pairs), next to today's untied p-value for the same sizes; one gene per iteration.
#include "XCMDist.h"
#include "XKSDist.h"
#include "XTiedDist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

enum class GeneKind { RoundedToOneDecimal, FewTiedPairs, Untied };

struct TiedGene {
    std::vector<int> runs;
    std::int64_t maxAbs = 0;
    std::int64_t sums[3] = {0, 0, 0}; // powers 1 and 2 of the observed split
};

// Group A draws from N(0, 1), group B from N(0.3, 1), so the p-values are those of a weak effect.
TiedGene MakeGene(int mA, int mB, GeneKind kind, std::mt19937& rng) {
    std::normal_distribution<double> normal;
    std::vector<std::pair<double, int>> values; // value, 1 for group A
    for (int i = 0; i < mA + mB; ++i) {
        double v = normal(rng) + (i < mA ? 0.0 : 0.3);
        if (kind == GeneKind::RoundedToOneDecimal) v = std::round(v * 10.0) / 10.0;
        values.emplace_back(v, i < mA ? 1 : 0);
    }
    if (kind == GeneKind::FewTiedPairs)
        for (int t = 0; t < 3; ++t)
            values[2 * t + 1].first = values[mA + t].first;
    std::sort(values.begin(), values.end());
    const int g = std::gcd(mA, mB);
    const std::int64_t rA = mA / g, rB = mB / g;
    TiedGene gene;
    std::int64_t pos = 0;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t end = i;
        while (end < values.size() && values[end].first == values[i].first)
            pos += values[end++].second ? rB : -rA;
        const std::int64_t c = static_cast<std::int64_t>(end - i), a = pos < 0 ? -pos : pos;
        gene.runs.push_back(static_cast<int>(c));
        gene.maxAbs = std::max(gene.maxAbs, a);
        gene.sums[1] += c * a;
        gene.sums[2] += c * a * a;
        i = end;
    }
    return gene;
}

std::vector<TiedGene> MakeGenes(int mA, int mB, GeneKind kind) {
    std::mt19937 rng(20);
    std::vector<TiedGene> genes;
    for (int i = 0; i < 64; ++i)
        genes.push_back(MakeGene(mA, mB, kind, rng));
    return genes;
}

// Arguments: mA, mB, gene kind, power (0 for Kolmogorov-Smirnov).
void BM_TiedTail(benchmark::State& state) {
    const int mA = static_cast<int>(state.range(0)), mB = static_cast<int>(state.range(1));
    const auto kind = static_cast<GeneKind>(state.range(2));
    const int power = static_cast<int>(state.range(3));
    const std::vector<TiedGene> genes = MakeGenes(mA, mB, kind);
    double runs = 0.0;
    for (const TiedGene& g : genes)
        runs += static_cast<double>(g.runs.size()) / genes.size();
    std::size_t i = 0;
    for (auto _ : state) {
        const TiedGene& g = genes[i++ % genes.size()];
        const double p =
            power == 0 ? TiedTailProbability(TiedStatistic::MaxAbs, 1, g.runs, mA, mB, g.maxAbs)
                       : TiedTailProbability(TiedStatistic::SumOfPowers, power, g.runs, mA, mB,
                                             g.sums[power]);
        benchmark::DoNotOptimize(p);
    }
    state.counters["runs"] = benchmark::Counter(runs, benchmark::Counter::kAvgThreads);
}

void TiedArguments(benchmark::internal::Benchmark* b) {
    for (const auto& size : {std::pair{40, 8}, std::pair{100, 100}})
        for (GeneKind kind : {GeneKind::RoundedToOneDecimal, GeneKind::FewTiedPairs})
            for (int power : {0, 2, 1})
                b->Args({size.first, size.second, static_cast<int>(kind), power});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_TiedTail)->Apply(TiedArguments);
// Every thread keeps its own buffers: the time per gene should not grow with the threads.
BENCHMARK(BM_TiedTail)->Args({40, 8, 0, 2})->Args({40, 8, 0, 0})->Threads(8)->UseRealTime();

// Today's untied p-values of the same sizes, per gene: Kolmogorov-Smirnov from its band walk,
// Cramer-von Mises from the table built once per design (its construction is not counted).
void BM_UntiedKSTail(benchmark::State& state) {
    const int mA = static_cast<int>(state.range(0)), mB = static_cast<int>(state.range(1));
    const std::vector<TiedGene> genes = MakeGenes(mA, mB, GeneKind::Untied);
    const CXKSDist dist(mA, mB);
    const double lcm = static_cast<double>(std::lcm(mA, mB));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dist.GetTailProb(genes[i++ % genes.size()].maxAbs / lcm));
}
BENCHMARK(BM_UntiedKSTail)->Args({40, 8})->Args({100, 100})->Unit(benchmark::kMicrosecond);

void BM_UntiedCMTail(benchmark::State& state) {
    const int mA = static_cast<int>(state.range(0)), mB = static_cast<int>(state.range(1));
    const std::vector<TiedGene> genes = MakeGenes(mA, mB, GeneKind::Untied);
    const CXCMDist dist(mA, mB);
    const int g = std::gcd(mA, mB);
    const double x = static_cast<double>(mA / g + mB / g);
    const double divisor = x * x * mA * mB;
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dist.GetTailProb(genes[i++ % genes.size()].sums[2] / divisor));
}
BENCHMARK(BM_UntiedCMTail)->Args({40, 8})->Unit(benchmark::kMicrosecond);

void BM_UntiedCMConstruct(benchmark::State& state) {
    for (auto _ : state) {
        const CXCMDist dist(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(&dist);
    }
}
BENCHMARK(BM_UntiedCMConstruct)->Args({40, 8})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
