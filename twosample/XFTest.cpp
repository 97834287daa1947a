// CXFTest: the between-group sum of squares from the group sums alone, so that the only part that
// a null sample changes is a short sum of k terms.
#include "XFTest.h"

double CXFTest::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    const int n = Slides();
    const int k = Groups();
    // The mean and the total in slide order: the same for every assignment.
    double sum = 0;
    for (int s = 1; s <= n; ++s)
        sum += values.GetAt(s);
    const double mean = sum / n;
    double total = 0;
    for (int s = 1; s <= n; ++s)
        total += (values.GetAt(s) - mean) * (values.GetAt(s) - mean);
    const int* const slides = a.Drawn();
    const double between =
        SquaredGroupSums([&](int p) { return values.GetAt(slides[p]) - mean; });
    return (between / (k - 1)) / ((total - between) / (n - k));
}
