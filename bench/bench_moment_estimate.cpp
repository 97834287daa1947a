// The batched pooled t and Welch estimates with their bounds against the serial statistics:
// nanoseconds per gene and null sample for 43 + 43 and 100 + 100 slides, by permutation and by
// bootstrap.
#include "XMomentEstimate.h"
#include "XTTest.h"
#include "XWelch.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {
// Times batched estimates and serial statistics over the same genes and null samples. Workload
// draws kGroups groups of kLanes samples from a fixed seed and keeps each as positions and as
// counts per slide. BM_Estimate hands a whole group to the estimate, gene by gene, while BM_Serial
// writes one lane after another into a CXAssignment and runs all genes under it. Report divides
// both times by the same number of evaluations, so the figures can be set side by side.
constexpr int kGenes = 4096;
constexpr int kGroups = 4;

// Genes of normal-looking log values in one block, and kGroups lane groups of null samples.
struct Workload {
    int nA;
    // Must stay declared before values and inUse, whose sizes are computed from it: members are
    // initialized in order of declaration.
    int slides;
    bool bootstrap;
    std::vector<double> values;
    // A second copy of values in the form ComputeStatistic takes, with slides numbered from 1.
    std::vector<CXSVector> genes;
    // position[k][l * slides + p] is the slide, counted from 0, that lane l of group k draws at
    // place p.
    std::vector<std::vector<int>> position;
    // Indexed the other way round, countA[k][s * kLanes + l], so that the lanes of one slide are
    // neighbours.
    std::vector<std::vector<double>> countA;
    std::vector<std::vector<double>> countB;
    std::vector<int> inUse;

    Workload(int nA, bool bootstrap)
        : nA(nA), slides(2 * nA), bootstrap(bootstrap),
          values(static_cast<std::size_t>(kGenes) * slides), inUse(slides, 1) {
        std::mt19937_64 rng(42);
        std::normal_distribution<double> normal(8, 1);
        for (double& v : values)
            v = normal(rng);
        for (int g = 0; g < kGenes; ++g) {
            genes.emplace_back(slides);
            for (int s = 0; s < slides; ++s)
                genes.back().GetAt(s + 1) = values[static_cast<std::size_t>(g) * slides + s];
        }
        std::vector<int> pool(slides);
        for (int s = 0; s < slides; ++s)
            pool[s] = s;
        std::uniform_int_distribution<int> pick(0, slides - 1);
        for (int k = 0; k < kGroups; ++k) {
            position.emplace_back(static_cast<std::size_t>(kLanes) * slides);
            countA.emplace_back(static_cast<std::size_t>(kLanes) * slides, 0.0);
            countB.emplace_back(static_cast<std::size_t>(kLanes) * slides, 0.0);
            for (int l = 0; l < kLanes; ++l) {
                // Each lane shuffles on from the order the last one left, which is still a
                // permutation. Under bootstrap the pool is shuffled too, but pick alone chooses
                // the slides, with repeats.
                std::shuffle(pool.begin(), pool.end(), rng);
                for (int p = 0; p < slides; ++p) {
                    const int s = bootstrap ? pick(rng) : pool[p];
                    // The place decides the group: with nA = 43, place 42 counts in countA and
                    // place 43 in countB.
                    position[k][l * slides + p] = s;
                    (p < nA ? countA : countB)[k][s * kLanes + l] += 1;
                }
            }
        }
    }

    // The order and the sorted values are null, so only an estimate that works from the plain
    // values can take this view.
    CXGeneView Gene(int g) const {
        return {slides, values.data() + static_cast<std::size_t>(g) * slides, nullptr, nullptr};
    }

    // Built from pointers into the Workload's vectors, so the group must not outlive the Workload.
    CXLaneGroup Group(int k) const {
        CXLaneGroup group;
        group.lanes = kLanes;
        group.slides = slides;
        group.mA = nA;
        group.mB = slides - nA;
        group.bootstrap = bootstrap;
        group.position = position[k].data();
        group.countA = countA[k].data();
        group.countB = countB[k].data();
        group.inUse = inUse.data();
        return group;
    }
};

void Report(benchmark::State& state) {
    // Must match the loops of both benchmarks: one iteration covers 4096 * 4 = 16,384 genes and
    // groups, times kLanes.
    const double evaluations = static_cast<double>(kGenes) * kGroups * kLanes;
    // Seconds per gene and null sample, shown with its SI prefix: "5n" is 5 nanoseconds.
    state.counters["time_per_gene_and_sample"] = benchmark::Counter(
        evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <void (*Estimate)(const CXGeneView&, const CXLaneGroup&, double*, double*, ESide)>
void BM_Estimate(benchmark::State& state) {
    const Workload work(static_cast<int>(state.range(0)), state.range(1) != 0);
    double value[kLanes], bound[kLanes];
    for (auto _ : state)
        for (int k = 0; k < kGroups; ++k) {
            // Set up once per group, outside the gene loop, so its cost hardly enters the time per
            // gene.
            const CXLaneGroup group = work.Group(k);
            for (int g = 0; g < kGenes; ++g) {
                Estimate(work.Gene(g), group, value, bound, ESide::TwoSided);
                benchmark::DoNotOptimize(value);
                benchmark::DoNotOptimize(bound);
            }
        }
    Report(state);
}

// The serial statistic, one assignment at a time for all genes, as the procedure runs it.
template <typename Test> void BM_Serial(benchmark::State& state) {
    const Workload work(static_cast<int>(state.range(0)), state.range(1) != 0);
    Test test(work.nA, work.slides - work.nA, 0, 0);
    // One assignment serves all lanes: the loop over p overwrites every place, so no draw of the
    // previous lane remains.
    CXAssignment a(work.slides, work.nA, std::vector<int>(work.slides, 1), work.bootstrap);
    for (auto _ : state)
        for (int k = 0; k < kGroups; ++k)
            for (int l = 0; l < kLanes; ++l) {
                const int* lane = work.position[k].data() + l * work.slides;
                for (int p = 0; p < work.slides; ++p)
                    a.SetDrawn(p, lane[p] + 1);
                // Genes form the innermost loop, so filling the assignment is shared by kGenes
                // statistics.
                for (const CXSVector& gene : work.genes)
                    benchmark::DoNotOptimize(test.ComputeStatistic(gene, a));
            }
    Report(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"nA", "bootstrap"});
    for (int nA : {43, 100})
        for (int bootstrap : {0, 1})
            b->Args({nA, bootstrap});
    b->Unit(benchmark::kMillisecond);
}
} // namespace

BENCHMARK(BM_Estimate<EstimatePooledT>)->Apply(Sizes);
BENCHMARK(BM_Estimate<EstimateWelch>)->Apply(Sizes);
BENCHMARK(BM_Serial<CXTTest>)->Apply(Sizes);
BENCHMARK(BM_Serial<CXWelch>)->Apply(Sizes);

BENCHMARK_MAIN();
