// EstimateEuclidean against the exact serial N-test statistics: nanoseconds per gene and null
// sample for 43 + 43 and 100 + 100 slides, over permutations and bootstrap samples.
#include "XEuclidean.h"
#include "XEuclideanEstimate.h"
#include "XRNG.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// Times two ways of evaluating the same null samples. Workload builds the genes with their sorting
// order and one group of kLanes samples, held both as drawn positions and as counts per slide.
// BM_Estimate passes the whole group to EstimateEuclidean in one call per gene, while BM_Exact
// replays the lanes one by one through a CXAssignment. Both figures are divided by their own
// number of genes times kLanes, so they compare although the gene counts differ.
constexpr int kGenes = 2000;

// kGenes genes of normal data in the engine's layout, and one lane group of random null samples.
struct Workload {
    int m = 0;
    int n = 0;
    std::vector<double> values;
    std::vector<int> order;
    std::vector<double> sorted;
    // Stored lane by lane: position[l * n + i] is the slide, counted from 0, that lane l draws at
    // place i; places 0 to m - 1 form group A.
    std::vector<int> position;
    // Stored slide by slide: countA[s * kLanes + l] is how often lane l draws slide s into group
    // A, so the lanes of one slide lie side by side.
    std::vector<double> countA;
    std::vector<double> countB;
    std::vector<int> inUse;
    // Holds pointers into the vectors above, so those must keep their size once the constructor
    // has set it.
    CXLaneGroup group;

    Workload(int size, bool bootstrap) : m(size), n(2 * size) {
        // Fixed seeds give the cases of one shape, plain or normalized, identical genes and
        // samples.
        Srand(1, 2, 3, 4);
        const std::size_t cells = static_cast<std::size_t>(kGenes) * n;
        values.resize(cells);
        order.resize(cells);
        sorted.resize(cells);
        for (int g = 0; g < kGenes; ++g) {
            double* const v = &values[static_cast<std::size_t>(g) * n];
            int* const o = &order[static_cast<std::size_t>(g) * n];
            for (int s = 0; s < n; ++s)
                v[s] = 8 + Normal01();
            std::iota(o, o + n, 0);
            // Sorts slide numbers by their values: 9, 7, 8 give the order 1, 2, 0 and the sorted
            // values 7, 8, 9.
            std::sort(o, o + n, [v](int a, int b) { return v[a] < v[b]; });
            for (int k = 0; k < n; ++k)
                sorted[static_cast<std::size_t>(g) * n + k] = v[o[k]];
        }
        position.resize(static_cast<std::size_t>(kLanes) * n);
        countA.assign(static_cast<std::size_t>(n) * kLanes, 0);
        countB.assign(static_cast<std::size_t>(n) * kLanes, 0);
        inUse.assign(static_cast<std::size_t>(n), 1);
        for (int l = 0; l < kLanes; ++l) {
            int* const p = &position[static_cast<std::size_t>(l) * n];
            std::iota(p, p + n, 0);
            // Shuffles from the back by swaps alone, so the lane remains a permutation of the
            // slides.
            for (int i = n - 1; i > 0; --i)
                std::swap(p[i], p[static_cast<int>(Drand() * (i + 1))]);
            if (bootstrap)
                for (int i = 0; i < n; ++i)
                    p[i] = static_cast<int>(Drand() * n);
            // Counts are taken after the bootstrap draws so that they agree with position. With m
            // = 43, p[50] = 7 adds 1 to countB[7 * kLanes + l].
            for (int i = 0; i < n; ++i)
                (i < m ? countA : countB)[static_cast<std::size_t>(p[i]) * kLanes + l] += 1;
        }
        group.lanes = kLanes;
        group.slides = n;
        group.mA = m;
        group.mB = m;
        group.bootstrap = bootstrap;
        group.position = position.data();
        group.countA = countA.data();
        group.countB = countB.data();
        group.inUse = inUse.data();
    }

    // The view points into the Workload's arrays and copies no values, so it must not outlive
    // them; g counts from 0.
    CXGeneView Gene(int g) const {
        const std::size_t at = static_cast<std::size_t>(g) * n;
        return {n, &values[at], &order[at], &sorted[at]};
    }
};

// Seconds per gene and null sample, shown with its SI prefix: "20n" is 20 nanoseconds.
void CountEvaluations(benchmark::State& state, int genes) {
    // The evaluations of one iteration are multiplied by the iterations and divided by the
    // measured time; kInvert then turns that rate into seconds per evaluation.
    state.counters["time_per_gene_and_sample"] = benchmark::Counter(
        static_cast<double>(genes) * kLanes,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Estimate(benchmark::State& state) {
    const Workload w(static_cast<int>(state.range(0)), state.range(1) != 0);
    const bool normalized = state.range(2) != 0;
    double value[kLanes];
    double bound[kLanes];
    for (auto _ : state) {
        for (int g = 0; g < kGenes; ++g) {
            EstimateEuclidean(w.Gene(g), w.group, normalized, value, bound);
            // Marks the results as used, since otherwise the compiler could drop the work that
            // yields them.
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(bound);
        }
    }
    CountEvaluations(state, kGenes);
}

// The exact statistic through the class, as the serial procedure evaluates it: every gene
// under one assignment, then the next assignment.
template <EuclideanForm form> void BM_Exact(benchmark::State& state) {
    const Workload w(static_cast<int>(state.range(0)), state.range(1) != 0);
    // Only the first 200 of the kGenes genes are copied; CountEvaluations gets this number too, so
    // the figure stays per gene.
    constexpr int genes = 200;
    std::vector<CXSVector> data;
    for (int g = 0; g < genes; ++g) {
        CXSVector v(w.n);
        for (int s = 0; s < w.n; ++s)
            v.GetAt(s + 1) = w.values[static_cast<std::size_t>(g) * w.n + s];
        data.push_back(v);
    }
    CXEuclidean test(w.m, w.m, 0, 0, form);
    CXAssignment a(w.n, w.m, std::vector<int>(static_cast<std::size_t>(w.n), 1));
    for (auto _ : state) {
        // Filling the assignment is timed as well, but its cost is spread over all the genes
        // evaluated under it.
        for (int l = 0; l < kLanes; ++l) {
            const int* const p = &w.position[static_cast<std::size_t>(l) * w.n];
            // Places count from 0 but drawn slides from 1, hence the + 1 on the slide alone.
            for (int i = 0; i < w.n; ++i)
                a.SetDrawn(i, p[i] + 1);
            for (const CXSVector& v : data)
                benchmark::DoNotOptimize(test.ComputeStatistic(v, a));
        }
    }
    CountEvaluations(state, genes);
}

// On a shared machine the fastest of several repetitions (--benchmark_repetitions=N) is the
// figure least disturbed by other work.
double Fastest(const std::vector<double>& v) {
    // Needs at least one value: for an empty vector min_element returns end(), which must not be
    // dereferenced.
    return *std::min_element(v.begin(), v.end());
}

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"m", "bootstrap", "normalized"});
    for (const int m : {43, 100})
        for (const int bootstrap : {0, 1})
            for (const int normalized : {0, 1})
                b->Args({m, bootstrap, normalized});
}
void ExactShapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"m", "bootstrap"});
    // Permutations only: the second argument, bootstrap, is 0 for both sizes.
    for (const int m : {43, 100})
        b->Args({m, 0});
}
} // namespace

BENCHMARK(BM_Estimate)
    ->Apply(Shapes)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);
// The form is fixed at compile time here, so each form is registered separately, where BM_Estimate
// reads it from its third argument.
BENCHMARK_TEMPLATE(BM_Exact, EuclideanForm::Plain)
    ->Apply(ExactShapes)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK_TEMPLATE(BM_Exact, EuclideanForm::Normalized)
    ->Apply(ExactShapes)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();
