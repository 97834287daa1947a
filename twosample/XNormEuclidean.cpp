// CXNormEuclidean: the distance sums of CXEuclideanKernel, normalized.
#include "XNormEuclidean.h"

CXNormEuclidean::CXNormEuclidean(int nA, int nB, int kA, int kB)
    : IXUTSTest(nA, nB, kA, kB), kernel(nA + nB) {
    kernel.SetSizes(mA, mB);
}

double CXNormEuclidean::ComputeStatistic(const CXSVector& values) const {
    kernel.Compute(*this, values);
    const double a = kernel.WithinA();
    const double b = kernel.WithinB();
    return (kernel.Between() - a - b) / (a + b);
}

void CXNormEuclidean::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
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
