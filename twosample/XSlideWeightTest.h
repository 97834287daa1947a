// CXSlideWeightTest: the base of the rank tests, which read an assignment as slide
// weights. It derives the weights from each assignment and turns the integer sums of the walk
// into the statistic; each test adds its sum, the constant that scales it, and its p-value.
#pragma once

#include "XSide.h"
#include "XSlideWeights.h"
#include "XTiedDist.h"
#include "XUTSTest.h"

#include <array>
#include <cstdint>
#include <optional>

class CXSlideWeightTest : public IXUTSTest {
  public:
    // The walk over a gene's sorted slides whose integer sum the statistic is a multiple of.
    // RankSum is signed (group A minus group B); the others are never negative.
    enum class Walk { MaxAbs, SumOfPowers, RankSum };
    // How the constant turns that sum into the statistic. Each test keeps its own operation,
    // a division or a multiplication, since the two round differently.
    enum class Scaling { Divide, Multiply };
    // The constant of the group sizes, for the test's power.
    using ScaleRule = double (*)(const CXLatticeSizes& sizes, int power);

    // The scaled sum of the serial walk; the gene's values must be sorted ascending. Derives the
    // assignment's weights for this one gene: a caller with many genes derives them once.
    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const final;
    // The same under weights derived from an assignment by DeriveWeights.
    double Statistic(const CXSVector& gene, const CXSlideWeights& w) const {
        return Scaled(Oriented(LatticeSum(gene, w), Side()), ScaleOf(w.GetSizeA(), w.GetSizeB()));
    }
    // The assignment's weights into storage of the caller's; throws for group sizes the exact
    // sums cannot take.
    void DeriveWeights(const CXAssignment& a, CXSlideWeights& out) const {
        out.Assign(a, power, testName);
    }
    // The same scaled sums, every lane of the group at once; the bounds are 0.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const final;
    bool EvaluatesInBatches() const override { return true; }
    bool UsesSlideWeights() const override { return true; }
    void StoreNullSample(const CXAssignment& a, CXNullBatch& batch) const override;
    // The groups of a draw with replacement count from the first draw.
    EBootstrapOrder BootstrapOrder() const override { return EBootstrapOrder::FirstDrawFirst; }
    void CheckGroupSizes(const CXAssignment& a) const override {
        CXLatticeSizes::Checked(a.SizeA(), a.SizeB(), power, testName);
    }

    // Exact given the ties, for the tests that count them: the splits of the runs of tied
    // values of the slides in use.
    bool HasTiedPValue(const CXSVector& gene, const CXAssignment& a) const override {
        return tiedKind && CXSlideWeights::TiesInUse(gene, a.SlidesInUse());
    }
    double TiedPValue(const CXSVector& gene, const CXAssignment& a) const override;

  protected:
    // testName opens the messages; power is the exponent of the lattice sums (1 for a maximum);
    // tiedKind is how the exact tied p-value counts, none for a test without one; side orients
    // a signed sum, and leaves the others as they are. Throws when the full groups are too large
    // for the exact sums.
    CXSlideWeightTest(const char* testName, int nA, int nB, int kA, int kB, Walk walk, int power,
                      Scaling scaling, ScaleRule scale, std::optional<TiedStatistic> tiedKind,
                      ESide side = ESide::TwoSided);

    // The test's integer sum over the walk of the gene's sorted slides, of which its statistic
    // is a fixed multiple.
    virtual std::int64_t LatticeSum(const CXSVector& gene, const CXSlideWeights& w) const = 0;

  private:
    // The one scaling step of the serial and the batched statistic, so that both agree to the
    // last bit.
    double Scaled(std::int64_t sum, double scale) const {
        const double x = static_cast<double>(sum);
        return scaling == Scaling::Divide ? x / scale : x * scale;
    }
    // The constant of group sizes mA, mB: looked up for the sizes a sampler of this test can
    // produce, so that the batched walks pay no division for it.
    double ScaleOf(int mA, int mB) const;

    struct SizeScale {
        int mA = 0;
        int mB = 0;
        double scale = 0;
    };

    const char* testName;
    Walk walk;
    int power;
    Scaling scaling;
    ScaleRule scaleRule;
    // All slides, the leave-out sample, one slide deleted from A and one from B; sizes that the
    // exact sums cannot take are absent (0 x 0).
    std::array<SizeScale, 4> scales;
    std::optional<TiedStatistic> tiedKind;
    // A power below 1 acts as 1 in the tied counts, as it does in the lattice sums.
    int tiedPower;
};
