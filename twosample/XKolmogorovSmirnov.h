// CXKolmogorovSmirnov: the two-sided two-sample Kolmogorov-Smirnov test, the
// largest distance between the groups' empirical distribution functions with
// its exact permutation p-value.
#pragma once

#include "XSVector.h"
#include "XSlideWeightTest.h"

class CXKolmogorovSmirnov final : public CXSlideWeightTest {
  public:
    CXKolmogorovSmirnov(int nA, int nB, int kA, int kB);

    // P(D >= d) for the assignment's group sizes, all values distinct.
    double ComputePValue(double d, const CXAssignment& a) const override;

  private:
    // D = max |F_A - F_B| is this maximum divided by lcm(mA, mB).
    std::int64_t LatticeSum(const CXSVector& gene, const CXSlideWeights& w) const override {
        return w.MaxAbsRunningSum(gene);
    }
};
