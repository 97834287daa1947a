// CXL2Test: the sum of squares of the slide-weight walk, exact in 64 bits, and the asymptotic
// Cramer-von Mises p-value.
#include "XL2Test.h"

#include "XBessels.h"

CXL2Test::CXL2Test(int nA, int nB, int kA, int kB)
    : IXUTSTest(nA, nB, kA, kB), weights("CXL2Test", nA + nB, 2) {
    CXL2Test::SetNoCrossValidation();
    sortData = 1;
}

double CXL2Test::ComputeStatistic(const CXSVector& values) const {
    const std::int64_t p =
        weights.SumOfTerms(values, [this](std::int64_t s) { return nPPowerOf(s); });
    return static_cast<double>(p) * factor;
}

// Far in the tail CVMP rounds to slightly above 1; a p-value never goes below 0.
void CXL2Test::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                             double* bound, double*) const {
    std::int64_t sums[kLanes];
    CXSlideWeights::SumsOfPowers(gene, group, 2, sums);
    for (int l = 0; l < kLanes; ++l) {
        value[l] = static_cast<double>(sums[l]) * factor;
        bound[l] = 0;
    }
}

double CXL2Test::ComputePValue(double t) const {
    // T = 0, where the series of the limiting distribution has no value: a gene whose values are
    // all tied, for one. Every statistic reaches it.
    if (t <= 0.0) return 1.0;
    const double p = 1.0 - CVMP(t);
    return p > 0.0 ? p : 0.0;
}

void CXL2Test::Refresh() {
    const double sizes = static_cast<double>(static_cast<std::int64_t>(mA) * mB);
    factor = sizes / (mA + mB) / (mA + mB) / static_cast<double>(nPPowerOf(weights.GetLcm()));
}

void CXL2Test::SetNoCrossValidation() {
    IXUTSTest::SetNoCrossValidation();
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXL2Test::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
    Refresh();
}

void CXL2Test::CreateNewCrossValidation() {
    DrawLeaveOutPool();
    weights.Assign(*this, slidePool, mA, mB);
}

void CXL2Test::DeleteSlide(int slide) {
    DeleteFromPool(slide);
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXL2Test::DrawSampleWithReplacement() {
    weights.DrawWithReplacement(slidePool, DrawPosition);
}

void CXL2Test::ApplyPool() {
    weights.SetFromPool(slidePool);
}
