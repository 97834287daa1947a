// CXTTest: the pooled-variance two-sample t-test with its exact two-sided p-value.
#pragma once

#include "XUTSTest.h"

class CXTTest final : public IXUTSTest {
  public:
    CXTTest(int nA, int nB, int kA, int kB) : IXUTSTest(nA, nB, kA, kB) {}
    bool EvaluatesInBatches() const override { return true; }
    // The fast estimates with their bounds; the engine settles near ties exactly.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;

    // Two-sided p-value of the absolute t statistic with mA + mB - 2 degrees of freedom; an
    // undefined statistic (a gene without variation) gives an undefined p-value.
    double ComputePValue(double t, const CXAssignment& a) const override;
};
