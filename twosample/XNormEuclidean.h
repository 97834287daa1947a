// CXNormEuclidean: the normalized N-test, the Euclidean N statistic divided by the sum of the
// two within-group terms.
#pragma once

#include "XEuclidean.h"
#include "XUTSTest.h"

class CXNormEuclidean final : public IXUTSTest {
  public:
    CXNormEuclidean(int nA, int nB, int kA, int kB);
    bool EvaluatesInBatches() const override { return true; }
    // The O(n) estimate from the gene's ascending order, with its bound.
    bool ReadsSortedGenes() const override { return true; }
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;

    double ComputeStatistic(const CXSVector& values) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;

    void SetCrossValidation() override;
    void SetNoCrossValidation() override;
    void DeleteSlide(int slide) override;

  private:
    // Scratch space of the statistic, which changes no observable state.
    mutable CXEuclideanKernel kernel;
};
