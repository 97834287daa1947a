// CXEuclidean: the N-test with Euclidean kernel, twice the mean distance between the groups
// minus the mean distances within each group. Also the distance sums it shares with
// CXNormEuclidean.
#pragma once

#include "XUTSTest.h"

#include <vector>

// Sums of |difference| over the pairs between and within the groups of one gene, and the
// divisors that turn them into the statistic's terms.
class CXEuclideanKernel final {
  public:
    explicit CXEuclideanKernel(int slides) : values(slides < 1 ? 1 : slides) {}

    // Divisors for the group sizes in use: 0.5 mA mB, 0.5 mA mA and 0.5 mB mB.
    void SetSizes(int mA, int mB);

    // Gathers the current groups' values of one gene, then sums the distances; the terms are
    // S_AB / cAB, S_AA / cAA and S_BB / cBB.
    void Compute(const IXUTSTest& test, const CXSVector& gene);
    double Between() const { return sumAB / cAB; }
    double WithinA() const { return sumAA / cAA; }
    double WithinB() const { return sumBB / cBB; }

  private:
    int mA = 0;
    int mB = 0;
    double cAB = 0;
    double cAA = 0;
    double cBB = 0;
    double sumAB = 0;
    double sumAA = 0;
    double sumBB = 0;
    // Group A at 0..mA - 1, group B behind it: the quadratic loops then read contiguous values
    // instead of going through two indexes per pair.
    std::vector<double> values;
};

class CXEuclidean final : public IXUTSTest {
  public:
    CXEuclidean(int nA, int nB, int kA, int kB);

    double ComputeStatistic(const CXSVector& values) const override;

    void SetCrossValidation() override;
    void SetNoCrossValidation() override;
    void DeleteSlide(int slide) override;

  private:
    // Scratch space of the statistic, which changes no observable state.
    mutable CXEuclideanKernel kernel;
};
