// CXMinPProc: the step-down minP adjustment, each null sample's unadjusted p-values taken from
// the null distribution of that gene's own statistics over the same null samples.
#pragma once

#include "XTSMTest.h"

#include <vector>

class CXNullEngine;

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
    // Each null sample's unadjusted p-value count for the genes at order slots [first, first +
    // count), row by row, from null samples the engine draws from where the stream stands; each
    // process of a cluster run evaluates a share of the genes, and all get every row.
    void BlockPValues(CXNullEngine& engine, int first, int count,
                      const std::vector<double>& observed, std::vector<int>& pvalues);
    // Replaces the estimates of the genes [first, first + count) by their exact statistics
    // wherever the estimates cannot settle a comparison of their counts, the null samples drawn
    // again from start.
    void SettleEstimates(CXNullEngine& engine, int first, int count,
                         const std::vector<double>& observed, std::vector<double>& value,
                         const std::vector<double>& bound);
    // The value a null statistic must reach to count against x, for any x.
    double Reached(double x) const;

    int blockGenes = 0;
    // Where the null samples of the pass begin, for drawing them again.
    CXSampler start{1, 1, 0, 0};
    CXRNG startRng{1, 2, 3, 4};
};
