// CXKolmogorovSmirnov: the maximum of the slide-weight walk and its exact tail
// probability.
#include "XKolmogorovSmirnov.h"

#include "XTiedDist.h"

CXKolmogorovSmirnov::CXKolmogorovSmirnov(int nA, int nB, int kA, int kB)
    : IXUTSTest(nA, nB, kA, kB), weights("CXKolmogorovSmirnov", nA + nB, 1) {
    CXKolmogorovSmirnov::SetNoCrossValidation();
    sortData = 1;
}

CXKolmogorovSmirnov::~CXKolmogorovSmirnov() = default;

double CXKolmogorovSmirnov::ComputeStatistic(const CXSVector& values) const {
    return weights.MaxAbsRunningSum(values) / scale;
}

void CXKolmogorovSmirnov::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group,
                                        double* value, double* bound, double*) const {
    int sums[kLanes];
    CXSlideWeights::MaxAbsRunningSums(gene, group, sums);
    for (int l = 0; l < kLanes; ++l) {
        value[l] = sums[l] / scale;
        bound[l] = 0;
    }
}

double CXKolmogorovSmirnov::ComputePValue(double d) const {
    return distribution->GetTailProb(d);
}

double CXKolmogorovSmirnov::TiedPValue(const CXSVector& gene) const {
    return TiedTailProbability(TiedStatistic::MaxAbs, 1, weights.RunSizesInUse(gene), mA, mB,
                               weights.MaxAbsRunningSum(gene));
}

void CXKolmogorovSmirnov::Refresh() {
    scale = weights.GetLcm();
    distribution = std::make_unique<CXKSDist>(mA, mB);
}

void CXKolmogorovSmirnov::SetNoCrossValidation() {
    IXUTSTest::SetNoCrossValidation();
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXKolmogorovSmirnov::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
    Refresh();
}

void CXKolmogorovSmirnov::CreateNewCrossValidation() {
    DrawLeaveOutPool();
    weights.Assign(*this, slidePool, mA, mB);
}

void CXKolmogorovSmirnov::DeleteSlide(int slide) {
    DeleteFromPool(slide);
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXKolmogorovSmirnov::DrawSampleWithReplacement() {
    weights.DrawWithReplacement(slidePool, DrawPosition);
}

void CXKolmogorovSmirnov::ApplyPool() {
    weights.SetFromPool(slidePool);
}
