// CXWelch: the Welch statistic from running means and mean squares of the two groups.
#include "XWelch.h"

#include "XException.h"
#include "XGroupSquares.h"
#include "XMomentEstimate.h"

#include <cmath>

namespace {
// Shared by the serial and the batched statistic, so that both round alike. A group whose mean
// square less the squared mean has cancelled takes its mean squared deviation in a second pass.
template <typename X, typename Y> double Welch(int mA, int mB, X x, Y y, ESide side) {
    double meanX = 0, squareX = 0, meanY = 0, squareY = 0;
    for (int i = 1; i <= mA; ++i) {
        const double a = x(i);
        const double w = a / mA;
        meanX += w;
        squareX += w * a;
    }
    for (int j = 1; j <= mB; ++j) {
        const double b = y(j);
        const double w = b / mB;
        meanY += w;
        squareY += w * b;
    }
    double spreadX = squareX - meanX * meanX;
    if (LostToCancellation(spreadX, squareX)) spreadX = SquaredDeviations(mA, meanX, mA, x);
    double spreadY = squareY - meanY * meanY;
    if (LostToCancellation(spreadY, squareY)) spreadY = SquaredDeviations(mB, meanY, mB, y);
    const double varX = spreadX * mA / (mA - 1);
    const double varY = spreadY * mB / (mB - 1);
    return Oriented(meanX - meanY, side) / std::sqrt(varX / mA + varY / mB);
}
} // namespace

double CXWelch::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    const int mA = a.SizeA();
    const int mB = a.SizeB();
    if (mA <= 1 || mB <= 1)
        throw CXException("Welch test::sample sizes are less than or equal to 1.");
    const int* const slides = a.Drawn();
    return Welch(
        mA, mB, [&](int i) { return values[slides[i - 1]]; },
        [&](int j) { return values[slides[mA + j - 1]]; }, Side());
}

// The observed statistics came first and threw for groups that are too small.
double CXWelch::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                               double*) const {
    const int mA = group.mA;
    const int mB = group.mB;
    const int* const p = group.position + static_cast<std::size_t>(lane) * (mA + mB);
    const double* const v = gene.values;
    return Welch(
        mA, mB, [&](int i) { return v[p[i - 1]]; }, [&](int j) { return v[p[mA + j - 1]]; },
        Side());
}

void CXWelch::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                            double* bound, double*) const {
    EstimateWelch(gene, group, value, bound, Side());
}
