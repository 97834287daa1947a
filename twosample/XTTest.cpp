// CXTTest: the statistic is the interface's pooled t; only the p-value is its own.
#include "XTTest.h"

#include "XMomentEstimate.h"
#include "XSpecialFuncts.h"

#include <cmath>

double CXTTest::ComputePValue(double t, const CXAssignment& a) const {
    return StudentsTPValue(a.SizeA() + a.SizeB() - 2, t, Side());
}

double CXTTest::StudentsTPValue(int df, double t, ESide side) {
    // The incomplete beta function does not converge on NaN and would throw, abandoning a whole
    // job for one constant gene; the undefined value is passed on instead.
    if (std::isnan(t)) return t;
    // The tail itself: 2 (1 - P(T <= t)) would lose the digits of a small p to the subtraction.
    if (side == ESide::TwoSided) return StudentsTPC(df, t);
    // One side of the symmetric distribution: half the two-sided tail beyond |t|.
    const double half = StudentsTPC(df, std::fabs(t)) / 2;
    return t >= 0 ? half : 1 - half;
}

void CXTTest::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                            double* bound, double*) const {
    EstimatePooledT(gene, group, value, bound, Side());
}
