// CXWelch: the Welch statistic from running means and mean squares of the two groups.
#include "XWelch.h"

#include "XException.h"

#include <cmath>

double CXWelch::ComputeStatistic(const CXSVector& values) const {
    if (mA <= 1 || mB <= 1)
        throw CXException("Welch test::sample sizes are less than or equal to 1.");
    double meanX = 0, squareX = 0, meanY = 0, squareY = 0;
    for (int i = 1; i <= mA; ++i) {
        const double x = values[X(i)];
        const double w = x / mA;
        meanX += w;
        squareX += w * x;
    }
    for (int j = 1; j <= mB; ++j) {
        const double y = values[Y(j)];
        const double w = y / mB;
        meanY += w;
        squareY += w * y;
    }
    const double varX = (squareX - meanX * meanX) * mA / (mA - 1);
    const double varY = (squareY - meanY * meanY) * mB / (mB - 1);
    return std::fabs(meanX - meanY) / std::sqrt(varX / mA + varY / mB);
}
