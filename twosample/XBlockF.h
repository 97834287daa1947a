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
};
