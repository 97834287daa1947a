// CXEuclidean: the N-test with Euclidean kernel, twice the mean distance between the groups
// minus the mean distances within each group, or in its normalized form that difference divided
// by the sum of the two within-group terms. Also the distance sums behind both.
#pragma once

#include "XUTSTest.h"

#include <vector>

// Which of the two N-tests a CXEuclidean computes.
enum class EuclideanForm {
    Plain,
    Normalized, // divided by the sum of the two within-group terms
};

// The three terms of both N-tests: S_AB / cAB, S_AA / cAA and S_BB / cBB.
struct CXEuclideanTerms {
    double between = 0;
    double withinA = 0;
    double withinB = 0;
};

// Sums of |difference| over the pairs between and within the groups of one gene, and the
// divisors that turn them into the statistic's terms: 0.5 mA mB, 0.5 mA mA and 0.5 mB mB.
class CXEuclideanKernel final {
  public:
    // Gathers the assignment's groups of one gene into a buffer of the calling thread, then sums.
    static CXEuclideanTerms Compute(const CXSVector& gene, const CXAssignment& a);
    // The same for one lane of a batch, gathering into scratch (mA + mB doubles): safe to call
    // from several threads at once.
    static CXEuclideanTerms Compute(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                    double* scratch);

  private:
    // Group A at x[0..mA - 1], group B at y[0..mB - 1]: the quadratic loops read contiguous
    // values instead of going through two indexes per pair.
    static CXEuclideanTerms Sum(const double* x, int mA, const double* y, int mB);
};

class CXEuclidean final : public IXUTSTest {
  public:
    CXEuclidean(int nA, int nB, int kA, int kB, EuclideanForm form = EuclideanForm::Plain);
    bool EvaluatesInBatches() const override { return true; }
    // The O(n) estimate from the gene's ascending order, with its bound.
    bool ReadsSortedGenes() const override { return true; }
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;

    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;

  private:
    double Statistic(const CXEuclideanTerms& t) const;

    EuclideanForm form;
};
