// CXSlideWeightTest: the base of the four rank tests, which keep their group assignment as
// slide weights. It redraws the weights with every resampling step and turns the integer sums
// of the walk into the statistic; each test adds its sum, the constant that scales it, and its
// p-value.
#pragma once

#include "XSlideWeights.h"
#include "XTiedDist.h"
#include "XUTSTest.h"

#include <cstdint>
#include <optional>

class CXSlideWeightTest : public IXUTSTest {
  public:
    // The walk over a gene's sorted slides whose integer sum the statistic is a multiple of.
    enum class Walk { MaxAbs, SumOfPowers };
    // How the constant turns that sum into the statistic. Each test keeps its own operation,
    // a division or a multiplication, since the two round differently.
    enum class Scaling { Divide, Multiply };

    // The scaled sum of the serial walk; the gene's values must be sorted ascending.
    double ComputeStatistic(const CXSVector& values) const final {
        return Scaled(LatticeSum(values));
    }
    // The same scaled sums, every lane of the group at once; the bounds are 0.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const final;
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
    CXSlideWeightTest(const char* testName, int nA, int nB, int kA, int kB, Walk walk, int power,
                      Scaling scaling, std::optional<TiedStatistic> tiedKind);

    // The constant of the current group sizes, set by Refresh.
    void SetScale(double constant) { scale = constant; }

    // The test's integer sum over the walk of the gene's sorted slides, of which its statistic
    // is a fixed multiple.
    virtual std::int64_t LatticeSum(const CXSVector& gene) const = 0;
    // Called after every change of the group sizes: the test's constant and distribution.
    virtual void Refresh() = 0;

    CXSlideWeights weights;

  private:
    // The one scaling step of the serial and the batched statistic, so that both agree to the
    // last bit.
    double Scaled(std::int64_t sum) const {
        const double x = static_cast<double>(sum);
        return scaling == Scaling::Divide ? x / scale : x * scale;
    }

    Walk walk;
    int power;
    Scaling scaling;
    double scale = 1.0;
    std::optional<TiedStatistic> tiedKind;
    // A power below 1 acts as 1 in the tied counts, as it does in the lattice sums.
    int tiedPower;
};
