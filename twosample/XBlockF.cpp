// CXBlockF: the blocks' sum of squares read by slide, the same for every null sample, and the
// treatments' from the sums of the groups' positions.
#include "XBlockF.h"

double CXBlockF::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    const int n = Slides();
    const int k = Groups();
    const int blocks = Sizes()[0];
    double sum = 0;
    for (int s = 1; s <= n; ++s)
        sum += values.GetAt(s);
    const double mean = sum / n;
    double total = 0;
    for (int s = 1; s <= n; ++s)
        total += (values.GetAt(s) - mean) * (values.GetAt(s) - mean);
    double blockSquares = 0;
    for (int j = 1; j <= blocks; ++j) {
        double block = 0;
        for (int g = 0; g < k; ++g)
            block += values.GetAt(g * blocks + j) - mean;
        blockSquares += block * block / k;
    }
    const int* const slides = a.Drawn();
    const double treatments =
        SquaredGroupSums([&](int p) { return values.GetAt(slides[p]) - mean; });
    const double residual = total - treatments - blockSquares;
    return (treatments / (k - 1)) / (residual / ((k - 1) * (blocks - 1)));
}
