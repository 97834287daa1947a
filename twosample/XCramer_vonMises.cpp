// CXCramer_vonMises: the sum of squared running sums of the slide-weight walk,
// exact in 64 bits, and its exact tail probability.
#include "XCramer_vonMises.h"

namespace {
// (rA + rB)^2 mA mB, which turns the lattice sum Q into T.
double Scale(const CXLatticeSizes& s, int) {
    const double x = s.reducedA + s.reducedB;
    return x * x * static_cast<double>(static_cast<std::int64_t>(s.mA) * s.mB);
}
} // namespace

CXCramer_vonMises::CXCramer_vonMises(int nA, int nB, int kA, int kB)
    : CXSlideWeightTest("CXCramer_vonMises", nA, nB, kA, kB, Walk::SumOfPowers, 2, Scaling::Divide,
                        Scale, TiedStatistic::SumOfPowers) {}

double CXCramer_vonMises::ComputePValue(double t, const CXAssignment& a) const {
    return distribution.With(
        a.SizeA(), a.SizeB(), [](int mA, int mB) { return std::make_unique<CXCMDist>(mA, mB); },
        [t](const CXCMDist& d) { return d.GetTailProb(t); });
}
