// CXWelch: the Welch statistic for a difference in means under unequal variances; its p-values
// come from null samples only.
#pragma once

#include "XUTSTest.h"

class CXWelch final : public IXUTSTest {
  public:
    CXWelch(int nA, int nB, int kA, int kB, ESide side = ESide::TwoSided)
        : IXUTSTest(nA, nB, kA, kB, side) {}
    bool EvaluatesInBatches() const override { return true; }
    // The fast estimates with their bounds; the engine settles near ties exactly.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    ETiledMoments TiledMoments() const override { return ETiledMoments::Welch; }

    // Throws when a group has fewer than two slides.
    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;
};
