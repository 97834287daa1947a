// CXLpTest: the sum of p-th powers of the slide-weight walk, exact in 64 bits,
// and its exact tail probability.
#include "XLpTest.h"

CXLpTest::CXLpTest(int nA, int nB, int kA, int kB, int power, int prebuild)
    : CXSlideWeightTest("CXLpTest", nA, nB, kA, kB, Walk::SumOfPowers, power, Scaling::Multiply,
                        TiedStatistic::SumOfPowers),
      power(power), prebuild(prebuild) {
    SetNoCrossValidation();
}

CXLpTest::~CXLpTest() = default;

double CXLpTest::ComputePValue(double t) const {
    if (!distribution)
        distribution =
            std::make_unique<CXLpDist>(GetCurrentSizeA(), GetCurrentSizeB(), power, prebuild);
    return distribution->GetTailProb(t);
}

void CXLpTest::Refresh() {
    const int mA = GetCurrentSizeA();
    const int mB = GetCurrentSizeB();
    const double sizes = static_cast<double>(static_cast<std::int64_t>(mA) * mB);
    // mA mB / (mA + mB)^2 / L^p, which turns the lattice sum P into T.
    SetScale(sizes / (mA + mB) / (mA + mB) / static_cast<double>(nPPowerOf(weights.GetLcm())));
    // Freed before the next one is built, which need not hold both.
    distribution.reset();
}
