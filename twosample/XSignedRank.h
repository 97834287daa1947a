// CXSignedRank: the Wilcoxon signed-rank test of a paired design, the i-th slide of group A
// against the i-th of group B, standardized given the ties and zeros, with its exact p-value over
// the flips of the pairs.
#pragma once

#include "XPairedTest.h"
#include "XSignedRankDist.h"
#include "XSizedDistribution.h"

class CXSignedRank final : public IXPairedTest {
  public:
    CXSignedRank(int nA, int nB, int kA, int kB, ESide side = ESide::TwoSided)
        : IXPairedTest(nA, nB, kA, kB, side) {}

    // Z = U / sqrt(V) for the differences d_i = X(i) - Y(i): zero differences are dropped, as
    // R's wilcox.test and scipy's default do; the others are ranked by |d_i| with mid-ranks for
    // ties, R_i twice the mid-rank, U = sum sgn(d_i) R_i and V = sum R_i^2, so that Z is
    // (W+ - E W+) / sd(W+) with the variance given the ties. Z is oriented to the side (|Z| for
    // two sides), 0 when every difference is zero and NaN when one is not a number. Throws unless
    // both groups hold the same number of slides, one or more.
    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const override;
    void CheckGroupSizes(const CXAssignment& a) const override;
    // The share of the 2^pairs flips of untied nonzero differences whose statistic reaches z; the
    // first call for a new number of pairs counts the flips.
    double ComputePValue(double z, const CXAssignment& a) const override;
    // A gene whose differences tie or include a zero takes the exact share given them.
    bool HasTiedPValue(const CXSVector& gene, const CXAssignment& a) const override;
    double TiedPValue(const CXSVector& gene, const CXAssignment& a) const override;

    // The flips of a batch against the gene's signed ranks (XFlipEstimate): integer sums, so the
    // batched statistics are exact.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    // Ranking costs more than a lane group's sums: the signed ranks of the observed pairs and V
    // (NaN for a NaN difference) are derived once a pass.
    int PreparedSize() const override;
    void PrepareGene(const CXGeneView& gene, double* out) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;

  private:
    // Flips of untied differences depend on the number of pairs alone.
    CXSizedDistribution<CXSignedRankDist> distribution;
};
