// CXBlockF: the F statistic of treatments in a randomized block design, as multtest's
// mt.teststat(test = "blockf") computes it: k treatments, the groups, each once in each of b
// blocks, the j-th slide of every group in block j. Its null samples exchange the treatments
// within each block.
#pragma once

#include "XGroupsStatistic.h"

// What no exchange within the blocks changes: the total sum of squares about the gene's mean and
// the blocks' sum of squares.
struct CXBlockSpread {
    double total = 0;
    double blocks = 0;
};

// (SST / (k - 1)) / (SSE / ((k - 1) (b - 1))) for the treatments' sum of squares SST and the
// residual SSE, the total less the treatments' and the blocks' sums of squares.
class CXBlockF final : public CXGroupsStatistic<CXBlockF, CXBlockSpread> {
  public:
    // sizes: k groups of b slides each.
    explicit CXBlockF(std::vector<int> sizes) : CXGroupsStatistic(std::move(sizes)) {}

    // The values centred on their mean into x.
    template <class Gene> CXBlockSpread Prepare(const Gene& gene, double* x) const;
    double Finish(double treatments, const CXBlockSpread& s) const;
};

template <class Gene> CXBlockSpread CXBlockF::Prepare(const Gene& gene, double* x) const {
    const int k = Groups();
    const int blocks = Sizes()[0];
    CXBlockSpread spread;
    spread.total = Centre(gene, x);
    for (int j = 0; j < blocks; ++j) {
        double block = 0;
        for (int g = 0; g < k; ++g)
            block += x[g * blocks + j];
        spread.blocks += block * block / k;
    }
    return spread;
}
