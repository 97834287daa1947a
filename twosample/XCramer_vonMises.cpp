// CXCramer_vonMises: the sum of squared running sums of the slide-weight walk,
// exact in 64 bits, and its exact tail probability.
#include "XCramer_vonMises.h"

CXCramer_vonMises::CXCramer_vonMises(int nA, int nB, int kA, int kB)
    : CXSlideWeightTest("CXCramer_vonMises", nA, nB, kA, kB, 2, TiedStatistic::SumOfPowers) {
    SetNoCrossValidation();
}

CXCramer_vonMises::~CXCramer_vonMises() = default;

double CXCramer_vonMises::ComputeStatistic(const CXSVector& values) const {
    return static_cast<double>(LatticeSum(values)) / divisor;
}

void CXCramer_vonMises::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group,
                                      double* value, double* bound, double*) const {
    std::int64_t sums[kLanes];
    CXSlideWeights::SumsOfPowers(gene, group, 2, sums);
    for (int l = 0; l < kLanes; ++l) {
        value[l] = static_cast<double>(sums[l]) / divisor;
        bound[l] = 0;
    }
}

double CXCramer_vonMises::ComputePValue(double t) const {
    if (!distribution)
        distribution = std::make_unique<CXCMDist>(GetCurrentSizeA(), GetCurrentSizeB());
    return distribution->GetTailProb(t);
}

void CXCramer_vonMises::Refresh() {
    const double x = weights.GetReducedA() + weights.GetReducedB();
    divisor = x * x *
              static_cast<double>(static_cast<std::int64_t>(GetCurrentSizeA()) * GetCurrentSizeB());
    // Freed before the next one is built, which need not hold both.
    distribution.reset();
}
