// CXBlockF: the F statistic of treatments in a randomized block design, as multtest's
// mt.teststat(test = "blockf") computes it: k treatments, the groups, each once in each of b
// blocks, the j-th slide of every group in block j. Its null samples exchange the treatments
// within each block.
#pragma once

#include "XGroupsTest.h"

class CXBlockF final : public CXGroupsTest {
  public:
    // sizes: k groups of b slides each.
    explicit CXBlockF(std::vector<int> sizes) : CXGroupsTest(std::move(sizes)) {}

    // (SST / (k - 1)) / (SSE / ((k - 1) (b - 1))) for the treatments' sum of squares SST and the
    // residual SSE, the total less the treatments' and the blocks' sums of squares.
    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const override;

    // The batched statistics are ComputeStatistic's to the last bit: the gene's mean, total and
    // blocks' sum of squares once per lane group, then each lane's treatment sums.
    bool EvaluatesInBatches() const override { return true; }
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;

  private:
    // What no exchange within the blocks changes.
    struct Spread {
        double mean = 0;
        double total = 0;
        double blocks = 0;
    };
    // value(s) for the slides s from 0, in slide order.
    template <class Value> Spread SpreadOf(Value value) const;
    // The statistic of the assignment whose position p (from 0) holds the slide at(p) (from 0).
    template <class Value, class At> double Statistic(const Spread& s, Value value, At at) const;
};
