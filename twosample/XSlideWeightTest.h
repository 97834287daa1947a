// CXSlideWeightTest: the base of the four rank tests, which keep their group assignment as
// slide weights. It redraws the weights with every resampling step; each test adds its
// statistic, the constant that scales the lattice sum into it, and its p-value.
#pragma once

#include "XSlideWeights.h"
#include "XTiedDist.h"
#include "XUTSTest.h"

#include <cstdint>
#include <optional>

class CXSlideWeightTest : public IXUTSTest {
  public:
    bool EvaluatesInBatches() const override { return true; }
    bool UsesSlideWeights() const override { return true; }
    void StoreNullSample(CXNullBatch& batch) const override { weights.Store(batch); }

    // Exact given the ties, for the tests that count them: the splits of the runs of tied
    // values of the slides in use.
    bool HasTiedPValue(const CXSVector& gene) const override {
        return tiedKind && weights.TiesInUse(gene);
    }
    double TiedPValue(const CXSVector& gene) const override;

    void SetCrossValidation() override;
    void SetNoCrossValidation() override;
    void CreateNewCrossValidation() override;
    void DeleteSlide(int slide) override;
    void DrawSampleWithReplacement() override;
    void ApplyPool() override;

    const CXSlideWeights& GetWeights() const { return weights; }

  protected:
    // testName opens the messages; power is the exponent of the lattice sums (1 for a maximum);
    // tiedKind is how the exact tied p-value counts, none for a test without one. The derived
    // constructor calls SetNoCrossValidation, which needs its Refresh.
    CXSlideWeightTest(const char* testName, int nA, int nB, int kA, int kB, int power,
                      std::optional<TiedStatistic> tiedKind);

    // The test's integer sum over the walk of the gene's sorted slides, of which its statistic
    // is a fixed multiple.
    virtual std::int64_t LatticeSum(const CXSVector& gene) const = 0;
    // Called after every change of the group sizes: the test's constant and distribution.
    virtual void Refresh() = 0;

    CXSlideWeights weights;

  private:
    std::optional<TiedStatistic> tiedKind;
    // A power below 1 acts as 1 in the tied counts, as it does in the lattice sums.
    int tiedPower;
};
