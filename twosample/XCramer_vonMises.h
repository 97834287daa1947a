// CXCramer_vonMises: the two-sample Cramer-von Mises test, the scaled sum of
// squared distances between the groups' empirical distribution functions with
// its exact permutation p-value.
#pragma once

#include "XCMDist.h"
#include "XSizedDistribution.h"
#include "XSlideWeightTest.h"

class CXCramer_vonMises final : public CXSlideWeightTest {
  public:
    CXCramer_vonMises(int nA, int nB, int kA, int kB);

    // P(T >= t) for the assignment's group sizes, all values distinct. The first call for
    // new group sizes builds the distribution, which throws when its table would outgrow its
    // budget.
    double ComputePValue(double t, const CXAssignment& a) const override;

  private:
    // T = mA mB / (mA + mB)^2 x sum (F_A - F_B)^2 over the points of the sample in use: this
    // sum Q of squares divided by (rA + rB)^2 mA mB.
    std::int64_t LatticeSum(const CXSVector& gene, const CXSlideWeights& w) const override {
        return w.SumOfTerms(gene, [](std::int64_t s) { return s * s; });
    }

    // Only exact p-values need it: the statistics of the resampling procedures do
    // not, so it waits for the first p-value of each group size.
    CXSizedDistribution<CXCMDist> distribution;
};
