// CXKolmogorovSmirnov: the two-sided two-sample Kolmogorov-Smirnov test, the
// largest distance between the groups' empirical distribution functions with
// its exact permutation p-value.
#pragma once

#include "XKSDist.h"
#include "XSVector.h"
#include "XSlideWeights.h"
#include "XUTSTest.h"

#include <memory>

class CXKolmogorovSmirnov final : public IXUTSTest {
  public:
    CXKolmogorovSmirnov(int nA, int nB, int kA, int kB);
    ~CXKolmogorovSmirnov() override;
    bool EvaluatesInBatches() const override { return true; }

    // D = max |F_A - F_B| over the gene's values, which must be sorted ascending.
    double ComputeStatistic(const CXSVector& values) const override;
    // P(D >= d) for the current group sizes, all values distinct.
    double ComputePValue(double d) const override;
    // Exact given the ties: the splits of the runs of tied values of the slides in use.
    bool HasTiedPValue(const CXSVector& gene) const override { return weights.TiesInUse(gene); }
    double TiedPValue(const CXSVector& gene) const override;

    bool UsesSlideWeights() const override { return true; }
    void StoreNullSample(CXNullBatch& batch) const override { weights.Store(batch); }
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;

    void SetCrossValidation() override;
    void SetNoCrossValidation() override;
    void CreateNewCrossValidation() override;
    void DeleteSlide(int slide) override;
    void DrawSampleWithReplacement() override;
    void ApplyPool() override;

    const CXSlideWeights& GetWeights() const { return weights; }

  private:
    // The divisor and the exact distribution for the current group sizes.
    void Refresh();

    CXSlideWeights weights;
    double scale = 1.0;
    std::unique_ptr<CXKSDist> distribution;
};
