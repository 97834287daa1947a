// CXNullEngine: the calling thread draws batch k + 1 while the workers count batch k. A worker
// takes up to eight lane groups and walks the genes in tiles that stay in its L2 cache while
// each of its groups passes over them.
#include "XNullEngine.h"

#include "XCommunicator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <typeinfo>

namespace {
constexpr int kGroupsPerTask = 8;
// Half of a typical L2 cache: a tile and the batch's counts of the task's groups fit together.
constexpr std::size_t kTileBytes = 192 * 1024;
// The null samples of a gene that a worker of Marginal draws and counts at a time: its batch
// stays within the L2 cache for the tests that store copy counts.
constexpr int kMarginalLanes = 512;
// The most null samples of a stretch of Marginal: its recorded draws of permutations, two bytes
// each of the n - 1 draws of a sample, stay within about a megabyte for a hundred slides.
constexpr unsigned long long kStretchSamples = 6144;
// The null samples of a chunk of minP's estimates: their batch stays within the L2 cache while
// each gene of a task passes over it.
constexpr int kChunkLanes = 256;
// The tasks per thread of a chunk of minP's estimates: enough to keep the workers busy while the
// calling thread draws the next chunk.
constexpr int kEstimateTasksPerThread = 4;

int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// The most groups a task (8, 4, 2 or 1) whose tasks still keep the threads busy: at least 85 % of
// the rounds that the slowest thread runs are full.
int GroupsPerTask(int groups, int threads) {
    for (const int per : {kGroupsPerTask, 4, 2}) {
        const int tasks = CeilDiv(groups, per);
        const int rounds = CeilDiv(tasks, threads);
        if (tasks >= threads && tasks >= 0.85 * rounds * threads) return per;
    }
    return 1;
}
// A bound of 0 says the estimate is the exact statistic. Otherwise the estimate settles both
// comparisons of the step-down, with the threshold and with the running largest statistic,
// unless either lies within the bound (doubled, and widened by the rounding of the comparison
// itself): the comparison is open, and the exact statistic must decide it. So the running
// largest statistic is always exact, and every comparison gives what the exact statistic gives.
inline bool Open(double value, double bound, double threshold, double highest) {
    if (bound == 0) return false;
    const double slack = 2 * bound + std::fabs(value) * kComparisonSlack;
    const bool nearThreshold = !std::isnan(threshold) && !(std::fabs(value - threshold) > slack);
    const bool mayRaise = !(value + slack < highest);
    return nearThreshold || mayRaise;
}
} // namespace

// The running largest statistic of the step-down starts below every statistic of the pass: an
// absolute value is 0 or more, a one-sided statistic may be any number, and a start at 0 would
// count every null sample against a gene whose observed statistic is 0 or below.
double CXNullEngine::LowestStatistic() const {
    return test.Side() == ESide::TwoSided ? 0.0 : -std::numeric_limits<double>::infinity();
}

CXNullEngine::CXNullEngine(const IXUTSTest& t, CXSampler& s, CXRNG& generator, CXWorkers& w,
                           bool oneByOne)
    : test(t), sampler(s), rng(generator), workers(w), serial(oneByOne || !t.EvaluatesInBatches()) {
}

void CXNullEngine::SetGenes(const std::vector<const CXSVector*>& genes) {
    if (serial) {
        rows = genes;
        return;
    }
    CXGeneBlock::Order order = CXGeneBlock::Order::None;
    if (test.UsesSlideWeights())
        order = CXGeneBlock::Order::FromIndex;
    else if (test.ReadsSortedGenes())
        order = CXGeneBlock::Order::Sort;
    block.Build(genes, !test.UsesSlideWeights(), order, workers);
    block.Prepare(test);
}

void CXNullEngine::ResetWorkers(int slots) {
    perWorker.resize(static_cast<std::size_t>(workers.Threads()));
    for (Worker& w : perWorker) {
        w.exceed.assign(static_cast<std::size_t>(slots), 0);
        w.reach.assign(static_cast<std::size_t>(slots), 0);
        w.scratch.assign(static_cast<std::size_t>(test.ScratchSize()), 0.0);
    }
}

void CXNullEngine::ResetBatch(CXNullBatch& batch, int lanes) const {
    const CXAssignment& a = sampler.Current();
    batch.Reset(lanes, a.Slides(), a.SizeA(), a.SizeB(), a.WithReplacement(),
                test.UsesSlideWeights(), a.SlidesInUse());
}

void CXNullEngine::ResetBatches(int lanes) {
    for (CXNullBatch& batch : batches)
        ResetBatch(batch, lanes);
}

void CXNullEngine::ResetDrawers(int lanes) {
    for (Worker& w : perWorker) {
        w.sampler.emplace(sampler);
        w.rng.emplace(rng);
        ResetBatch(w.batch, lanes);
    }
}

bool CXNullEngine::DrawsInParallel() const {
    // One thread of one process draws the stream in order at less cost: nothing to skip, and
    // permutations need no moves.
    const bool alone = workers.Threads() == 1 && CXCommunicator::Size() == 1;
    return !alone && typeid(sampler) == typeid(CXSampler);
}

void CXNullEngine::Locate(const Start& base, unsigned long long from,
                          const std::vector<unsigned long long>& offsets, unsigned long long pass,
                          std::vector<Start>& starts,
                          std::vector<std::vector<std::uint16_t>>* drawn) {
    const std::size_t count = offsets.size();
    starts.assign(count, base);
    switch (base.sampler.NullScheme()) {
    case CXSampler::ENullScheme::Enumeration: {
        // Nothing drawn: a walk from rank to rank, pass after pass.
        Start walk = base;
        unsigned long long at = from;
        for (std::size_t k = 0; k < count; ++k) {
            while (at < offsets[k]) {
                if (pass > 0 && at % pass == 0) walk.sampler.BeginNullSamples();
                const unsigned long long stop =
                    pass > 0 ? std::min(offsets[k], (at / pass + 1) * pass) : offsets[k];
                walk.sampler.SkipNullSamples(walk.rng, stop - at);
                at = stop;
            }
            starts[k] = walk;
        }
        return;
    }
    case CXSampler::ENullScheme::Replacement:
    case CXSampler::ENullScheme::PairFlips:
    case CXSampler::ENullScheme::BlockShuffles:
        workers.Start(static_cast<int>(count), [&](int k, int) {
            Start& s = starts[static_cast<std::size_t>(k)];
            s.sampler.SkipNullSamples(s.rng, offsets[static_cast<std::size_t>(k)] - from);
        });
        workers.Finish();
        return;
    case CXSampler::ENullScheme::Permutation:
        break;
    }
    // Each permutation moves the pool of the one before: the moves between starts are drawn in
    // parallel, and chained here.
    std::vector<std::vector<int>> moves;
    PermutationMoves(from, offsets, starts, moves, drawn);
    const auto before = [&](std::size_t k) { return k == 0 ? from : offsets[k - 1]; };
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) starts[k].sampler = starts[k - 1].sampler;
        if (offsets[k] > before(k)) starts[k].sampler.MovePool(moves[k]);
    }
}

void CXNullEngine::PermutationMoves(unsigned long long from,
                                    const std::vector<unsigned long long>& offsets,
                                    std::vector<Start>& starts,
                                    std::vector<std::vector<int>>& moves,
                                    std::vector<std::vector<std::uint16_t>>* drawn) {
    const std::size_t count = offsets.size();
    const CXSampler& base = starts.front().sampler;
    const unsigned long long draws = base.DrawsPerNullSample();
    const int n = base.SizeA() + base.SizeB();
    const auto before = [&](std::size_t k) { return k == 0 ? from : offsets[k - 1]; };
    if (drawn) {
        drawn->resize(count);
        for (std::vector<std::uint16_t>& d : *drawn)
            d.clear();
    }
    moves.resize(count);
    workers.Start(static_cast<int>(count), [&](int task, int) {
        const std::size_t k = static_cast<std::size_t>(task);
        CXRNG& r = starts[k].rng;
        r.Skip((before(k) - from) * draws);
        CXSampler::ShuffleMoves(r, n, offsets[k] - before(k), moves[k],
                                drawn ? &(*drawn)[k] : nullptr);
    });
    workers.Finish();
}

// Each process draws the moves of its own share alone, and the processes swap the sums of their
// shares' moves: where a share starts and where the pass ends follow from those, so that no
// process draws the others' permutations.
void CXNullEngine::LocateShare(unsigned long long own, unsigned long long last,
                               const std::vector<unsigned long long>& offsets,
                               std::vector<Start>& starts) {
    const Start base{sampler, rng};
    const int n = sampler.SizeA() + sampler.SizeB();
    const std::size_t width = static_cast<std::size_t>(n);
    // The starts within the share, then its end.
    std::vector<unsigned long long> inShare(offsets.begin(), offsets.end() - 1);
    inShare.push_back(last);
    Start atOwn = base;
    atOwn.rng.Skip(own * sampler.DrawsPerNullSample());
    std::vector<Start> walked(inShare.size(), atOwn);
    std::vector<std::vector<int>> moves;
    PermutationMoves(own, inShare, walked, moves);
    // Every process's share as one move, the others' slots 0 so that the sum carries them over.
    const int rank = CXCommunicator::Rank();
    const int size = CXCommunicator::Size();
    std::vector<int> shares(static_cast<std::size_t>(size) * width, 0);
    int* const mine = shares.data() + static_cast<std::size_t>(rank) * width;
    std::iota(mine, mine + n, 0);
    for (const std::vector<int>& m : moves)
        ThenMove(mine, m);
    CXCommunicator::Sum(shares);
    const auto shareOf = [&](int q) {
        const int* const first = shares.data() + static_cast<std::size_t>(q) * width;
        return std::vector<int>(first, first + n);
    };
    const auto sharesOver = [&](int q) {
        const unsigned long long all = static_cast<unsigned long long>(offsets.back());
        return CXCommunicator::CountOf(static_cast<int>(all), size, q) > 0;
    };
    Start at = base;
    for (int q = 0; q < rank; ++q)
        if (sharesOver(q)) at.sampler.MovePool(shareOf(q));
    starts.assign(offsets.size(), at);
    const auto before = [&](std::size_t k) { return k == 0 ? own : inShare[k - 1]; };
    Start walk = at;
    for (std::size_t k = 0; k < inShare.size(); ++k) {
        if (inShare[k] > before(k)) walk.sampler.MovePool(moves[k]);
        walk.rng = walked[k].rng;
        if (k + 1 < inShare.size()) starts[k] = walk;
    }
    for (int q = rank + 1; q < size; ++q)
        if (sharesOver(q)) walk.sampler.MovePool(shareOf(q));
    walk.rng = base.rng;
    walk.rng.Skip(offsets.back() * sampler.DrawsPerNullSample());
    starts.back() = walk;
}

void CXNullEngine::ThenMove(int* moved, const std::vector<int>& next) {
    const std::vector<int> before(moved, moved + next.size());
    for (std::size_t p = 0; p < next.size(); ++p)
        moved[p] = before[static_cast<std::size_t>(next[p])];
}

void CXNullEngine::Splits(unsigned long long from, unsigned long long to,
                          std::vector<unsigned long long>& offsets) const {
    const unsigned long long threads = static_cast<unsigned long long>(workers.Threads());
    for (unsigned long long t = 1; t < threads; ++t)
        offsets.push_back(from + (to - from) * t / threads);
}

void CXNullEngine::Advance(Start& at, unsigned long long from, unsigned long long to,
                           unsigned long long pass) {
    if (to <= from) return;
    std::vector<unsigned long long> offsets;
    Splits(from, to, offsets);
    offsets.push_back(to);
    std::vector<Start> starts;
    Locate(at, from, offsets, pass, starts);
    at = starts.back();
}

void CXNullEngine::EndPass(const std::vector<Start>& starts) {
    sampler = starts.back().sampler;
    rng = starts.back().rng;
}

void CXNullEngine::Skip(int from, int to, const std::function<void(int)>& done) {
    for (int b = from; b <= to; ++b) {
        sampler.NextNullSample(rng);
        done(b);
    }
}

void CXNullEngine::Draw(CXSampler& from, CXRNG& generator, CXNullBatch& batch, int lanes,
                        const std::uint16_t** drawn) const {
    for (int i = 0; i < lanes; ++i) {
        if (drawn)
            from.NextPermutation(*drawn);
        else
            from.NextNullSample(generator);
        test.StoreNullSample(from.Current(), batch);
    }
    batch.Pad();
}

void CXNullEngine::Pipeline(
    const std::vector<Unit>& units, const std::function<void(const Unit&, CXNullBatch&)>& draw,
    const std::function<int(const Unit&, const CXNullBatch&)>& tasks,
    const std::function<void(const Unit&, CXNullBatch&, int, Worker&)>& eval,
    const std::function<void(const Unit&)>& end) {
    if (units.empty()) return;
    draw(units[0], batches[0]);
    for (std::size_t u = 0; u < units.size(); ++u) {
        const Unit& unit = units[u];
        CXNullBatch& batch = batches[u % 2];
        workers.Start(tasks(unit, batch), [&](int task, int w) {
            eval(unit, batch, task, perWorker[static_cast<std::size_t>(w)]);
        });
        try {
            if (u + 1 < units.size()) draw(units[u + 1], batches[(u + 1) % 2]);
        } catch (...) {
            // The workers read this batch: they must be done before it goes.
            try {
                workers.Finish();
            } catch (...) {
            }
            throw;
        }
        workers.Finish();
        end(unit);
    }
}

double CXNullEngine::Settle(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                            double value, double bound, double threshold, double highest,
                            Worker& worker) const {
    if (!Open(value, bound, threshold, highest)) return value;
    return test.ExactStatistic(gene, group, lane, worker.scratch.data());
}

// Whether no lane of a full group has an open comparison: then the counts need no lane alone.
bool CXNullEngine::Settled(const double* value, const double* bound, double threshold,
                           const double* highest) {
    int open = 0;
    for (int l = 0; l < kLanes; ++l) {
        const double slack = 2 * bound[l] + std::fabs(value[l]) * kComparisonSlack;
        const bool nearThreshold = !(std::fabs(value[l] - threshold) > slack);
        const bool mayRaise = !(value[l] + slack < highest[l]);
        open += bound[l] != 0 && ((nearThreshold && threshold == threshold) || mayRaise);
    }
    return open == 0;
}

void CXNullEngine::PrepareTiles() {
    PrepareTilesOf(tiles, block.Views());
}

void CXNullEngine::PrepareTilesOf(CXMomentTiles& into, const std::vector<CXGeneView>& views) {
    const CXAssignment& a = sampler.Current();
    CXLaneGroup shape;
    shape.slides = a.Slides();
    shape.mA = a.SizeA();
    shape.mB = a.SizeB();
    shape.bootstrap = a.WithReplacement();
    shape.inUse = a.SlidesInUse().data();
    into.Prepare(test.TiledMoments(), test.Side(), views, shape);
    if (!into.Ready()) return;
    constexpr int kGenesPerTask = 512;
    const int m = into.Genes();
    workers.Start(CeilDiv(m, kGenesPerTask), [&](int task, int) {
        into.PrepareGenes(task * kGenesPerTask, std::min(m, (task + 1) * kGenesPerTask));
    });
    workers.Finish();
}

void CXNullEngine::StepDownTask(CXNullBatch& batch, int firstGroup, int groups,
                                const std::vector<double>& threshold, Worker& worker) const {
    CXLaneGroup group[kGroupsPerTask];
    double highest[kGroupsPerTask][kLanes];
    for (int k = 0; k < groups; ++k) {
        batch.CountGroup(firstGroup + k);
        group[k] = batch.Group(firstGroup + k);
        std::fill(highest[k], highest[k] + kLanes, LowestStatistic());
    }
    if (tiles.Ready()) {
        struct Context {
            const CXNullEngine* engine;
            const CXLaneGroup* groups;
            Worker* worker;
        } context{this, group, &worker};
        CXMomentTiles::Exact exact;
        exact.context = &context;
        exact.statistic = [](const void* p, int slot, int g, int lane) {
            const Context& c = *static_cast<const Context*>(p);
            return c.engine->test.ExactStatistic(c.engine->block.View(slot), c.groups[g], lane,
                                                 c.worker->scratch.data());
        };
        const CXStepDownState state{highest, threshold.data(), worker.reach.data(),
                                    worker.exceed.data()};
        tiles.StepDown(group, groups, state, exact);
        return;
    }
    const int m = block.Genes();
    const int tile = static_cast<int>(
        std::max<std::size_t>(1, kTileBytes / std::max<std::size_t>(1, block.BytesPerGene())));
    double value[kLanes];
    double bound[kLanes];
    for (int end = m; end > 0; end -= tile) {
        const int begin = std::max(0, end - tile);
        for (int k = 0; k < groups; ++k) {
            const CXLaneGroup& g = group[k];
            double* const q = highest[k];
            for (int e = end - 1; e >= begin; --e) {
                const CXGeneView& gene = block.View(e);
                test.EstimateBatch(gene, g, value, bound, worker.scratch.data());
                const double t = threshold[static_cast<std::size_t>(e)];
                int reach = 0;
                int exceed = 0;
                if (g.lanes == kLanes && Settled(value, bound, t, q)) {
                    // Every comparison is settled already: the counts of the whole group in
                    // vector registers, without a branch a lane.
                    for (int l = 0; l < kLanes; ++l) {
                        reach += value[l] >= t;
                        q[l] = value[l] > q[l] ? value[l] : q[l];
                        exceed += q[l] >= t;
                    }
                } else {
                    for (int l = 0; l < g.lanes; ++l) {
                        const double s = Settle(gene, g, l, value[l], bound[l], t, q[l], worker);
                        reach += s >= t;
                        if (s > q[l]) q[l] = s;
                        exceed += q[l] >= t;
                    }
                }
                worker.reach[static_cast<std::size_t>(e)] += reach;
                worker.exceed[static_cast<std::size_t>(e)] += exceed;
            }
        }
    }
}

int CXNullEngine::ReachTask(CXNullBatch& batch, int g, int slot, double threshold,
                            Worker& worker) const {
    batch.CountGroup(g);
    const CXLaneGroup group = batch.Group(g);
    const CXGeneView& gene = block.View(slot);
    double value[kLanes];
    double bound[kLanes];
    test.EstimateBatch(gene, group, value, bound, worker.scratch.data());
    const double never = std::numeric_limits<double>::infinity();
    int reach = 0;
    for (int l = 0; l < group.lanes; ++l)
        reach += Settle(gene, group, l, value[l], bound[l], threshold, never, worker) >= threshold;
    return reach;
}

void CXNullEngine::Observed(std::vector<double>& statistics) {
    const int m = block.Genes();
    statistics.assign(static_cast<std::size_t>(m), 0.0);
    ResetWorkers(0);
    ResetBatches(1);
    CXNullBatch& batch = batches[0];
    test.StoreNullSample(sampler.Current(), batch);
    batch.Pad();
    batch.CountGroup(0);
    const CXLaneGroup group = batch.Group(0);
    constexpr int kGenesPerTask = 64;
    workers.Start(CeilDiv(m, kGenesPerTask), [&](int task, int w) {
        double* const scratch = perWorker[static_cast<std::size_t>(w)].scratch.data();
        const int last = std::min(m, (task + 1) * kGenesPerTask);
        for (int e = task * kGenesPerTask; e < last; ++e)
            statistics[static_cast<std::size_t>(e)] =
                test.ExactStatistic(block.View(e), group, 0, scratch);
    });
    workers.Finish();
}

void CXNullEngine::StepDownSerial(int nullSamples, const std::vector<double>& threshold,
                                  std::vector<int>& exceed, std::vector<int>& reach,
                                  const std::function<void(int)>& done) {
    const int m = static_cast<int>(rows.size());
    exceed.assign(static_cast<std::size_t>(m), 0);
    reach.assign(static_cast<std::size_t>(m), 0);
    for (int b = 1; b <= nullSamples; ++b) {
        sampler.NextNullSample(rng);
        const CXAssignment& a = sampler.Current();
        double q = LowestStatistic();
        for (int e = m - 1; e >= 0; --e) {
            const std::size_t slot = static_cast<std::size_t>(e);
            const double s = test.ComputeStatistic(*rows[slot], a);
            if (s >= threshold[slot]) ++reach[slot];
            if (s > q) q = s;
            if (q >= threshold[slot]) ++exceed[slot];
        }
        done(b);
    }
}

void CXNullEngine::MarginalSerial(int nullSamples, const std::vector<double>& threshold,
                                  std::vector<int>& reach, const std::function<void(int)>& done) {
    const int m = static_cast<int>(rows.size());
    reach.assign(static_cast<std::size_t>(m), 0);
    for (int e = 0; e < m; ++e) {
        const std::size_t slot = static_cast<std::size_t>(e);
        sampler.BeginNullSamples();
        for (int b = 1; b <= nullSamples; ++b) {
            sampler.NextNullSample(rng);
            if (test.ComputeStatistic(*rows[slot], sampler.Current()) >= threshold[slot])
                ++reach[slot];
        }
        done(e + 1);
    }
}

std::vector<CXNullEngine::Unit> CXNullEngine::StepDownUnits(int nullSamples, int& own, int& last,
                                                            int& lanes) const {
    // The processes of a cluster run take contiguous blocks of the null samples.
    own = CXCommunicator::First(nullSamples) + 1;
    last = own + CXCommunicator::Count(nullSamples) - 1;
    // Eight tasks of kGroupsPerTask lane groups for every thread at most; as many batches as
    // that needs, equally full.
    const int most = 8 * workers.Threads() * kGroupsPerTask * kLanes;
    const int count = CeilDiv(nullSamples, most);
    lanes = CeilDiv(nullSamples, count);
    std::vector<Unit> units;
    for (int first = own; first <= last; first += lanes)
        units.push_back({first, std::min(lanes, last - first + 1), 0, 1});
    return units;
}

void CXNullEngine::StepDown(int nullSamples, const std::vector<double>& threshold,
                            std::vector<int>& exceed, std::vector<int>& reach,
                            const std::function<void(int)>& done) {
    if (serial) {
        StepDownSerial(nullSamples, threshold, exceed, reach, done);
        return;
    }
    const int m = block.Genes();
    exceed.assign(static_cast<std::size_t>(m), 0);
    reach.assign(static_cast<std::size_t>(m), 0);
    if (nullSamples <= 0) return;
    ResetWorkers(m);
    PrepareTiles();
    if (DrawsInParallel())
        StepDownParallel(nullSamples, threshold, done);
    else
        StepDownDrawnHere(nullSamples, threshold, done);
    for (const Worker& w : perWorker)
        for (int e = 0; e < m; ++e) {
            exceed[static_cast<std::size_t>(e)] += w.exceed[static_cast<std::size_t>(e)];
            reach[static_cast<std::size_t>(e)] += w.reach[static_cast<std::size_t>(e)];
        }
    CXCommunicator::Sum(exceed);
    CXCommunicator::Sum(reach);
}

void CXNullEngine::StepDownDrawnHere(int nullSamples, const std::vector<double>& threshold,
                                     const std::function<void(int)>& done) {
    const int threads = workers.Threads();
    // Each process draws every null sample, so that its stream stays the one of a single one.
    int own = 0;
    int last = 0;
    int lanes = 0;
    const std::vector<Unit> units = StepDownUnits(nullSamples, own, last, lanes);
    ResetBatches(lanes);
    Skip(1, own - 1, done);
    // Several lane groups a task share the tiles in cache; fewer a task where that leaves threads
    // idle at the end of the batch.
    const auto groupsPerTask = [threads](const CXNullBatch& batch) {
        return GroupsPerTask(batch.Groups(), threads);
    };
    Pipeline(
        units,
        [this](const Unit& unit, CXNullBatch& batch) {
            batch.Clear();
            Draw(sampler, rng, batch, unit.lanes);
        },
        [&](const Unit&, const CXNullBatch& batch) {
            return CeilDiv(batch.Groups(), groupsPerTask(batch));
        },
        [&](const Unit&, CXNullBatch& batch, int task, Worker& w) {
            const int per = groupsPerTask(batch);
            const int first = task * per;
            StepDownTask(batch, first, std::min(per, batch.Groups() - first), threshold, w);
        },
        [&](const Unit& unit) {
            for (int b = unit.first; b < unit.first + unit.lanes; ++b)
                done(b);
        });
    Skip(last + 1, nullSamples, done);
}

void CXNullEngine::StepDownParallel(int nullSamples, const std::vector<double>& threshold,
                                    const std::function<void(int)>& done) {
    const int threads = workers.Threads();
    // Each process starts at its own null samples, those before skipped.
    int own = 0;
    int last = 0;
    int lanes = 0;
    const std::vector<Unit> units = StepDownUnits(nullSamples, own, last, lanes);
    // A task of a batch draws its lane groups, a block of the stream, itself.
    std::vector<Block> blocks;
    std::vector<std::size_t> firstBlock;
    std::vector<unsigned long long> offsets;
    const bool swapsShares =
        sampler.NullScheme() == CXSampler::ENullScheme::Permutation && CXCommunicator::Size() > 1;
    if (!swapsShares) Splits(0, static_cast<unsigned long long>(own - 1), offsets);
    const std::size_t skipped = offsets.size();
    for (const Unit& unit : units) {
        firstBlock.push_back(blocks.size());
        const int per = GroupsPerTask(CeilDiv(unit.lanes, kLanes), threads) * kLanes;
        for (int first = unit.first; first < unit.first + unit.lanes; first += per) {
            blocks.push_back({first, std::min(per, unit.first + unit.lanes - first)});
            offsets.push_back(static_cast<unsigned long long>(first - 1));
        }
    }
    firstBlock.push_back(blocks.size());
    offsets.push_back(static_cast<unsigned long long>(nullSamples));
    std::vector<Start> starts;
    if (swapsShares)
        LocateShare(static_cast<unsigned long long>(own - 1), static_cast<unsigned long long>(last),
                    offsets, starts);
    else
        Locate(Start{sampler, rng}, 0, offsets, 0, starts);
    ResetDrawers(kGroupsPerTask * kLanes);
    // The processes go at about the same pace over shares of the same size, so that the progress
    // of the whole run is told as this one's share advances: the first process, which writes the
    // progress file, then rewrites it while it counts, not in a burst once its share is done.
    const long long share = last - own + 1;
    int told = 0;
    const auto tell = [&](int doneHere) {
        const int upto = share > 0 ? static_cast<int>(doneHere * nullSamples / share) : 0;
        for (; told < upto; ++told)
            done(told + 1);
    };
    for (std::size_t u = 0; u < units.size(); ++u) {
        const std::size_t base = firstBlock[u];
        workers.Start(static_cast<int>(firstBlock[u + 1] - base), [&](int task, int w) {
            Worker& worker = perWorker[static_cast<std::size_t>(w)];
            const std::size_t k = base + static_cast<std::size_t>(task);
            *worker.sampler = starts[skipped + k].sampler;
            *worker.rng = starts[skipped + k].rng;
            worker.batch.Clear();
            Draw(*worker.sampler, *worker.rng, worker.batch, blocks[k].count);
            StepDownTask(worker.batch, 0, worker.batch.Groups(), threshold, worker);
        });
        workers.Finish();
        tell(units[u].first + units[u].lanes - own);
    }
    for (; told < nullSamples; ++told)
        done(told + 1);
    EndPass(starts);
}

void CXNullEngine::Marginal(int nullSamples, const std::vector<double>& threshold,
                            std::vector<int>& reach, const std::function<void(int)>& done) {
    if (serial) {
        MarginalSerial(nullSamples, threshold, reach, done);
        return;
    }
    const int m = block.Genes();
    reach.assign(static_cast<std::size_t>(m), 0);
    if (nullSamples <= 0 || m == 0) {
        for (int e = 0; e < m; ++e)
            done(e + 1);
        return;
    }
    ResetWorkers(m);
    if (DrawsInParallel())
        MarginalParallel(nullSamples, threshold, done);
    else
        MarginalDrawnHere(nullSamples, threshold, done);
    for (const Worker& w : perWorker)
        for (int e = 0; e < m; ++e)
            reach[static_cast<std::size_t>(e)] += w.reach[static_cast<std::size_t>(e)];
    CXCommunicator::Sum(reach);
}

void CXNullEngine::MarginalDrawnHere(int nullSamples, const std::vector<double>& threshold,
                                     const std::function<void(int)>& done) {
    const int m = block.Genes();
    // A batch holds the null samples of several genes, each gene's from a lane group of its
    // own, so that the threads wake once for many genes; a gene with more samples than a batch
    // holds takes several.
    const int threads = workers.Threads();
    const int perGene = CeilDiv(nullSamples, kLanes) * kLanes;
    const int most = std::max(16 * threads * kLanes, 256);
    const int genesPerBatch = std::max(1, most / perGene);
    const int lanes = perGene <= most ? genesPerBatch * perGene
                                      : CeilDiv(nullSamples, CeilDiv(nullSamples, most));
    ResetBatches(lanes);
    // Processes take contiguous blocks of the genes and draw the others' samples unused.
    const int own = CXCommunicator::First(m);
    const int end = own + CXCommunicator::Count(m);
    const auto skipGene = [&](int e) {
        sampler.BeginNullSamples();
        for (int b = 0; b < nullSamples; ++b)
            sampler.NextNullSample(rng);
        done(e + 1);
    };
    for (int e = 0; e < own; ++e)
        skipGene(e);
    std::vector<Unit> units;
    if (perGene <= most) {
        for (int e = own; e < end; e += genesPerBatch)
            units.push_back({1, nullSamples, e, std::min(genesPerBatch, end - e)});
    } else {
        for (int e = own; e < end; ++e)
            for (int first = 1; first <= nullSamples; first += lanes)
                units.push_back({first, std::min(lanes, nullSamples - first + 1), e, 1});
    }
    const int groupsPerGene = perGene / kLanes;
    Pipeline(
        units,
        [&](const Unit& unit, CXNullBatch& batch) {
            batch.Clear();
            for (int g = 0; g < unit.genes; ++g) {
                if (unit.first == 1) sampler.BeginNullSamples();
                Draw(sampler, rng, batch, unit.lanes);
            }
        },
        [](const Unit&, const CXNullBatch& batch) { return batch.Groups(); },
        [&](const Unit& unit, CXNullBatch& batch, int task, Worker& w) {
            const int slot = unit.genes > 1 ? unit.slot + task / groupsPerGene : unit.slot;
            const std::size_t e = static_cast<std::size_t>(slot);
            w.reach[e] += ReachTask(batch, task, slot, threshold[e], w);
        },
        [&](const Unit& unit) {
            if (unit.first + unit.lanes <= nullSamples) return;
            for (int g = 0; g < unit.genes; ++g)
                done(unit.slot + g + 1);
        });
    for (int e = end; e < m; ++e)
        skipGene(e);
}

// A worker draws the null samples [from, to) of the pass, gene after gene, and counts them.
void CXNullEngine::MarginalStretch(const Start& start, unsigned long long from,
                                   unsigned long long to, int nullSamples,
                                   const std::vector<double>& threshold, const std::uint16_t* drawn,
                                   Worker& worker) const {
    CXSampler& drawer = *worker.sampler;
    drawer = start.sampler;
    *worker.rng = start.rng;
    const unsigned long long pass = static_cast<unsigned long long>(nullSamples);
    for (unsigned long long at = from; at < to;) {
        const int e = static_cast<int>(at / pass);
        const unsigned long long inGene = at % pass;
        if (inGene == 0) drawer.BeginNullSamples();
        const int lanes = static_cast<int>(
            std::min({to - at, pass - inGene, static_cast<unsigned long long>(kMarginalLanes)}));
        worker.batch.Clear();
        Draw(drawer, *worker.rng, worker.batch, lanes, drawn ? &drawn : nullptr);
        const std::size_t slot = static_cast<std::size_t>(e);
        for (int g = 0; g < worker.batch.Groups(); ++g)
            worker.reach[slot] += ReachTask(worker.batch, g, e, threshold[slot], worker);
        at += static_cast<unsigned long long>(lanes);
    }
}

void CXNullEngine::MarginalParallel(int nullSamples, const std::vector<double>& threshold,
                                    const std::function<void(int)>& done) {
    const int m = block.Genes();
    const int threads = workers.Threads();
    const unsigned long long pass = static_cast<unsigned long long>(nullSamples);
    // Processes take contiguous blocks of the genes, the genes before skipped.
    const int own = CXCommunicator::First(m);
    const int end = own + CXCommunicator::Count(m);
    const unsigned long long begin = static_cast<unsigned long long>(own) * pass;
    const unsigned long long stop = static_cast<unsigned long long>(end) * pass;
    Start at{sampler, rng};
    Advance(at, 0, begin, pass);
    for (int e = 0; e < own; ++e)
        done(e + 1);
    // Stretches of the null samples, across genes, so that few genes of many null samples keep
    // every thread busy too: four for every thread, each long enough that its start, a jump of
    // the generator, costs little beside its drawing, and short enough that the draws recorded
    // for it stay small.
    const unsigned long long fewest = static_cast<unsigned long long>(std::max(blockSamples, 1));
    const unsigned long long length =
        std::min(std::max((stop - begin + 4 * threads - 1) / (4 * threads), fewest),
                 std::max(kStretchSamples, fewest));
    // Permutations chain: a start is found by drawing every permutation before it. The draws of
    // a round's stretches, made to find their starts, are kept and replayed by their workers.
    const int n = sampler.SizeA() + sampler.SizeB();
    const bool replay =
        sampler.NullScheme() == CXSampler::ENullScheme::Permutation && CXSampler::RecordsDraws(n);
    std::vector<std::vector<std::uint16_t>> drawn;
    ResetDrawers(std::min(CeilDiv(nullSamples, kLanes) * kLanes, kMarginalLanes));
    int told = own;
    std::vector<unsigned long long> ends;
    std::vector<Start> starts;
    // A round of stretches, one for every thread, between the reports of their genes.
    for (unsigned long long first = begin; first < stop; first = ends.back()) {
        ends.clear();
        for (int t = 0; t < threads && first + t * length < stop; ++t)
            ends.push_back(std::min(first + (t + 1) * length, stop));
        Locate(at, first, ends, pass, starts, replay ? &drawn : nullptr);
        workers.Start(static_cast<int>(ends.size()), [&](int task, int w) {
            const std::size_t k = static_cast<std::size_t>(task);
            MarginalStretch(k == 0 ? at : starts[k - 1], k == 0 ? first : ends[k - 1], ends[k],
                            nullSamples, threshold, replay ? drawn[k].data() : nullptr,
                            perWorker[static_cast<std::size_t>(w)]);
        });
        workers.Finish();
        at = starts.back();
        for (const int whole = static_cast<int>(ends.back() / pass); told < whole; ++told)
            done(told + 1);
    }
    Advance(at, stop, static_cast<unsigned long long>(m) * pass, pass);
    for (int e = end; e < m; ++e)
        done(e + 1);
    sampler = at.sampler;
    rng = at.rng;
}

void CXNullEngine::NullEstimates(int nullSamples, const std::vector<int>& slots, std::size_t stride,
                                 std::vector<double>& value, std::vector<double>& widest) {
    const int count = static_cast<int>(slots.size());
    const std::size_t cells = static_cast<std::size_t>(count) * stride;
    // Every cell of the null samples is written below.
    value.resize(cells);
    widest.assign(slots.size(), 0.0);
    if (nullSamples <= 0 || count <= 0) return;
    if (serial) {
        for (int b = 0; b < nullSamples; ++b) {
            sampler.NextNullSample(rng);
            for (int k = 0; k < count; ++k)
                value[static_cast<std::size_t>(k) * stride + static_cast<std::size_t>(b)] =
                    test.ComputeStatistic(
                        *rows[static_cast<std::size_t>(slots[static_cast<std::size_t>(k)])],
                        sampler.Current());
        }
        return;
    }
    ResetWorkers(0);
    for (Worker& w : perWorker)
        w.widest.assign(slots.size(), 0.0);
    const int chunk = std::min(nullSamples, kChunkLanes);
    ResetBatches(chunk);
    std::vector<CXGeneView> views;
    views.reserve(slots.size());
    for (const int e : slots)
        views.push_back(block.View(e));
    PrepareTilesOf(blockTiles, views);
    // The calling thread draws the next chunk while the workers estimate this one, each task
    // for a few lane groups over a part of the genes. A chunk's few lane groups give about a task
    // a thread: its genes are split too, so that the workers have tasks enough while the calling
    // thread draws, which it then joins.
    std::vector<Unit> units;
    for (int start = 0; start < nullSamples; start += chunk)
        units.push_back({start, std::min(chunk, nullSamples - start)});
    const int threads = workers.Threads();
    const int pieces = blockTiles.Ready() ? blockTiles.Tiles() : count;
    const int groups = CeilDiv(chunk, kLanes);
    const int parts =
        threads > 1
            ? std::max(1,
                       std::min(pieces, CeilDiv(kEstimateTasksPerThread * threads,
                                                CeilDiv(groups, GroupsPerTask(groups, threads)))))
            : 1;
    Pipeline(
        units,
        [this](const Unit& unit, CXNullBatch& batch) {
            batch.Clear();
            Draw(sampler, rng, batch, unit.lanes);
            // The tasks of several parts of the genes share each group's counts.
            for (int g = 0; g < batch.Groups(); ++g)
                batch.CountGroup(g);
        },
        [threads, parts](const Unit&, const CXNullBatch& batch) {
            return CeilDiv(batch.Groups(), GroupsPerTask(batch.Groups(), threads)) * parts;
        },
        [&](const Unit& unit, CXNullBatch& batch, int task, Worker& w) {
            const int per = GroupsPerTask(batch.Groups(), threads);
            const int first = task / parts * per;
            const int part = task % parts;
            const CXMomentTiles::Lanes out{
                value.data() + static_cast<std::size_t>(unit.first + first * kLanes),
                w.widest.data(), stride};
            const long long from = static_cast<long long>(pieces) * part / parts;
            const long long to = static_cast<long long>(pieces) * (part + 1) / parts;
            EstimateTask(batch, first, std::min(per, batch.Groups() - first),
                         static_cast<int>(from), static_cast<int>(to), slots, out, w);
        },
        [](const Unit&) {});
    for (const Worker& w : perWorker)
        for (std::size_t k = 0; k < slots.size(); ++k)
            widest[k] = std::max(widest[k], w.widest[k]);
}

void CXNullEngine::EstimateTask(const CXNullBatch& batch, int firstGroup, int groups, int from,
                                int to, const std::vector<int>& slots,
                                const CXMomentTiles::Lanes& out, Worker& worker) const {
    CXLaneGroup group[kGroupsPerTask];
    for (int k = 0; k < groups; ++k)
        group[k] = batch.Group(firstGroup + k);
    double* const scratch = worker.scratch.data();
    if (blockTiles.Ready()) {
        struct Context {
            const CXNullEngine* engine;
            const std::vector<int>* slots;
            const CXLaneGroup* groups;
            double* scratch;
        } context{this, &slots, group, scratch};
        CXMomentTiles::Exact exact;
        exact.context = &context;
        exact.statistic = [](const void* p, int slot, int g, int lane) {
            const Context& c = *static_cast<const Context*>(p);
            return c.engine->test.ExactStatistic(
                c.engine->block.View((*c.slots)[static_cast<std::size_t>(slot)]), c.groups[g], lane,
                c.scratch);
        };
        blockTiles.Estimates(from, to - from, group, groups, out, exact);
        return;
    }
    double v[kLanes];
    double u[kLanes];
    for (std::size_t k = static_cast<std::size_t>(from); k < static_cast<std::size_t>(to); ++k) {
        const CXGeneView& gene = block.View(slots[k]);
        double* const row = out.value + k * out.stride;
        double& largest = out.widest[k];
        for (int g = 0; g < groups; ++g) {
            test.EstimateBatch(gene, group[g], v, u, scratch);
            for (int l = 0; l < group[g].lanes; ++l) {
                if (!(u[l] < std::numeric_limits<double>::infinity()) || std::isnan(v[l])) {
                    v[l] = test.ExactStatistic(gene, group[g], l, scratch);
                    u[l] = 0;
                }
                row[g * kLanes + l] = v[l];
                largest = std::max(largest, u[l]);
            }
        }
    }
}

void CXNullEngine::ExactNullStatistics(int nullSamples,
                                       const std::vector<std::pair<int, int>>& wanted,
                                       std::vector<double>& exact) {
    exact.assign(wanted.size(), 0.0);
    if (wanted.empty()) return;
    ResetWorkers(0);
    const int chunk = std::min(nullSamples, kChunkLanes);
    ResetBatches(chunk);
    CXNullBatch& batch = batches[0];
    constexpr int kPairsPerTask = 64;
    std::size_t next = 0;
    // Drawing stops after the chunk of the last wanted null sample.
    for (int start = 0; start < nullSamples && next < wanted.size(); start += chunk) {
        batch.Clear();
        Draw(sampler, rng, batch, std::min(chunk, nullSamples - start));
        std::size_t end = next;
        while (end < wanted.size() && wanted[end].first < start + chunk)
            ++end;
        if (end == next) continue;
        workers.Start(batch.Groups(), [&](int g, int) { batch.CountGroup(g); });
        workers.Finish();
        const int pairs = static_cast<int>(end - next);
        workers.Start(CeilDiv(pairs, kPairsPerTask), [&](int task, int w) {
            double* const scratch = perWorker[static_cast<std::size_t>(w)].scratch.data();
            const std::size_t stop =
                next + static_cast<std::size_t>(std::min(pairs, (task + 1) * kPairsPerTask));
            for (std::size_t k = next + static_cast<std::size_t>(task) * kPairsPerTask; k < stop;
                 ++k) {
                const int lane = wanted[k].first - start;
                exact[k] = test.ExactStatistic(block.View(wanted[k].second),
                                               batch.Group(lane / kLanes), lane % kLanes, scratch);
            }
        });
        workers.Finish();
        next = end;
    }
}
