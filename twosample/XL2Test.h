// CXL2Test: the Cramer-von Mises statistic in its Lp form with p = 2, with the large-sample
// p-value 1 - CVMP(T) instead of an exact distribution.
#pragma once

#include "XSlideWeightTest.h"

#include <cstdint>

class CXL2Test final : public CXSlideWeightTest {
  public:
    CXL2Test(int nA, int nB, int kA, int kB);

    // 1 - CVMP(t); 1 for t <= 0.
    double ComputePValue(double t, const CXAssignment& a) const override;

    static std::int64_t nPPowerOf(std::int64_t a) { return a * a; }

  private:
    // T = mA mB / (mA + mB)^2 x sum (F_A - F_B)^2 over the points of the sample in use: this
    // sum P of squares times mA mB / (mA + mB)^2 / L^2.
    std::int64_t LatticeSum(const CXSVector& gene, const CXSlideWeights& w) const override {
        return w.SumOfTerms(gene, [](std::int64_t s) { return nPPowerOf(s); });
    }
};
