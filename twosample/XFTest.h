// CXFTest: the F statistic of a one-way analysis of variance of k groups, as multtest's
// mt.teststat(test = "f") computes it; its null samples exchange slides among all groups.
#pragma once

#include "XGroupsStatistic.h"

// The total sum of squares about the gene's mean, which no assignment changes.
struct CXFSpread {
    double total = 0;
};

// (SSB / (k - 1)) / (SSW / (n - k)), the sums of squares of the values centred on their mean:
// SSB from the group sums, SSW the rest of the total.
class CXFTest final : public CXGroupsStatistic<CXFTest, CXFSpread> {
  public:
    explicit CXFTest(std::vector<int> sizes) : CXGroupsStatistic(std::move(sizes)) {}

    // The values centred on their mean into x.
    template <class Gene> CXFSpread Prepare(const Gene& gene, double* x) const;
    double Finish(double between, const CXFSpread& s) const;
};

template <class Gene> CXFSpread CXFTest::Prepare(const Gene& gene, double* x) const {
    return {Centre(gene, x)};
}
