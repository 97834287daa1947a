// CXMinPProc: two passes over the same null samples. The first counts, for every gene, the null
// samples reaching its observed statistic: its unadjusted p-value, which fixes the step-down
// order. The second walks that order from its least significant gene, a block of genes at a
// time: it draws the null samples again, turns each gene's null statistics into p-values by
// sorting them and folds them into each null sample's running minimum. Memory grows with the
// block times the null samples, never with the genes times the null samples.
#include "XMinPProc.h"

#include "XCommunicator.h"
#include "XNullBatch.h"
#include "XNullEngine.h"
#include "XProgress.h"
#include "XWorkers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {
// Null statistics held at once, about 16 bytes each: the estimate, its lane and the p-value
// count.
constexpr std::size_t kBlockCells = std::size_t{1} << 20;
// The fewest genes of a block: each block draws every null sample again, which for many null
// samples would outweigh their evaluation for a block of a gene or two.
constexpr int kFewestBlockGenes = 16;
// The p-value count of a null sample whose statistic does not reach the gene's threshold: above
// every raw count, and 0 from the other processes adds nothing to it.
constexpr int kNeverCounted = INT_MAX;
// The fewest null samples of a task folding a block's p-value counts into the running minima.
constexpr int kFoldSamples = 256;
// The ints of a 64-byte cache line.
constexpr int kLineInts = 16;

int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// An undefined statistic reaches nothing and is reached by every other: the least significant.
double Defined(double x) {
    return std::isnan(x) ? -std::numeric_limits<double>::infinity() : x;
}

// The float nearest x as an unsigned number in the order of the floats. Rounding to a float
// keeps the order of the doubles, ties aside, so that a sort by this key and then by the doubles
// within each run of equal keys sorts the doubles.
std::uint32_t FloatKey(double x) {
    std::uint32_t bits;
    const float f = static_cast<float>(x);
    std::memcpy(&bits, &f, sizeof bits);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// Room of one worker for sorting a gene's lanes.
struct SortRoom {
    std::vector<std::uint64_t> item[2];
    std::vector<double> sorted;
};

// The lanes lane[0..size - 1] ascending by v[lane], and their values into room.sorted. The float
// keys less the smallest, shifted to 16 bits, are radix sorted in two passes of 8 bits with the
// lane beside each key: a gene's few hundred values need no more buckets. The doubles of each
// run of equal keys are then sorted among themselves.
void SortLanes(const double* v, int* lane, int size, SortRoom& room) {
    constexpr int kDigits = 256;
    const std::size_t n = static_cast<std::size_t>(size);
    room.item[0].resize(n);
    room.item[1].resize(n);
    room.sorted.resize(n);
    std::uint32_t low = UINT32_MAX;
    std::uint32_t high = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t k = FloatKey(v[lane[j]]);
        room.item[1][j] = k;
        low = std::min(low, k);
        high = std::max(high, k);
    }
    int shift = 0;
    while ((high - low) >> shift > 0xffffu)
        ++shift;
    std::uint32_t count[2][kDigits] = {};
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t k = (static_cast<std::uint32_t>(room.item[1][j]) - low) >> shift;
        room.item[0][j] = static_cast<std::uint64_t>(k) << 32 | static_cast<std::uint32_t>(lane[j]);
        ++count[0][k & 0xff];
        ++count[1][k >> 8];
    }
    int from = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int at = 32 + 8 * pass;
        // A digit that every key shares moves nothing.
        if (count[pass][(room.item[from][0] >> at) & 0xff] == n) continue;
        std::uint32_t next = 0;
        for (std::uint32_t& c : count[pass]) {
            const std::uint32_t here = c;
            c = next;
            next += here;
        }
        const std::vector<std::uint64_t>& in = room.item[from];
        std::vector<std::uint64_t>& out = room.item[1 - from];
        for (std::size_t j = 0; j < n; ++j)
            out[count[pass][(in[j] >> at) & 0xff]++] = in[j];
        from = 1 - from;
    }
    const std::vector<std::uint64_t>& sorted = room.item[from];
    for (std::size_t j = 0; j < n; ++j) {
        lane[j] = static_cast<int>(sorted[j] & 0xffffffffu);
        room.sorted[j] = v[lane[j]];
    }
    // A run of equal keys is sorted by the doubles, unless they are equal too: the rank
    // statistics' ties are in order already.
    for (std::size_t j = 1; j < n; ++j) {
        if (sorted[j] >> 32 != sorted[j - 1] >> 32) continue;
        const std::size_t begin = j - 1;
        std::size_t end = j + 1;
        while (end < n && sorted[end] >> 32 == sorted[begin] >> 32)
            ++end;
        const double* const first = room.sorted.data() + begin;
        const double* const last = room.sorted.data() + end;
        if (std::any_of(first + 1, last, [first](double x) { return x != *first; })) {
            std::sort(lane + begin, lane + end, [v](int x, int y) { return v[x] < v[y]; });
            for (std::size_t k = begin; k < end; ++k)
                room.sorted[k] = v[lane[k]];
        }
        j = end;
    }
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

int CXMinPProc::BlockGenes() const {
    if (blockGenes > 0) return blockGenes;
    const std::size_t cells = kBlockCells / static_cast<std::size_t>(std::max(nullSamples, 1));
    return static_cast<int>(
        std::max<std::size_t>(kFewestBlockGenes, std::min<std::size_t>(cells, INT_MAX)));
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
    std::vector<const CXSVector*> samples;
    std::vector<double> threshold;
    RankedGenes(samples, threshold);
    sampler->BeginNullSamples();
    start = *sampler;
    startRng = *generator;
    const auto report = [&](int step) {
        if (progress && step > 0) progress->Update(step, *name);
    };
    CXNullEngine engine(*test, *sampler, *generator, Workers(), serialEvaluation);
    engine.SetGenes(samples);
    std::vector<int> reach;
    {
        std::vector<int> exceed;
        engine.StepDown(B, threshold, exceed, reach, [&](int sample) {
            b = sample;
            if (sample % 2 == 0) report(sample / 2);
        });
    }
    const CXSampler end = *sampler;
    const CXRNG endRng = *generator;

    const std::vector<int> order = StepDownOrder(reach);
    const int n = static_cast<int>(order.size());
    // Over random null samples the observed assignment is one of them, in every gene's null
    // distribution as in its own p-value; its own successive minimum always counts, which the
    // results add.
    const int observedCounts = sampler->IsEnumerating() ? 0 : 1;
    std::vector<int> lowest(static_cast<std::size_t>(B), INT_MAX);
    std::vector<int> stepCount(static_cast<std::size_t>(m), 0);
    std::vector<int> pvalues;
    const int per = BlockGenes();
    // The running minima of the null samples are independent of each other: each task folds a
    // stretch of them through the whole block, its counts summed after. Stretches of whole cache
    // lines share at most a line of `lowest` with their neighbours.
    CXWorkers& workers = Workers();
    const int stretch =
        std::max(kFoldSamples, kLineInts * CeilDiv(CeilDiv(B, workers.Threads()), kLineInts));
    const int stretches = CeilDiv(B, stretch);
    std::vector<int> partial(static_cast<std::size_t>(stretches) * per);
    for (int high = n; high > 0; high -= per) {
        const int low = std::max(0, high - per);
        const int genes = high - low;
        *sampler = start;
        *generator = startRng;
        BlockPValues(engine, order, low, genes, pvalues);
        workers.Start(stretches, [&](int task, int) {
            const int from = task * stretch;
            const int to = std::min(B, from + stretch);
            int* const counts = &partial[static_cast<std::size_t>(task) * per];
            for (int k = genes - 1; k >= 0; --k) {
                const int e = order[static_cast<std::size_t>(low + k)];
                const int own = reach[static_cast<std::size_t>(e - 1)] + observedCounts;
                const int* const row = &pvalues[static_cast<std::size_t>(k) * B];
                int count = 0;
                for (int s = from; s < to; ++s) {
                    lowest[static_cast<std::size_t>(s)] =
                        std::min(lowest[static_cast<std::size_t>(s)], row[s]);
                    count += lowest[static_cast<std::size_t>(s)] <= own;
                }
                counts[k] = count;
            }
        });
        workers.Finish();
        for (int k = 0; k < genes; ++k) {
            int count = 0;
            for (int task = 0; task < stretches; ++task)
                count +=
                    partial[static_cast<std::size_t>(task) * per + static_cast<std::size_t>(k)];
            stepCount[static_cast<std::size_t>(order[static_cast<std::size_t>(low + k)] - 1)] =
                count;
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

// Only the null samples whose statistic reaches the gene's observed one (at least the pass's
// threshold, as its raw count counts them) can take a p-value count within the gene's own raw
// count: every other one is reached by all of those, by itself and, over random null samples, by
// the observed statistic. The genes that follow in the walk have raw counts no larger, so such a
// count never reaches a successive minimum that is counted, and the block gives it
// kNeverCounted. The counts of the others rest on the values that reach the threshold of the
// comparison with the lowest of them (the enumeration's tolerance below the threshold): those
// alone are sorted, with the observed statistic.
void CXMinPProc::BlockPValues(CXNullEngine& engine, const std::vector<int>& order, int first,
                              int count, std::vector<int>& pvalues) {
    const int B = nullSamples;
    const int own = CXCommunicator::First(count);
    const int mine = CXCommunicator::Count(count);
    // The engine's slot of a ranked position e is e - 1.
    std::vector<int> slots(static_cast<std::size_t>(mine));
    for (int k = 0; k < mine; ++k)
        slots[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(first + own + k)] - 1;
    // Lane B of each gene stands for its observed statistic, which is exact.
    const std::size_t size = static_cast<std::size_t>(B) + 1;
    engine.NullEstimates(B, slots, size, value, widest);
    for (std::size_t k = 0; k < static_cast<std::size_t>(mine); ++k)
        value[k * size + static_cast<std::size_t>(B)] = Defined(GetStatisticAt(slots[k] + 1));
    lanes.resize(value.size());
    selected.resize(static_cast<std::size_t>(mine));
    // The rows of this process's genes are all written below; the others add nothing to the sum.
    pvalues.resize(static_cast<std::size_t>(count) * B);
    std::fill(pvalues.begin(), pvalues.begin() + static_cast<std::ptrdiff_t>(own) * B, 0);
    std::fill(pvalues.begin() + static_cast<std::ptrdiff_t>(own + mine) * B, pvalues.end(), 0);
    CXWorkers& workers = Workers();
    std::vector<SortRoom> rooms(static_cast<std::size_t>(workers.Threads()));
    // Per gene the null samples whose estimates its counts cannot rest on.
    std::vector<std::vector<int>> open(static_cast<std::size_t>(mine));
    workers.Start(mine, [&](int k, int w) {
        SortRoom& room = rooms[static_cast<std::size_t>(w)];
        const std::size_t row = static_cast<std::size_t>(k) * size;
        std::vector<int>& unsettled = open[static_cast<std::size_t>(k)];
        const double bound = widest[static_cast<std::size_t>(k)];
        const int n = SelectLanes(&value[row], bound, &lanes[row]);
        selected[static_cast<std::size_t>(k)] = n;
        SortLanes(&value[row], &lanes[row], n, room);
        OpenLanes(room.sorted.data(), &lanes[row], n, bound, unsettled);
        int* const counts = &pvalues[static_cast<std::size_t>(own + k) * B];
        std::fill(counts, counts + B, kNeverCounted);
        if (unsettled.empty())
            CountGene(room.sorted.data(), &lanes[row], n, value[row + B], counts);
    });
    workers.Finish();
    // The open null samples are drawn again and evaluated exactly, and their genes counted.
    // (null sample, gene of the block), in the order of the null samples.
    std::vector<std::pair<int, int>> local;
    for (int k = 0; k < mine; ++k)
        for (const int s : open[static_cast<std::size_t>(k)])
            local.push_back({s, k});
    if (!local.empty()) {
        std::sort(local.begin(), local.end());
        local.erase(std::unique(local.begin(), local.end()), local.end());
        std::vector<std::pair<int, int>> wanted(local.size());
        for (std::size_t k = 0; k < local.size(); ++k)
            wanted[k] = {local[k].first, slots[static_cast<std::size_t>(local[k].second)]};
        *sampler = start;
        *generator = startRng;
        std::vector<double> exact;
        engine.ExactNullStatistics(B, wanted, exact);
        for (std::size_t k = 0; k < local.size(); ++k)
            value[static_cast<std::size_t>(local[k].second) * size +
                  static_cast<std::size_t>(local[k].first)] = Defined(exact[k]);
        workers.Start(mine, [&](int k, int w) {
            if (open[static_cast<std::size_t>(k)].empty()) return;
            SortRoom& room = rooms[static_cast<std::size_t>(w)];
            const std::size_t row = static_cast<std::size_t>(k) * size;
            const int n = selected[static_cast<std::size_t>(k)];
            SortLanes(&value[row], &lanes[row], n, room);
            CountGene(room.sorted.data(), &lanes[row], n, value[row + B],
                      &pvalues[static_cast<std::size_t>(own + k) * B]);
        });
        workers.Finish();
    }
    if (CXCommunicator::Size() > 1) CXCommunicator::Sum(pvalues);
}

// A lane is kept unless its estimate lies below the lowest threshold by more than the doubled
// bound, widened by the rounding of the comparison, as the engine's step-down settles a
// comparison: then its exact statistic lies below too. A kept lane whose estimate may fall on
// either side of the gene's own threshold is opened by OpenLanes: the threshold lies within the
// enumeration's tolerance of the observed statistic, which is sorted with the kept lanes, so that
// the lane lies within the slack of OpenLanes of it, and so does every value between.
int CXMinPProc::SelectLanes(double* v, double bound, int* lane) const {
    const int B = nullSamples;
    const double lowest = ReachedFrom(ReachedFrom(v[B]));
    // Without branches on the values, which fall on either side of the threshold at random.
    int n = 0;
    for (int s = 0; s < B; ++s) {
        const double x = Defined(v[s]);
        v[s] = x;
        const double slack = 2 * bound + std::fabs(x) * kComparisonSlack;
        lane[n] = s;
        n += (x >= lowest) | ((bound != 0) & !(std::fabs(x - lowest) > slack));
    }
    lane[n++] = B;
    return n;
}

// An estimate settles every comparison of its gene's counts when its neighbours in the sorted
// order lie further from it than twice the gene's largest bound, widened by the rounding of the
// comparison and by the enumeration's tolerance: then the estimate and the exact statistic stand
// on the same side of every value a comparison takes. The others, mostly a split and its mirror
// image, are left open.
void CXMinPProc::OpenLanes(const double* sorted, const int* lane, int size, double widest,
                           std::vector<int>& open) const {
    const int B = nullSamples;
    if (widest == 0) return;
    // One slack for the whole gene, from its largest finite value: infinite values are exact.
    int low = 0;
    int high = size - 1;
    while (low < high && std::isinf(sorted[low]))
        ++low;
    while (high > low && std::isinf(sorted[high]))
        --high;
    const double largest = std::max({1.0, std::fabs(sorted[low]), std::fabs(sorted[high])});
    const double tolerance = sampler->IsEnumerating() ? 1e-10 : 0.0;
    const double slack = tolerance * largest + 6 * widest + 2 * largest * kComparisonSlack;
    const auto mark = [&](int x) {
        if (x < B) open.push_back(x);
    };
    bool last = false; // the lane before was marked
    for (int j = 0; j + 1 < size; ++j) {
        if (sorted[j + 1] - sorted[j] > slack) {
            last = false;
            continue;
        }
        if (!last) mark(lane[j]);
        mark(lane[j + 1]);
        last = true;
    }
}

void CXMinPProc::CountGene(const double* sorted, const int* lane, int size, double observed,
                           int* counts) const {
    const int B = nullSamples;
    // Over random null samples the observed statistic is in the null distribution.
    const bool withObserved = !sampler->IsEnumerating();
    const int in = withObserved ? size : size - 1;
    // Only the lanes that reach the gene's threshold take a count.
    const double threshold = ReachedFrom(observed);
    // The thresholds grow with the values: the first value reaching one never falls back.
    int reached = 0;
    int below = 0; // the values of the distribution before `reached`
    for (int j = 0; j < size; ++j) {
        if (lane[j] == B || sorted[j] < threshold) continue;
        const double t = ReachedFrom(sorted[j]);
        while (reached < size && sorted[reached] < t) {
            below += withObserved || lane[reached] != B;
            ++reached;
        }
        counts[lane[j]] = in - below;
    }
}
