// CXKolmogorovSmirnov: the maximum of the slide-weight walk and its exact tail
// probability.
#include "XKolmogorovSmirnov.h"

CXKolmogorovSmirnov::CXKolmogorovSmirnov(int nA, int nB, int kA, int kB)
    : CXSlideWeightTest("CXKolmogorovSmirnov", nA, nB, kA, kB, Walk::MaxAbs, 1, Scaling::Divide,
                        TiedStatistic::MaxAbs) {
    SetNoCrossValidation();
}

CXKolmogorovSmirnov::~CXKolmogorovSmirnov() = default;

double CXKolmogorovSmirnov::ComputePValue(double d) const {
    return distribution->GetTailProb(d);
}

void CXKolmogorovSmirnov::Refresh() {
    SetScale(weights.GetLcm());
    distribution = std::make_unique<CXKSDist>(GetCurrentSizeA(), GetCurrentSizeB());
}
