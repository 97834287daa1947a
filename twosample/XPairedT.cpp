// CXPairedT: the statistic from the pairs' differences in two passes, the p-value from the
// t-test's tail.
#include "XPairedT.h"

#include "XException.h"
#include "XFlipEstimate.h"
#include "XTTest.h"

#include <cmath>

namespace {
// The statistic of the n differences d(1..n), shared by the serial statistic and the batch's
// exact one so that both round alike.
template <typename Difference> double PairedTOf(int n, Difference d, ESide side) {
    double sum = 0;
    for (int i = 1; i <= n; ++i)
        sum += d(i);
    const double mean = sum / n;
    // The deviations from the mean in a second pass: differences of close arrays cancel.
    double squares = 0;
    for (int i = 1; i <= n; ++i)
        squares += (d(i) - mean) * (d(i) - mean);
    const double sd = std::sqrt(squares / (n - 1));
    return Oriented(mean, side) / (sd / std::sqrt(static_cast<double>(n)));
}
} // namespace

double CXPairedT::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    CheckGroupSizes(a);
    return PairedTOf(a.SizeA(), AssignmentDifferences{values, a}, Side());
}

double CXPairedT::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                 double*) const {
    return PairedTOf(group.mA, DifferencesOf(gene, group, lane), Side());
}

void CXPairedT::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                              double* bound, double* scratch) const {
    EstimatePairedT(gene, group, Side(), value, bound, scratch);
}

int CXPairedT::PreparedSize() const {
    return GetSampleSize_A() == GetSampleSize_B() ? PairedTPreparedSize(GetSampleSize_A()) : 0;
}

void CXPairedT::PrepareGene(const CXGeneView& gene, double* out) const {
    PreparePairedT(gene, GetSampleSize_A(), out);
}

void CXPairedT::CheckGroupSizes(const CXAssignment& a) const {
    if (a.SizeA() != a.SizeB())
        throw CXException("Paired t-test::the groups must hold the same number of arrays.");
    if (a.SizeA() < 2) throw CXException("Paired t-test::at least two pairs are needed.");
}

double CXPairedT::ComputePValue(double t, const CXAssignment& a) const {
    return CXTTest::StudentsTPValue(a.SizeA() - 1, t, Side());
}
