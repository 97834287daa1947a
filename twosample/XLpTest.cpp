// CXLpTest: the sum of p-th powers of the slide-weight walk, exact in 64 bits,
// and its exact tail probability.
#include "XLpTest.h"

namespace {
// mA mB / (mA + mB)^2 / L^p, which turns the lattice sum P into T.
double Scale(const CXLatticeSizes& s, int power) {
    const double sizes = static_cast<double>(static_cast<std::int64_t>(s.mA) * s.mB);
    const int n = s.mA + s.mB;
    return sizes / n / n / static_cast<double>(latticebound::Power(s.lcm, power));
}
} // namespace

CXLpTest::CXLpTest(int nA, int nB, int kA, int kB, int power, int prebuild)
    : CXSlideWeightTest("CXLpTest", nA, nB, kA, kB, Walk::SumOfPowers, power, Scaling::Multiply,
                        Scale, TiedStatistic::SumOfPowers),
      power(power), prebuild(prebuild) {}

double CXLpTest::ComputePValue(double t, const CXAssignment& a) const {
    return distribution.With(
        a.SizeA(), a.SizeB(),
        [this](int mA, int mB) { return std::make_unique<CXLpDist>(mA, mB, power, prebuild); },
        [t](CXLpDist& d) { return d.GetTailProb(t); });
}
