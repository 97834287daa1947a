// CXNormEuclidean: the distance sums of CXEuclideanKernel, normalized.
#include "XNormEuclidean.h"

#include "XEuclideanEstimate.h"

namespace {
// Equals between / (withinA + withinB) - 1: terms 6, 1 and 2 give (6 - 3) / 3 = 1. The serial and
// the exact statistic both end here, so they normalize by the same operations.
double Normalized(const CXEuclideanTerms& t) {
    return (t.between - t.withinA - t.withinB) / (t.withinA + t.withinB);
}
} // namespace

CXNormEuclidean::CXNormEuclidean(int nA, int nB, int kA, int kB)
    : IXUTSTest(nA, nB, kA, kB), kernel(nA + nB) {
    // The kernel is built for all nA + nB slides but works with the current group sizes, so each
    // method that can change mA or mB has to pass them on again.
    kernel.SetSizes(mA, mB);
}

double CXNormEuclidean::ComputeStatistic(const CXSVector& values) const {
    return Normalized(kernel.Compute(*this, values));
}

double CXNormEuclidean::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                       double* scratch) const {
    return Normalized(kernel.Compute(gene, group, lane, scratch));
}

void CXNormEuclidean::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
    // Must follow the base call, so that the kernel gets the sizes as the base class leaves them.
    kernel.SetSizes(mA, mB);
}

void CXNormEuclidean::SetNoCrossValidation() {
    IXUTSTest::SetNoCrossValidation();
    kernel.SetSizes(mA, mB);
}

void CXNormEuclidean::DeleteSlide(int slide) {
    IXUTSTest::DeleteSlide(slide);
    kernel.SetSizes(mA, mB);
}

void CXNormEuclidean::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                                    double* bound, double*) const {
    EstimateEuclidean(gene, group, true, value, bound);
}
