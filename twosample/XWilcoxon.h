// CXWilcoxon: the Wilcoxon rank-sum test, the standardized rank sum of group A with mid-ranks for
// ties, as multtest's mt.maxT(test = "wilcoxon") computes it, with its exact p-value given the
// ties.
#pragma once

#include "XRankSumDist.h"
#include "XSizedDistribution.h"
#include "XSlideWeightTest.h"

#include <cstdint>

class CXWilcoxon final : public CXSlideWeightTest {
  public:
    // side: the two-sided test takes |Z|, the upper one Z and the lower one -Z, for
    // Z = (R_A - mA (N + 1) / 2) / sqrt(mA mB (N + 1) / 12) without a correction for ties.
    CXWilcoxon(int nA, int nB, int kA, int kB, ESide side);

    // The share of all splits of mA + mB distinct values whose statistic reaches z; the first
    // call for new group sizes counts the splits.
    double ComputePValue(double z, const CXAssignment& a) const override;
    bool HasTiedPValue(const CXSVector& gene, const CXAssignment& a) const override {
        return CXSlideWeights::TiesInUse(gene, a.SlidesInUse());
    }
    double TiedPValue(const CXSVector& gene, const CXAssignment& a) const override;

  private:
    std::int64_t LatticeSum(const CXSVector& gene, const CXSlideWeights& w) const override {
        return w.RankSum(gene);
    }

    // Splits of untied values depend on the group sizes alone.
    CXSizedDistribution<CXRankSumDist> distribution;
};
