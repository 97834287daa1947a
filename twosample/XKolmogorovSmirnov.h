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

    // D = max |F_A - F_B| over the gene's values, which must be sorted ascending.
    double ComputeStatistic(const CXSVector& values) const override;
    // P(D >= d) for the current group sizes, all values distinct.
    double ComputePValue(double d) const override;
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;

  private:
    std::int64_t LatticeSum(const CXSVector& gene) const override {
        return weights.MaxAbsRunningSum(gene);
    }
    // The divisor and the exact distribution for the current group sizes.
    void Refresh() override;

    double scale = 1.0;
    std::unique_ptr<CXKSDist> distribution;
};
