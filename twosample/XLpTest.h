// CXLpTest: the two-sample Lp test for a whole power p, the scaled sum of |F_A
// - F_B|^p over the points of the sample, with its exact permutation p-value.
#pragma once

#include "XLatticeBound.h"
#include "XLpDist.h"
#include "XSizedDistribution.h"
#include "XSlideWeightTest.h"

#include <cstdint>

class CXLpTest final : public CXSlideWeightTest {
  public:
    // prebuild is handed to every CXLpDist: nonzero builds its tables once, for
    // many p-values. The distribution itself is made at the first p-value.
    CXLpTest(int nA, int nB, int kA, int kB, int power, int prebuild);

    // P(T >= t) for the assignment's group sizes and the power, all values distinct. The
    // first call for new group sizes builds the distribution, which throws when its tables
    // would outgrow their budget.
    double ComputePValue(double t, const CXAssignment& a) const override;

    // |a|^p, exact: callers keep it within 64 bits (the group sizes are checked
    // for that).
    std::int64_t nPPowerOf(std::int64_t a) const { return latticebound::Power(a, power); }

  private:
    // T = mA mB / (mA + mB)^2 x sum |F_A - F_B|^p over the points of the sample in use: this
    // sum P of powers times mA mB / (mA + mB)^2 / L^p.
    std::int64_t LatticeSum(const CXSVector& gene, const CXSlideWeights& w) const override {
        return w.SumOfTerms(gene, [this](std::int64_t s) { return nPPowerOf(s); });
    }

    int power;
    // Only exact p-values need it: the statistics of the resampling procedures do
    // not, so it waits for the first p-value of each group size.
    CXSizedDistribution<CXLpDist> distribution;
    int prebuild;
};
