// CXKolmogorovSmirnov: the maximum of the slide-weight walk and its exact tail
// probability.
#include "XKolmogorovSmirnov.h"

CXKolmogorovSmirnov::CXKolmogorovSmirnov(int nA, int nB, int kA, int kB)
    : CXSlideWeightTest("CXKolmogorovSmirnov", nA, nB, kA, kB, 1, TiedStatistic::MaxAbs) {
    SetNoCrossValidation();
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

void CXKolmogorovSmirnov::Refresh() {
    scale = weights.GetLcm();
    distribution = std::make_unique<CXKSDist>(GetCurrentSizeA(), GetCurrentSizeB());
}
