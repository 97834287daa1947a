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

    // The batched statistics are ComputeStatistic's to the last bit: the gene's centred values
    // and blocks' sum of squares once per lane group, then every lane's treatment sums together.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;

  private:
    // What no exchange within the blocks changes.
    struct Spread {
        double total = 0;
        double blocks = 0;
    };
    // The values of the slides (from 0) centred on their mean into x, and their spread.
    template <class Value> Spread Centre(Value value, double* x) const;
    double FromTreatments(double treatments, const Spread& s) const;
};
