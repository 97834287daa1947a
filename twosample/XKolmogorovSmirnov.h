// CXKolmogorovSmirnov: the two-sided two-sample Kolmogorov-Smirnov test, the
// largest distance between the groups' empirical distribution functions with
// its exact permutation p-value.
#pragma once

#include "XKSDist.h"
#include "XSVector.h"
#include "XSlideWeightTest.h"

#include <memory>

class CXKolmogorovSmirnov final : public CXSlideWeightTest {
  public:
    CXKolmogorovSmirnov(int nA, int nB, int kA, int kB);
    ~CXKolmogorovSmirnov() override;

    // P(D >= d) for the current group sizes, all values distinct.
    double ComputePValue(double d) const override;

  private:
    // D = max |F_A - F_B| is this maximum divided by lcm(mA, mB).
    std::int64_t LatticeSum(const CXSVector& gene) const override {
        return weights.MaxAbsRunningSum(gene);
    }
    // The divisor and the exact distribution for the current group sizes.
    void Refresh() override;

    std::unique_ptr<CXKSDist> distribution;
};
