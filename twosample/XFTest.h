// CXFTest: the F statistic of a one-way analysis of variance of k groups, as multtest's
// mt.teststat(test = "f") computes it; its null samples exchange slides among all groups.
#pragma once

#include "XGroupsTest.h"

class CXFTest final : public CXGroupsTest {
  public:
    explicit CXFTest(std::vector<int> sizes) : CXGroupsTest(std::move(sizes)) {}

    // (SSB / (k - 1)) / (SSW / (n - k)), the sums of squares of the values centred on their
    // mean: SSB from the group sums, SSW the rest of the total.
    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const override;

    // The batched statistics are ComputeStatistic's to the last bit: the gene's centred values
    // once per lane group, then every lane's group sums together.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;

  private:
    // The values of the slides (from 0) centred on their mean into x; returns the total sum of
    // squares about the mean, which no assignment changes.
    template <class Value> double Centre(Value value, double* x) const;
    double FromBetween(double between, double total) const;
};
