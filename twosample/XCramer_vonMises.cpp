// CXCramer_vonMises: the sum of squared running sums of the slide-weight walk,
// exact in 64 bits, and its exact tail probability.
#include "XCramer_vonMises.h"

CXCramer_vonMises::CXCramer_vonMises(int nA, int nB, int kA, int kB)
    : CXSlideWeightTest("CXCramer_vonMises", nA, nB, kA, kB, Walk::SumOfPowers, 2, Scaling::Divide,
                        TiedStatistic::SumOfPowers) {
    SetNoCrossValidation();
}

CXCramer_vonMises::~CXCramer_vonMises() = default;

double CXCramer_vonMises::ComputePValue(double t) const {
    if (!distribution)
        distribution = std::make_unique<CXCMDist>(GetCurrentSizeA(), GetCurrentSizeB());
    return distribution->GetTailProb(t);
}

void CXCramer_vonMises::Refresh() {
    // (rA + rB)^2 mA mB, which turns the lattice sum Q into T.
    const double x = weights.GetReducedA() + weights.GetReducedB();
    SetScale(x * x *
             static_cast<double>(static_cast<std::int64_t>(GetCurrentSizeA()) * GetCurrentSizeB()));
    // Freed before the next one is built, which need not hold both.
    distribution.reset();
}
