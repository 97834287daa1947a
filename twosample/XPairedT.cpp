// CXPairedT: the statistic from the pairs' differences in two passes, the p-value from the
// t-test's tail.
#include "XPairedT.h"

#include "XException.h"
#include "XTTest.h"

#include <cmath>

double CXPairedT::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    CheckGroupSizes(a);
    const int n = a.SizeA();
    const auto d = [&](int i) { return values.GetAt(a.X(i)) - values.GetAt(a.Y(i)); };
    double sum = 0;
    for (int i = 1; i <= n; ++i)
        sum += d(i);
    const double mean = sum / n;
    // The deviations from the mean in a second pass: differences of close arrays cancel.
    double squares = 0;
    for (int i = 1; i <= n; ++i)
        squares += (d(i) - mean) * (d(i) - mean);
    const double sd = std::sqrt(squares / (n - 1));
    return Oriented(mean, Side()) / (sd / std::sqrt(static_cast<double>(n)));
}

void CXPairedT::CheckGroupSizes(const CXAssignment& a) const {
    if (a.SizeA() != a.SizeB())
        throw CXException("Paired t-test::the groups must hold the same number of arrays.");
    if (a.SizeA() < 2) throw CXException("Paired t-test::at least two pairs are needed.");
}

double CXPairedT::ComputePValue(double t, const CXAssignment& a) const {
    return CXTTest::StudentsTPValue(a.SizeA() - 1, t, Side());
}
