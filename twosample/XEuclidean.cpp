// CXEuclidean in both its forms, and the distance sums behind them.
#include "XEuclidean.h"

#include "XEuclideanEstimate.h"

#include <cmath>

void CXEuclideanKernel::SetSizes(int sizeA, int sizeB) {
    mA = sizeA;
    mB = sizeB;
    cAB = 0.5 * static_cast<double>(mA) * static_cast<double>(mB);
    cAA = 0.5 * static_cast<double>(mA) * static_cast<double>(mA);
    cBB = 0.5 * static_cast<double>(mB) * static_cast<double>(mB);
}

namespace {
// Sum of |v[i] - v[j]| over j < i < n.
double SumWithin(const double* v, int n) {
    double sum = 0;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            sum += std::fabs(v[i] - v[j]);
    return sum;
}
} // namespace

CXEuclideanTerms CXEuclideanKernel::Compute(const IXUTSTest& test, const CXSVector& gene) {
    double* const x = values.data();
    double* const y = x + mA;
    for (int i = 1; i <= mA; ++i)
        x[i - 1] = gene[test.X(i)];
    for (int j = 1; j <= mB; ++j)
        y[j - 1] = gene[test.Y(j)];
    return Sum(x, y);
}

CXEuclideanTerms CXEuclideanKernel::Compute(const CXGeneView& gene, const CXLaneGroup& group,
                                            int lane, double* scratch) const {
    const int* const p = group.position + static_cast<std::size_t>(lane) * (mA + mB);
    for (int i = 0; i < mA + mB; ++i)
        scratch[i] = gene.values[p[i]];
    return Sum(scratch, scratch + mA);
}

CXEuclideanTerms CXEuclideanKernel::Sum(const double* x, const double* y) const {
    double between = 0;
    for (int i = 0; i < mA; ++i)
        for (int j = 0; j < mB; ++j)
            between += std::fabs(x[i] - y[j]);
    CXEuclideanTerms terms;
    terms.between = between / cAB;
    terms.withinA = SumWithin(x, mA) / cAA;
    terms.withinB = SumWithin(y, mB) / cBB;
    return terms;
}

CXEuclidean::CXEuclidean(int nA, int nB, int kA, int kB, EuclideanForm form)
    : IXUTSTest(nA, nB, kA, kB), form(form), kernel(nA + nB) {
    kernel.SetSizes(GetCurrentSizeA(), GetCurrentSizeB());
}

double CXEuclidean::Statistic(const CXEuclideanTerms& t) const {
    const double n = t.between - t.withinA - t.withinB;
    if (form == EuclideanForm::Plain) return n;
    return n / (t.withinA + t.withinB);
}

double CXEuclidean::ComputeStatistic(const CXSVector& values) const {
    return Statistic(kernel.Compute(*this, values));
}

double CXEuclidean::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                   double* scratch) const {
    return Statistic(kernel.Compute(gene, group, lane, scratch));
}

void CXEuclidean::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
    kernel.SetSizes(GetCurrentSizeA(), GetCurrentSizeB());
}

void CXEuclidean::SetNoCrossValidation() {
    IXUTSTest::SetNoCrossValidation();
    kernel.SetSizes(GetCurrentSizeA(), GetCurrentSizeB());
}

void CXEuclidean::DeleteSlide(int slide) {
    IXUTSTest::DeleteSlide(slide);
    kernel.SetSizes(GetCurrentSizeA(), GetCurrentSizeB());
}

void CXEuclidean::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                                double* bound, double*) const {
    EstimateEuclidean(gene, group, form == EuclideanForm::Normalized, value, bound);
}
