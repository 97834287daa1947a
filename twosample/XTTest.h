// CXTTest: the pooled-variance two-sample t-test with its exact p-value, two-sided or one-sided.
#pragma once

#include "XUTSTest.h"

class CXTTest final : public IXUTSTest {
  public:
    CXTTest(int nA, int nB, int kA, int kB, ESide side = ESide::TwoSided)
        : IXUTSTest(nA, nB, kA, kB, side) {}
    bool EvaluatesInBatches() const override { return true; }
    // The fast estimates with their bounds; the engine settles near ties exactly.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    ETiledMoments TiledMoments() const override { return ETiledMoments::PooledT; }

    // P(T >= t) for the oriented statistic t, T with mA + mB - 2 degrees of freedom (|T| for two
    // sides); an undefined statistic (a gene without variation) gives an undefined p-value.
    double ComputePValue(double t, const CXAssignment& a) const override;
    // The same tail for df degrees of freedom, shared with the tests whose statistics follow
    // Student's t.
    static double StudentsTPValue(int df, double t, ESide side);
};
