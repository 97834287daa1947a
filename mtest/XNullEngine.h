// CXNullEngine: evaluates a test over null samples in batches, on every worker thread, and
// counts for each gene how often its null statistics reach a threshold. The null samples are
// drawn by the calling thread in the order a serial loop draws them, and every count is the
// serial loop's: workers keep integer counts of their own, summed at the end.
#pragma once

#include "XGeneBlock.h"
#include "XNullBatch.h"
#include "XRNG.h"
#include "XSampler.h"
#include "XUTSTest.h"
#include "XWorkers.h"

#include <functional>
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

  private:
    struct Worker {
        std::vector<int> exceed;
        std::vector<int> reach;
        std::vector<double> scratch;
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
    void ResetWorkers(int slots);
    void ResetBatches(int lanes);
    // Draws lanes null samples into the batch, behind what it holds, and pads their last group.
    void Draw(CXNullBatch& batch, int lanes);
    // Null samples from..to drawn for the stream's sake only, evaluated by other processes.
    void Skip(int from, int to, const std::function<void(int)>& done);
    // Draws each unit's batch, and runs its tasks on the workers while drawing the next one.
    void Pipeline(const std::vector<Unit>& units,
                  const std::function<void(const Unit&, CXNullBatch&)>& draw,
                  const std::function<int(const Unit&, const CXNullBatch&)>& tasks,
                  const std::function<void(const Unit&, CXNullBatch&, int, Worker&)>& eval,
                  const std::function<void(const Unit&)>& end);
    void StepDownTask(CXNullBatch& batch, int firstGroup, int groups,
                      const std::vector<double>& threshold, Worker& worker) const;
    int ReachTask(CXNullBatch& batch, int group, int slot, double threshold, Worker& worker) const;
    static bool Settled(const double* value, const double* bound, double threshold,
                        const double* highest);
    // The lane's exact statistic where the estimate cannot settle a comparison.
    double Settle(const CXGeneView& gene, const CXLaneGroup& group, int lane, double value,
                  double bound, double threshold, double highest, Worker& worker) const;

    const IXUTSTest& test;
    CXSampler& sampler;
    CXRNG& rng;
    CXWorkers& workers;
    bool serial;
    std::vector<const CXSVector*> rows;
    CXGeneBlock block;
    std::vector<Worker> perWorker;
    CXNullBatch batches[2];
};
