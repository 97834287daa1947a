// CXL2Test: the sum of squares of the slide-weight walk, exact in 64 bits, and the asymptotic
// Cramer-von Mises p-value.
#include "XL2Test.h"

#include "XBessels.h"

namespace {
// mA mB / (mA + mB)^2 / L^2, which turns the lattice sum P into T.
double Scale(const CXLatticeSizes& s, int) {
    const double sizes = static_cast<double>(static_cast<std::int64_t>(s.mA) * s.mB);
    const int n = s.mA + s.mB;
    return sizes / n / n / static_cast<double>(CXL2Test::nPPowerOf(s.lcm));
}
} // namespace

// Its p-value is the asymptotic one, tied or not: no exact tied count.
CXL2Test::CXL2Test(int nA, int nB, int kA, int kB)
    : CXSlideWeightTest("CXL2Test", nA, nB, kA, kB, Walk::SumOfPowers, 2, Scaling::Multiply, Scale,
                        std::nullopt) {}

// Far in the tail CVMP rounds to slightly above 1; a p-value never goes below 0.
double CXL2Test::ComputePValue(double t, const CXAssignment&) const {
    // T = 0, where the series of the limiting distribution has no value: a gene whose values are
    // all tied, for one. Every statistic reaches it.
    if (t <= 0.0) return 1.0;
    const double p = 1.0 - CVMP(t);
    return p > 0.0 ? p : 0.0;
}
