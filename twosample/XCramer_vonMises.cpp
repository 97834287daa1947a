// CXCramer_vonMises: the sum of squared running sums of the slide-weight walk,
// exact in 64 bits, and its exact tail probability.
#include "XCramer_vonMises.h"

#include "XTiedDist.h"

CXCramer_vonMises::CXCramer_vonMises(int nA, int nB, int kA, int kB)
    : IXUTSTest(nA, nB, kA, kB), weights("CXCramer_vonMises", nA + nB, 2) {
    CXCramer_vonMises::SetNoCrossValidation();
    sortData = 1;
}

CXCramer_vonMises::~CXCramer_vonMises() = default;

double CXCramer_vonMises::ComputeStatistic(const CXSVector& values) const {
    const std::int64_t q = weights.SumOfTerms(values, [](std::int64_t s) { return s * s; });
    return static_cast<double>(q) / divisor;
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
    if (!distribution) distribution = std::make_unique<CXCMDist>(mA, mB);
    return distribution->GetTailProb(t);
}

double CXCramer_vonMises::TiedPValue(const CXSVector& gene) const {
    const std::int64_t q = weights.SumOfTerms(gene, [](std::int64_t s) { return s * s; });
    return TiedTailProbability(TiedStatistic::SumOfPowers, 2, weights.RunSizesInUse(gene), mA, mB,
                               q);
}

void CXCramer_vonMises::Refresh() {
    const double x = weights.GetReducedA() + weights.GetReducedB();
    divisor = x * x * static_cast<double>(static_cast<std::int64_t>(mA) * mB);
    // Freed before the next one is built, which need not hold both.
    distribution.reset();
}

void CXCramer_vonMises::SetNoCrossValidation() {
    IXUTSTest::SetNoCrossValidation();
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXCramer_vonMises::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
    Refresh();
}

void CXCramer_vonMises::CreateNewCrossValidation() {
    DrawLeaveOutPool();
    weights.Assign(*this, slidePool, mA, mB);
}

void CXCramer_vonMises::DeleteSlide(int slide) {
    DeleteFromPool(slide);
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXCramer_vonMises::DrawSampleWithReplacement() {
    weights.DrawWithReplacement(slidePool, DrawPosition);
}

void CXCramer_vonMises::ApplyPool() {
    weights.SetFromPool(slidePool);
}
