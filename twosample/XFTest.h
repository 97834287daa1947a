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

    // The batched statistics are ComputeStatistic's to the last bit: the gene's mean and total
    // once per lane group, then each lane's group sums.
    bool EvaluatesInBatches() const override { return true; }
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;

  private:
    // What no assignment changes: the mean of the values and their total sum of squares about it.
    struct Spread {
        double mean = 0;
        double total = 0;
    };
    // value(s) for the slides s from 0, in slide order.
    template <class Value> Spread SpreadOf(Value value) const;
    // The statistic of the assignment whose position p (from 0) holds the slide at(p) (from 0).
    template <class Value, class At> double Statistic(const Spread& s, Value value, At at) const;
};
