// CXMinPProc: the step-down minP adjustment, each null sample's unadjusted p-values taken from
// the null distribution of that gene's own statistics over the same null samples.
#pragma once

#include "XTSMTest.h"

#include <cstdint>
#include <vector>

class CXNullEngine;

// The null samples are drawn again from copies of the sampler and generator as the pass began:
// a sampler whose derived class scripts its null samples would not repeat them.
class CXMinPProc final : public CXTSMTest {
  public:
    using CXTSMTest::ComputeAdjPVals;
    explicit CXMinPProc(int m) : CXTSMTest(m) {}

    void ComputeAdjPVals(CXProgress& progress, CXString& name) override;
    void ComputeAdjPVals(int& b, int& i) override;
    // The most genes whose null statistics are held at once; 0 takes them from a budget of
    // cells. Tests make it small to cross many blocks.
    void SetBlockGenes(int genes) { blockGenes = genes; }

  private:
    void Run(CXProgress* progress, CXString* name, int& b, int& i);
    // The ranked positions with a defined statistic, most significant first: by fewest null
    // samples reaching the observed statistic, ties by the larger statistic.
    std::vector<int> StepDownOrder(const std::vector<int>& reach) const;
    int BlockGenes() const;
    // Each null sample's unadjusted p-value count for the genes at the ranked positions
    // order[first], ..., order[first + count - 1], row by row, from null samples the engine
    // (whose genes are in ranked order) draws from where the stream stands; each process of a
    // cluster run evaluates a share of the genes, and all get every row.
    void BlockPValues(CXNullEngine& engine, const std::vector<int>& order, int first, int count,
                      std::vector<int>& pvalues);
    // Of a gene's values v (its null samples' estimates, each within bound of its exact
    // statistic, NaN made -inf here, then its observed statistic at lane B), the lanes whose
    // exact statistics may reach the lowest value that a comparison of its counts takes, the
    // observed lane last, into lane; their number is returned.
    int SelectLanes(double* v, double bound, int* lane) const;
    // Of the size selected lanes of a gene sorted with their statistics, each estimate within
    // widest of its exact statistic, those whose estimates may not settle a comparison of its
    // counts: their exact statistics must.
    void OpenLanes(const double* sorted, const int* lane, int size, double widest,
                   std::vector<int>& open) const;
    // Each null sample's count of the gene's null statistics (and the observed one, over random
    // null samples) that reach its statistic there, from the sorted selected statistics and
    // their lanes, for the null samples whose statistic reaches the gene's threshold.
    void CountGene(const double* sorted, const int* lane, int size, double observed,
                   int* counts) const;

    int blockGenes = 0;
    // Where the null samples of the pass begin, for drawing them again.
    CXSampler start{1, 1, 0, 0};
    CXRNG startRng{1, 2, 3, 4};
    // The block's statistics of this process's genes, gene after gene, each its null samples'
    // then its observed one, and each gene's selected lanes in ascending order of them.
    std::vector<double> value;
    std::vector<int> lanes;
    // Each gene's number of selected lanes.
    std::vector<int> selected;
    // Each gene's largest bound of its estimates in the block.
    std::vector<double> widest;
};
