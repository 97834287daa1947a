// CXLpTest: the sum of p-th powers of the slide-weight walk, exact in 64 bits,
// and its exact tail probability.
#include "XLpTest.h"

#include "XTiedDist.h"

CXLpTest::CXLpTest(int nA, int nB, int kA, int kB, int power, int prebuild)
    : IXUTSTest(nA, nB, kA, kB), weights("CXLpTest", nA + nB, power), power(power),
      prebuild(prebuild) {
    CXLpTest::SetNoCrossValidation();
    sortData = 1;
}

CXLpTest::~CXLpTest() = default;

double CXLpTest::ComputeStatistic(const CXSVector& values) const {
    const std::int64_t p =
        weights.SumOfTerms(values, [this](std::int64_t s) { return nPPowerOf(s); });
    return static_cast<double>(p) * factor;
}

void CXLpTest::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                             double* bound, double*) const {
    std::int64_t sums[kLanes];
    CXSlideWeights::SumsOfPowers(gene, group, power, sums);
    for (int l = 0; l < kLanes; ++l) {
        value[l] = static_cast<double>(sums[l]) * factor;
        bound[l] = 0;
    }
}

double CXLpTest::ComputePValue(double t) const {
    if (!distribution) distribution = std::make_unique<CXLpDist>(mA, mB, power, prebuild);
    return distribution->GetTailProb(t);
}

// A power below 1 acts as 1, in the lattice sums and in the counts alike.
double CXLpTest::TiedPValue(const CXSVector& gene) const {
    const std::int64_t p =
        weights.SumOfTerms(gene, [this](std::int64_t s) { return nPPowerOf(s); });
    return TiedTailProbability(TiedStatistic::SumOfPowers, power < 1 ? 1 : power,
                               weights.RunSizesInUse(gene), mA, mB, p);
}

void CXLpTest::Refresh() {
    const double sizes = static_cast<double>(static_cast<std::int64_t>(mA) * mB);
    factor = sizes / (mA + mB) / (mA + mB) / static_cast<double>(nPPowerOf(weights.GetLcm()));
    // Freed before the next one is built, which need not hold both.
    distribution.reset();
}

void CXLpTest::SetNoCrossValidation() {
    IXUTSTest::SetNoCrossValidation();
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXLpTest::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
    Refresh();
}

void CXLpTest::CreateNewCrossValidation() {
    DrawLeaveOutPool();
    weights.Assign(*this, slidePool, mA, mB);
}

void CXLpTest::DeleteSlide(int slide) {
    DeleteFromPool(slide);
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXLpTest::DrawSampleWithReplacement() {
    weights.DrawWithReplacement(slidePool, DrawPosition);
}

void CXLpTest::ApplyPool() {
    weights.SetFromPool(slidePool);
}
