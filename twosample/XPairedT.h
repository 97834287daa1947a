// CXPairedT: the paired t-test, the i-th slide of group A against the i-th of group B, with its
// exact p-value; its null samples flip pairs rather than exchange slides between the groups.
#pragma once

#include "XPairedTest.h"

class CXPairedT final : public IXPairedTest {
  public:
    CXPairedT(int nA, int nB, int kA, int kB, ESide side = ESide::TwoSided)
        : IXPairedTest(nA, nB, kA, kB, side) {}

    // The t statistic of the differences d_i = X(i) - Y(i), mean(d) / (sd(d) / sqrt(n)),
    // oriented to the side. Throws unless both groups hold the same number of slides, two or
    // more.
    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const override;
    void CheckGroupSizes(const CXAssignment& a) const override;
    // P(T >= t) for the oriented statistic, T with pairs - 1 degrees of freedom (|T| for two
    // sides).
    double ComputePValue(double t, const CXAssignment& a) const override;

    // The flips of a batch against the gene's differences (XFlipEstimate), the serial statistic
    // where the estimate's bound leaves a comparison open.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    // The differences and their two sums, once a pass (XFlipEstimate).
    int PreparedSize() const override;
    void PrepareGene(const CXGeneView& gene, double* out) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;
};
