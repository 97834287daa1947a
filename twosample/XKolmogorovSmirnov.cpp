// CXKolmogorovSmirnov: the maximum of the slide-weight walk and its exact tail
// probability.
#include "XKolmogorovSmirnov.h"

#include "XKSDist.h"

namespace {
double Lcm(const CXLatticeSizes& sizes, int) {
    return sizes.lcm;
}
} // namespace

CXKolmogorovSmirnov::CXKolmogorovSmirnov(int nA, int nB, int kA, int kB)
    : CXSlideWeightTest("CXKolmogorovSmirnov", nA, nB, kA, kB, Walk::MaxAbs, 1, Scaling::Divide,
                        Lcm, TiedStatistic::MaxAbs) {}

// The distribution holds a few integers of the sizes and no table: built for each p-value.
double CXKolmogorovSmirnov::ComputePValue(double d, const CXAssignment& a) const {
    return CXKSDist(a.SizeA(), a.SizeB()).GetTailProb(d);
}
