// CXWilcoxon: the rank sum of the slide-weight walk, exact in 64 bits, and its exact tail over the
// splits of the runs of tied values.
#include "XWilcoxon.h"

#include <cmath>

namespace {
// 2 sigma, sigma = sqrt(mA mB (N + 1) / 12) the standard deviation of R_A without ties: the lattice
// sum is (rA + rB) D, D = 2 (R_A - mA (N + 1) / 2).
double TwoSigma(int mA, int mB) {
    const double sizes = static_cast<double>(static_cast<std::int64_t>(mA) * mB);
    return 2.0 * std::sqrt(sizes * (mA + mB + 1) / 12.0);
}

double Scale(const CXLatticeSizes& s, int) {
    return (s.reducedA + s.reducedB) * TwoSigma(s.mA, s.mB);
}

// The oriented D of a statistic: an integer, which the rounding recovers.
std::int64_t DOf(double z, int mA, int mB) {
    return static_cast<std::int64_t>(std::llround(z * TwoSigma(mA, mB)));
}
} // namespace

// The sums are checked as for a power of 2: (m + n) lcm^2 within 64 bits keeps every rank sum,
// at most 4 (m + n) lcm, there too.
CXWilcoxon::CXWilcoxon(int nA, int nB, int kA, int kB, ESide side)
    : CXSlideWeightTest("CXWilcoxon", nA, nB, kA, kB, Walk::RankSum, 2, Scaling::Divide, Scale,
                        std::nullopt, side) {}

double CXWilcoxon::ComputePValue(double z, const CXAssignment& a) const {
    const int mA = a.SizeA();
    const int mB = a.SizeB();
    return distribution.With(
        mA, mB,
        [](int sizeA, int sizeB) {
            return std::make_unique<CXRankSumDist>(
                std::vector<int>(static_cast<std::size_t>(sizeA + sizeB), 1), sizeA, sizeB);
        },
        [this, z, mA, mB](const CXRankSumDist& d) { return d.TailShare(Side(), DOf(z, mA, mB)); });
}

double CXWilcoxon::TiedPValue(const CXSVector& gene, const CXAssignment& a) const {
    CXSlideWeights w;
    DeriveWeights(a, w);
    const std::int64_t d = w.RankSum(gene) / (w.GetReducedA() + w.GetReducedB());
    const CXRankSumDist dist(CXSlideWeights::RunSizesInUse(gene, a.SlidesInUse()), a.SizeA(),
                             a.SizeB());
    return dist.TailShare(Side(), Oriented(d, Side()));
}
