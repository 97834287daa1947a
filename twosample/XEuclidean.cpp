// CXEuclidean in both its forms, and the distance sums behind them.
#include "XEuclidean.h"

#include "XEuclideanEstimate.h"

#include <cmath>
#include <vector>

namespace {
// Sum of |v[i] - v[j]| over j < i < n.
double SumWithin(const double* v, int n) {
    double sum = 0;
    // Visits each unordered pair once, so 1, 3, 6 give 2 + 5 + 3 = 10; a single value gives 0.
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            sum += std::fabs(v[i] - v[j]);
    return sum;
}
} // namespace

CXEuclideanTerms CXEuclideanKernel::Compute(const CXSVector& gene, const CXAssignment& a) {
    // Grows to the largest data set the thread has seen, so that genes after the first
    // allocate nothing.
    thread_local std::vector<double> values;
    const int n = a.SizeA() + a.SizeB();
    if (values.size() < static_cast<std::size_t>(n)) values.resize(static_cast<std::size_t>(n));
    const int* const slides = a.Drawn();
    // Drawn() lists group A first, so the copy splits into the two groups at SizeA(). Elements
    // past n may be left from a larger data set and are not read.
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = gene[slides[i]];
    return Sum(values.data(), a.SizeA(), values.data() + a.SizeA(), a.SizeB());
}

CXEuclideanTerms CXEuclideanKernel::Compute(const CXGeneView& gene, const CXLaneGroup& group,
                                            int lane, double* scratch) {
    const int mA = group.mA;
    const int mB = group.mB;
    // Each lane owns mA + mB consecutive positions: with mA = 3 and mB = 4, lane 2 starts at 14.
    const int* const p = group.position + static_cast<std::size_t>(lane) * (mA + mB);
    for (int i = 0; i < mA + mB; ++i)
        scratch[i] = gene.values[p[i]];
    return Sum(scratch, mA, scratch + mA, mB);
}

CXEuclideanTerms CXEuclideanKernel::Sum(const double* x, int mA, const double* y, int mB) {
    // The factor 0.5 makes the between term twice the mean distance. Within a group it gives the
    // mean over all ordered pairs, each value with itself included: 1, 3, 6 sum to 10, and 10 /
    // 4.5 = 20 / 9.
    const double cAB = 0.5 * static_cast<double>(mA) * static_cast<double>(mB);
    const double cAA = 0.5 * static_cast<double>(mA) * static_cast<double>(mA);
    const double cBB = 0.5 * static_cast<double>(mB) * static_cast<double>(mB);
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
    : IXUTSTest(nA, nB, kA, kB), form(form) {}

double CXEuclidean::Statistic(const CXEuclideanTerms& t) const {
    // EstimateEuclidean's bound counts the roundings of these subtractions and of the sums in Sum,
    // so a change to either must be checked against it. For A = {0, 1} and B = {2, 4} this is 5 -
    // 0.5 - 1 = 3.5, normalized 3.5 / 1.5.
    const double n = t.between - t.withinA - t.withinB;
    if (form == EuclideanForm::Plain) return n;
    return n / (t.withinA + t.withinB);
}

double CXEuclidean::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    return Statistic(CXEuclideanKernel::Compute(values, a));
}

double CXEuclidean::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                   double* scratch) const {
    return Statistic(CXEuclideanKernel::Compute(gene, group, lane, scratch));
}

void CXEuclidean::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                                double* bound, double*) const {
    // A lane whose estimate cannot be proven comes back with an infinite bound.
    EstimateEuclidean(gene, group, form == EuclideanForm::Normalized, value, bound);
}
