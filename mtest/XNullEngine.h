// CXNullEngine: evaluates a test over null samples in batches, on every worker thread, and
// counts for each gene how often its null statistics reach a threshold. Every worker draws the
// null samples of its own blocks from a copy of the sampler and generator started where the one
// stream stands at the block, so that each null sample and every count is the serial loop's:
// workers keep integer counts of their own, summed at the end.
#pragma once

#include "XGeneBlock.h"
#include "XMomentTiles.h"
#include "XNullBatch.h"
#include "XRNG.h"
#include "XSampler.h"
#include "XUTSTest.h"
#include "XWorkers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CXNullEngine final {
  public:
    // The sampler draws every null sample from rng; the test evaluates it. serial: one null
    // sample at a time through the test's ComputeStatistic on the calling thread, the reference
    // the batched evaluation must equal; also the way for tests that do not evaluate in batches.
    CXNullEngine(const IXUTSTest& test, CXSampler& sampler, CXRNG& rng, CXWorkers& workers,
                 bool serial = false);

    // The genes of the pass: slot e is the gene at ranked position e + 1.
    void SetGenes(const std::vector<const CXSVector*>& genes);

    // Every gene's statistic under the sampler's current assignment, on every worker: what the
    // test's ComputeStatistic gives, to the last bit. Draws nothing.
    void Observed(std::vector<double>& statistics);

    // Westfall and Young's step-down over nullSamples null samples drawn one after the other:
    // for each slot e, reach[e] counts the samples whose statistic for that gene is at least
    // threshold[e], exceed[e] those whose largest statistic over slots e..m - 1 is. done(b) is
    // called in order for every null sample b = 1, 2, ... once it has been counted.
    void StepDown(int nullSamples, const std::vector<double>& threshold, std::vector<int>& exceed,
                  std::vector<int>& reach, const std::function<void(int)>& done);

    // Bonferroni with null samples of each gene's own: slot after slot, nullSamples null samples
    // drawn for that gene alone (a new pass each), reach[e] counting those at or above
    // threshold[e]. done(e + 1) is called in order once slot e is counted.
    void Marginal(int nullSamples, const std::vector<double>& threshold, std::vector<int>& reach,
                  const std::function<void(int)>& done);

    // The statistics of the genes at the slots under nullSamples null samples drawn one after
    // the other from where the sampler and generator stand: value[k * stride + b] for slots[k]
    // and null sample b + 1 (stride >= nullSamples; the cells beyond a row's null samples are
    // left as they are), with widest[k] bounding the distance of each of them from
    // ComputeStatistic's value, 0 where they are those values. A lane that the estimate knows
    // nothing of gets its exact statistic. For minP, which sorts them.
    void NullEstimates(int nullSamples, const std::vector<int>& slots, std::size_t stride,
                       std::vector<double>& value, std::vector<double>& widest);
    // The exact statistics of the wanted (null sample from 0, slot) pairs, ascending by null
    // sample, under the same null samples drawn again from where the sampler and generator
    // stand: exact[k] for wanted[k].
    void ExactNullStatistics(int nullSamples, const std::vector<std::pair<int, int>>& wanted,
                             std::vector<double>& exact);

    // The fewest null samples that a worker of Marginal draws from one start, each start a jump
    // of the generator; tests make it small to cross many starts.
    void SetBlockSamples(int samples) { blockSamples = samples; }

  private:
    struct Worker {
        std::vector<int> exceed;
        std::vector<int> reach;
        std::vector<double> scratch;
        // minP's largest bound of each gene's estimates.
        std::vector<double> widest;
        // The worker's own drawing, made once a pass.
        std::optional<CXSampler> sampler;
        std::optional<CXRNG> rng;
        CXNullBatch batch;
    };
    // The sampler and generator as the serial drawing leaves them before a block.
    struct Start {
        CXSampler sampler;
        CXRNG rng;
    };
    // A block of a step-down pass: its first null sample (from 1) and how many.
    struct Block {
        int first = 0;
        int count = 0;
    };
    // One batch: its samples' first number and how many; for Marginal also its first slot and
    // how many genes from it have their samples there, lanes each.
    struct Unit {
        int first = 0;
        int lanes = 0;
        int slot = 0;
        int genes = 1;
    };

    void StepDownSerial(int nullSamples, const std::vector<double>& threshold,
                        std::vector<int>& exceed, std::vector<int>& reach,
                        const std::function<void(int)>& done);
    void MarginalSerial(int nullSamples, const std::vector<double>& threshold,
                        std::vector<int>& reach, const std::function<void(int)>& done);
    double LowestStatistic() const;
    void ResetWorkers(int slots);
    void ResetBatches(int lanes);
    void ResetBatch(CXNullBatch& batch, int lanes) const;
    // Every worker's own copy of the sampler and generator, and a batch of lanes.
    void ResetDrawers(int lanes);
    // Draws lanes null samples into the batch, behind what it holds, and pads their last group;
    // with drawn, permutations replayed from recorded draws.
    void Draw(CXSampler& from, CXRNG& generator, CXNullBatch& batch, int lanes,
              const std::uint16_t** drawn = nullptr) const;
    // Whether workers draw for themselves: not for a derived sampler, which scripts its null
    // samples so that a copy of the base would not repeat them.
    bool DrawsInParallel() const;
    // The states of the stream at the positions `offsets` (ascending, from >= `from`, where base
    // stands); pass > 0: the null samples of each pass, begun by BeginNullSamples, as Marginal
    // draws them. With drawn, for permutations, drawn[k] gets the draws between starts k - 1
    // and k, for NextPermutation.
    void Locate(const Start& base, unsigned long long from,
                const std::vector<unsigned long long>& offsets, unsigned long long pass,
                std::vector<Start>& starts,
                std::vector<std::vector<std::uint16_t>>* drawn = nullptr);
    // The moves of the pool between the offsets (from where starts, a copy each of the base,
    // stand), drawn in parallel; starts[k].rng is left at offsets[k].
    void PermutationMoves(unsigned long long from, const std::vector<unsigned long long>& offsets,
                          std::vector<Start>& starts, std::vector<std::vector<int>>& moves,
                          std::vector<std::vector<std::uint16_t>>* drawn = nullptr);
    // Locate for the permutations of a cluster process's share [own, last) of a step-down
    // pass: the block starts within it (offsets but the last) and the end of the pass (the last).
    void LocateShare(unsigned long long own, unsigned long long last,
                     const std::vector<unsigned long long>& offsets, std::vector<Start>& starts);
    // moved[p] after a further move of the pool by next.
    static void ThenMove(int* moved, const std::vector<int>& next);
    // The offsets that split [from, to) over the threads, for the walk of a stretch skipped.
    void Splits(unsigned long long from, unsigned long long to,
                std::vector<unsigned long long>& offsets) const;
    // Moves the state at from to the state at to, the threads walking a part each.
    void Advance(Start& at, unsigned long long from, unsigned long long to,
                 unsigned long long pass);
    // Leaves the run's sampler and generator at the end of the pass, the last start.
    void EndPass(const std::vector<Start>& starts);
    // This process's block of the null samples [own, last] and the batches of a step-down pass
    // over it, lanes null samples each but the last.
    std::vector<Unit> StepDownUnits(int nullSamples, int& own, int& last, int& lanes) const;
    void StepDownDrawnHere(int nullSamples, const std::vector<double>& threshold,
                           const std::function<void(int)>& done);
    void StepDownParallel(int nullSamples, const std::vector<double>& threshold,
                          const std::function<void(int)>& done);
    void MarginalDrawnHere(int nullSamples, const std::vector<double>& threshold,
                           const std::function<void(int)>& done);
    void MarginalParallel(int nullSamples, const std::vector<double>& threshold,
                          const std::function<void(int)>& done);
    void MarginalStretch(const Start& start, unsigned long long from, unsigned long long to,
                         int nullSamples, const std::vector<double>& threshold,
                         const std::uint16_t* drawn, Worker& worker) const;
    // Null samples from..to drawn for the stream's sake only, evaluated by other processes.
    void Skip(int from, int to, const std::function<void(int)>& done);
    // Draws each unit's batch, and runs its tasks on the workers while drawing the next one.
    void Pipeline(const std::vector<Unit>& units,
                  const std::function<void(const Unit&, CXNullBatch&)>& draw,
                  const std::function<int(const Unit&, const CXNullBatch&)>& tasks,
                  const std::function<void(const Unit&, CXNullBatch&, int, Worker&)>& eval,
                  const std::function<void(const Unit&)>& end);
    // The register tiles for the pass, where the test and the processor take them.
    void PrepareTiles();
    // Register tiles of the views (minP's: of a block's genes) for the pass.
    void PrepareTilesOf(CXMomentTiles& into, const std::vector<CXGeneView>& views);
    void StepDownTask(CXNullBatch& batch, int firstGroup, int groups,
                      const std::vector<double>& threshold, Worker& worker) const;
    int ReachTask(CXNullBatch& batch, int group, int slot, double threshold, Worker& worker) const;
    static bool Settled(const double* value, const double* bound, double threshold,
                        const double* highest);
    // The lane's exact statistic where the estimate cannot settle a comparison.
    double Settle(const CXGeneView& gene, const CXLaneGroup& group, int lane, double value,
                  double bound, double threshold, double highest, Worker& worker) const;

    // Every lane's estimate of the counted groups [firstGroup, firstGroup + groups) for the genes
    // of the block's tiles [from, to) (without tiles: of the slots [from, to)), out.value at the
    // first group's first lane, each gene's largest bound into out.widest.
    void EstimateTask(const CXNullBatch& batch, int firstGroup, int groups, int from, int to,
                      const std::vector<int>& slots, const CXMomentTiles::Lanes& out,
                      Worker& worker) const;

    const IXUTSTest& test;
    CXSampler& sampler;
    CXRNG& rng;
    CXWorkers& workers;
    bool serial;
    int blockSamples = 4096;
    std::vector<const CXSVector*> rows;
    CXGeneBlock block;
    CXMomentTiles tiles;
    // minP's tiles of a block's genes: slot k of the tiles is slots[k] of NullEstimates.
    CXMomentTiles blockTiles;
    std::vector<Worker> perWorker;
    CXNullBatch batches[2];
};
