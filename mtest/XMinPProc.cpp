// CXMinPProc: two passes over the same null samples. The first counts, for every gene, the null
// samples reaching its observed statistic: its unadjusted p-value, which fixes the step-down
// order. The second walks that order from its least significant gene, a block of genes at a
// time: it draws the null samples again, turns each gene's null statistics into p-values by
// sorting them and folds them into each null sample's running minimum. Memory grows with the
// block times the null samples, never with the genes times the null samples.
#include "XMinPProc.h"

#include "XCommunicator.h"
#include "XNullEngine.h"
#include "XProgress.h"
#include "XWorkers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace {
// Null statistics held at once: value and bound per cell, and a p-value count.
constexpr std::size_t kBlockCells = std::size_t{1} << 20;

// An undefined statistic reaches nothing and is reached by every other: the least significant.
double Defined(double x) {
    return std::isnan(x) ? -std::numeric_limits<double>::infinity() : x;
}
} // namespace

void CXMinPProc::ComputeAdjPVals(CXProgress& progress, CXString& name) {
    int b = 0;
    int i = 0;
    Run(&progress, &name, b, i);
}

void CXMinPProc::ComputeAdjPVals(int& b, int& i) {
    Run(nullptr, nullptr, b, i);
}

double CXMinPProc::Reached(double x) const {
    return std::isfinite(x) ? ReachedFrom(x) : x;
}

int CXMinPProc::BlockGenes() const {
    if (blockGenes > 0) return blockGenes;
    return static_cast<int>(std::max<std::size_t>(1, kBlockCells / std::max(nullSamples, 1)));
}

std::vector<int> CXMinPProc::StepDownOrder(const std::vector<int>& reach) const {
    std::vector<int> order;
    for (int e = 1; e <= hypotheses; ++e)
        if (HasResampledPValue(e)) order.push_back(e);
    // Ranked positions ascend with decreasing statistics: a stable sort keeps that among ties.
    std::stable_sort(order.begin(), order.end(), [&reach](int x, int y) {
        return reach[static_cast<std::size_t>(x - 1)] < reach[static_cast<std::size_t>(y - 1)];
    });
    return order;
}

void CXMinPProc::Run(CXProgress* progress, CXString* name, int& b, int& i) {
    const int m = hypotheses;
    const int B = nullSamples;
    PrepareData();
    std::vector<const CXSVector*> samples(static_cast<std::size_t>(m));
    std::vector<double> threshold(static_cast<std::size_t>(m));
    for (int e = 1; e <= m; ++e) {
        samples[e - 1] = &GetSampleAt(e);
        threshold[e - 1] = ReachedFrom(GetStatisticAt(e));
    }
    sampler->BeginNullSamples();
    start = *sampler;
    startRng = *generator;
    const auto report = [&](int step) {
        if (progress && step > 0) progress->Update(step, *name);
    };
    std::vector<int> reach;
    {
        CXNullEngine engine(*test, *sampler, *generator, Workers(), serialEvaluation);
        engine.SetGenes(samples);
        std::vector<int> exceed;
        engine.StepDown(B, threshold, exceed, reach, [&](int sample) {
            b = sample;
            if (sample % 2 == 0) report(sample / 2);
        });
    }
    const CXSampler end = *sampler;
    const CXRNG endRng = *generator;

    // The second pass holds the genes in the step-down order.
    const std::vector<int> order = StepDownOrder(reach);
    const int n = static_cast<int>(order.size());
    std::vector<const CXSVector*> ordered(static_cast<std::size_t>(n));
    std::vector<double> observed(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        ordered[static_cast<std::size_t>(k)] = samples[static_cast<std::size_t>(order[k] - 1)];
        observed[static_cast<std::size_t>(k)] = GetStatisticAt(order[k]);
    }
    CXNullEngine engine(*test, *sampler, *generator, Workers(), serialEvaluation);
    engine.SetGenes(ordered);
    // Over random null samples the observed assignment is one of them, in every gene's null
    // distribution as in its own p-value; its own successive minimum always counts, which the
    // results add.
    const int observedCounts = sampler->IsEnumerating() ? 0 : 1;
    std::vector<int> lowest(static_cast<std::size_t>(B), INT_MAX);
    std::vector<int> stepCount(static_cast<std::size_t>(m), 0);
    std::vector<int> pvalues;
    const int per = BlockGenes();
    for (int high = n; high > 0; high -= per) {
        const int low = std::max(0, high - per);
        *sampler = start;
        *generator = startRng;
        BlockPValues(engine, low, high - low, observed, pvalues);
        for (int k = high - low - 1; k >= 0; --k) {
            const int e = order[static_cast<std::size_t>(low + k)];
            const int own = reach[static_cast<std::size_t>(e - 1)] + observedCounts;
            const int* const row = &pvalues[static_cast<std::size_t>(k) * B];
            int count = 0;
            for (int s = 0; s < B; ++s) {
                lowest[static_cast<std::size_t>(s)] =
                    std::min(lowest[static_cast<std::size_t>(s)], row[s]);
                count += lowest[static_cast<std::size_t>(s)] <= own;
            }
            stepCount[static_cast<std::size_t>(e - 1)] = count;
        }
        const long long done = n - low;
        report(B / 2 + static_cast<int>((B - B / 2) * done / n));
    }
    *sampler = end;
    *generator = endRng;
    b = B + 1;
    i = m + 1;

    for (int e = 1; e <= m; ++e) {
        if (HasResampledPValue(e)) continue;
        GetAdjPValAt(e) = UndefinedPValue();
        GetRawPValAt(e) = UndefinedPValue();
    }
    double a = 0.0;
    for (const int e : order) {
        const int r = reach[static_cast<std::size_t>(e - 1)];
        GetMarginalCountAt(e) = r;
        GetRawPValAt(e) = static_cast<double>(r) / B;
        GetCountAt(e) = stepCount[static_cast<std::size_t>(e - 1)];
        a = std::max(a, static_cast<double>(GetCountAt(e)) / B);
        GetAdjPValAt(e) = a;
    }
    RestoreData();
    // The report lists the genes in the step-down order, the undefined ones last as ranked.
    std::vector<int> genes;
    for (const int e : order)
        genes.push_back(IndexAt(e));
    for (int e = 1; e <= m; ++e)
        if (!HasResampledPValue(e)) genes.push_back(IndexAt(e));
    for (int p = 1; p <= m; ++p)
        IndexAt(p) = genes[static_cast<std::size_t>(p - 1)];
}

void CXMinPProc::BlockPValues(CXNullEngine& engine, int first, int count,
                              const std::vector<double>& observed, std::vector<int>& pvalues) {
    const int B = nullSamples;
    const int own = CXCommunicator::First(count);
    const int mine = CXCommunicator::Count(count);
    std::vector<double> value;
    std::vector<double> bound;
    engine.NullEstimates(B, first + own, mine, value, bound);
    for (double& v : value)
        v = Defined(v);
    SettleEstimates(engine, first + own, mine, observed, value, bound);
    pvalues.assign(static_cast<std::size_t>(count) * B, 0);
    const bool withObserved = !sampler->IsEnumerating();
    CXWorkers& workers = Workers();
    std::vector<std::vector<double>> sorted(static_cast<std::size_t>(workers.Threads()));
    workers.Start(mine, [&](int k, int w) {
        std::vector<double>& s = sorted[static_cast<std::size_t>(w)];
        const double* const v = &value[static_cast<std::size_t>(k) * B];
        s.assign(v, v + B);
        if (withObserved) s.push_back(observed[static_cast<std::size_t>(first + own + k)]);
        std::sort(s.begin(), s.end());
        const int size = static_cast<int>(s.size());
        int* const row = &pvalues[static_cast<std::size_t>(own + k) * B];
        for (int j = 0; j < B; ++j)
            row[j] = size - static_cast<int>(std::lower_bound(s.begin(), s.end(), Reached(v[j])) -
                                             s.begin());
    });
    workers.Finish();
    if (CXCommunicator::Size() > 1) CXCommunicator::Sum(pvalues);
}

// An estimate settles every comparison of its gene's counts when no other statistic of the gene
// (the observed one included) lies within twice the gene's largest bound, widened by the rounding
// of the comparison and by the enumeration's tolerance, of it: then the estimate and the exact
// statistic stand on the same side of every value a comparison takes. The others, mostly a split
// and its mirror image, are evaluated exactly.
void CXMinPProc::SettleEstimates(CXNullEngine& engine, int first, int count,
                                 const std::vector<double>& observed, std::vector<double>& value,
                                 const std::vector<double>& bound) {
    const int B = nullSamples;
    const double tolerance = sampler->IsEnumerating() ? 1e-10 : 0.0;
    std::vector<std::vector<std::pair<int, int>>> open(static_cast<std::size_t>(count));
    CXWorkers& workers = Workers();
    std::vector<std::vector<int>> index(static_cast<std::size_t>(workers.Threads()));
    workers.Start(count, [&](int k, int w) {
        const std::size_t row = static_cast<std::size_t>(k) * B;
        const double* const v = &value[row];
        const double* const u = &bound[row];
        const double widest = *std::max_element(u, u + B);
        if (widest == 0) return;
        const double t = Defined(observed[static_cast<std::size_t>(first + k)]);
        // Lane B stands for the observed statistic, which is exact.
        const auto at = [&](int j) { return j == B ? t : v[j]; };
        std::vector<int>& idx = index[static_cast<std::size_t>(w)];
        idx.resize(static_cast<std::size_t>(B) + 1);
        std::iota(idx.begin(), idx.end(), 0);
        std::sort(idx.begin(), idx.end(), [&](int x, int y) { return at(x) < at(y); });
        std::vector<char> mark(static_cast<std::size_t>(B), 0);
        for (int j = 0; j < B; ++j) {
            const int x = idx[static_cast<std::size_t>(j)];
            const int y = idx[static_cast<std::size_t>(j) + 1];
            const double lo = at(x);
            const double hi = at(y);
            const double scale = std::max({1.0, std::fabs(lo), std::fabs(hi)});
            const double slack =
                tolerance * scale + 6 * widest + (std::fabs(lo) + std::fabs(hi)) * 0x1p-50;
            if (hi - lo > slack) continue;
            if (x < B && u[x] != 0) mark[static_cast<std::size_t>(x)] = 1;
            if (y < B && u[y] != 0) mark[static_cast<std::size_t>(y)] = 1;
        }
        for (int s = 0; s < B; ++s)
            if (mark[static_cast<std::size_t>(s)]) open[static_cast<std::size_t>(k)].push_back({s, k});
    });
    workers.Finish();
    std::vector<std::pair<int, int>> wanted;
    for (const auto& gene : open)
        wanted.insert(wanted.end(), gene.begin(), gene.end());
    if (wanted.empty()) return;
    std::sort(wanted.begin(), wanted.end());
    for (auto& w : wanted)
        w.second += first;
    *sampler = start;
    *generator = startRng;
    std::vector<double> exact;
    engine.ExactNullStatistics(B, wanted, exact);
    for (std::size_t k = 0; k < wanted.size(); ++k)
        value[static_cast<std::size_t>(wanted[k].second - first) * B + wanted[k].first] =
            Defined(exact[k]);
}
