// CXLpTest: the two-sample Lp test for a whole power p, the scaled sum of |F_A
// - F_B|^p over the points of the sample, with its exact permutation p-value.
#pragma once

#include "XLatticeBound.h"
#include "XLpDist.h"
#include "XSlideWeightTest.h"

#include <cstdint>
#include <memory>

class CXLpTest final : public CXSlideWeightTest {
  public:
    // prebuild is handed to every CXLpDist: nonzero builds its tables once, for
    // many p-values. The distribution itself is made at the first p-value.
    CXLpTest(int nA, int nB, int kA, int kB, int power, int prebuild);
    ~CXLpTest() override;

    // P(T >= t) for the current group sizes and power, all values distinct. The
    // first call after a change of the group sizes builds the distribution, which
    // throws when its tables would outgrow their budget.
    double ComputePValue(double t) const override;

    // |a|^p, exact: callers keep it within 64 bits (the group sizes are checked
    // for that).
    std::int64_t nPPowerOf(std::int64_t a) const { return latticebound::Power(a, power); }

  private:
    // T = mA mB / (mA + mB)^2 x sum |F_A - F_B|^p over the points of the sample in use: this
    // sum P of powers times mA mB / (mA + mB)^2 / L^p.
    std::int64_t LatticeSum(const CXSVector& gene) const override {
        return weights.SumOfTerms(gene, [this](std::int64_t s) { return nPPowerOf(s); });
    }
    void Refresh() override;

    int power;
    // Only exact p-values need it: the statistics of the resampling procedures do
    // not, so it waits for the first p-value of each group size.
    mutable std::unique_ptr<CXLpDist> distribution;
    int prebuild;
};
