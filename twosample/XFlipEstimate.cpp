// The sign-flip dot products over the lanes of a group, and the paired t estimate built on them
// with its proven error bound.
#include "XFlipEstimate.h"

#include "XMomentBounds.h"
#include "XQuadLanes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

// Why the paired t bound holds
// ============================
// Notation as for the moment kernels: u = 2^-53, gamma_k = k u / (1 - k u), every operation
// fl(a op b) = (a op b)(1 + delta), |delta| <= u, theta_j a product of j such factors. n is the
// number of pairs, 2 <= n <= 2^16, so that every gamma_k below has k <= 2^17 + 8 and is k u to
// first order; what first order leaves out is below 2^-30 of the terms it accompanies and the
// final factor 1 + 2^-10 covers it, with the fewer than 30 roundings of the bound's own
// evaluation. The differences d_i = fl(x_i - y_i) are the doubles that the serial statistic
// reads; under a flip it reads fl(y_i - x_i) = -d_i, so both evaluate functions of the same exact
// terms s_i d_i. Let D = sum s_i d_i, A = sum |d_i|, Q = sum d_i^2 (real), A^2 <= n Q, and
// W = Q - D^2 / n, Z = W / (n (n - 1)); the statistic is Oriented(D / n) / sqrt(Z).
//
// 0. Range. The gene is used only when the computed Q' lies in [2^-200, 2^200] (NaN fails), so
// |d_i| <= 2^100, no operation overflows, and A >= sqrt(Q) >= 2^-100. A product or quotient that
// underflows errs by 2^-1075, which every bound below dwarfs: terms of Q' and of the serial
// squares by n 2^-1075 against n u Q >= 2^-253, dot^2 and dot / n against u Q and u A. Where the
// bound is used (step 3) z >= 4 EZ >= 2^-290 is normal and the statistic's own underflow, 2^-1075,
// lies far below 2 u A R >= 2^-253.
//
// 1. Serial (CXPairedT). sum within gamma_{n-1} A of D; mean = fl(sum / n) within u A + u |mean|
// of D / n. The squares sum fl(fl(s_i d_i - mean)^2), terms theta_3, within gamma_{n+2} of
// S2 = W + n (mean - D / n)^2 <= W + 4 n^2 u^2 Q, so |squares - W| <= (n + 2) u W + 5 n^2 u^2 Q.
// With Z_e = squares / (n (n - 1)) the statistic is Oriented(mean) / sqrt(Z_e) (1 + theta_5):
// the division by n - 1, sqrt (half an error and one), sqrt(n), and two divisions.
//
// 2. This kernel. Q' = sum d_i^2 within gamma_n Q; dot = sum s_i d_i (any order) within
// gamma_{n-1} A; dm = fl(dot / n) within u A + u |dm| of D / n, so |dm - mean| <= E0 + 2 u |dm|,
// E0 = 2 u A. p = fl(fl(dot dot) / n): |dot^2 - D^2| <= 2 (n - 1) u A^2, so |p - D^2 / n| <=
// 2 u A^2 + 2 u A^2 / n <= (2 n + 2) u Q; w = fl(Q' - p) within (3 n + 2) u Q + u |w| of W;
// z = fl(w c), c = fl(1 / (n (n - 1))) (the product exact): |z - Z| <= ((3 n + 2) u Q + 3 u |w|) c.
// As W <= |w| + (3 n + 2) u Q and (n + 2)(3 n + 2) <= 10 n^2 for n >= 2, step 1 gives
// |Z_e - Z| <= ((n + 2) u |w| + 15 n^2 u^2 Q) c, hence
//   EZ = ((3 n + 2 + 15 n^2 u) u Q + (n + 5) u |w|) c >= |z - Z_e|.
//
// 3. Combining. R = 1 / sqrt(z), rho = EZ / z <= 1/2: |1 / sqrt(Z_e) - R| <= rho R and
// 1 / sqrt(Z_e) <= (1 + rho) R. With t = Oriented(dm) R (1 + theta_3) (r = fl(1 / fl(sqrt(z))))
// and t_e = Oriented(mean) / sqrt(Z_e) (1 + theta_5), Oriented being 1-Lipschitz,
//   |t - t_e| <= (1 + rho) R (E0 + 2 u |dm|) + rho R |dm| + 3 u |t| + 5 u |t_e|
//             <= 2 u A R (1 + rho) + (rho + 16 u) |t|.
// rho' = fl(fl(EZ r) r) = rho (1 + theta_6): the bound is used only when rho' <= 1/4, so
// rho <= 1/2 with room to spare; z <= 0, NaN anywhere, or a bound that is not finite fails that
// test, and the lane gets +inf.

namespace {
using namespace moment_bounds;
using namespace quad_lanes;

constexpr int kMaxPairs = 1 << 16;

// Chains of additions per lane, so that successive pairs overlap.
constexpr int kChains = 4;

// A pair's sign vector from its copy count in group A: 2 c - 1, exact.
inline void AddPair(const double* countA, double w, Quad (&acc)[kHalves]) {
    for (int h = 0; h < kHalves; ++h) {
        const Quad c = QuadAt(countA + 4 * h);
        acc[h] += (c + c - 1.0) * w;
    }
}

[[gnu::always_inline]] inline void FlipDotsBody(const double* w, int pairs, const double* countA,
                                                double* dot) {
    Quad acc[kChains][kHalves] = {};
    int i = 0;
    for (; i + kChains <= pairs; i += kChains)
        for (int c = 0; c < kChains; ++c)
            AddPair(countA + static_cast<std::size_t>(i + c) * kLanes, w[i + c], acc[c]);
    for (; i < pairs; ++i)
        AddPair(countA + static_cast<std::size_t>(i) * kLanes, w[i], acc[0]);
    for (int h = 0; h < kHalves; ++h) {
        const Quad total = (acc[0][h] + acc[1][h]) + (acc[2][h] + acc[3][h]);
        Store(total, dot + 4 * h);
    }
}

// One copy for AVX2 and one for any x86-64, chosen at run time as the moment kernels choose.
[[gnu::target("avx2")]] void FlipDotsAvx2(const double* w, int pairs, const double* countA,
                                          double* dot) {
    FlipDotsBody(w, pairs, countA, dot);
}
void FlipDotsAnyX86(const double* w, int pairs, const double* countA, double* dot) {
    FlipDotsBody(w, pairs, countA, dot);
}

void Refuse(double* value, double* bound) {
    for (int l = 0; l < kLanes; ++l) {
        value[l] = kNaN;
        bound[l] = kInf;
    }
}
} // namespace

bool ReadsAsPairFlips(const CXGeneView& gene, const CXLaneGroup& group) {
    return !group.bootstrap && group.allInUse && group.mA == group.mB &&
           group.slides == 2 * group.mA && gene.slides == group.slides && group.countA;
}

void StorePairFlips(const CXAssignment& a, CXNullBatch& batch) {
    const int n = a.SizeA();
    const int* const drawn = a.Drawn();
    bool flips = a.SizeB() == n && a.Slides() == 2 * n && !a.WithReplacement();
    for (int i = 1; flips && i <= n; ++i) {
        const int x = drawn[i - 1];
        const int y = drawn[n + i - 1];
        flips = (x == i && y == n + i) || (x == n + i && y == i);
    }
    if (!flips) throw std::logic_error("a paired test's null samples must flip its pairs");
    int* const p = batch.Positions();
    for (int k = 0; k < 2 * n; ++k)
        p[k] = drawn[k] - 1;
    batch.Commit();
}

void FlipDots(const double* w, int pairs, const CXLaneGroup& group, double* dot) {
    if (BatchKernelsUseAvx2())
        FlipDotsAvx2(w, pairs, group.countA, dot);
    else
        FlipDotsAnyX86(w, pairs, group.countA, dot);
}

int PairedTPreparedSize(int pairs) {
    return pairs + 2;
}

void PreparePairedT(const CXGeneView& gene, int pairs, double* out) {
    double sumAbs = 0;
    double squares = 0;
    for (int i = 0; i < pairs; ++i) {
        out[i] = gene.values[i] - gene.values[pairs + i];
        sumAbs += std::fabs(out[i]);
        squares += out[i] * out[i];
    }
    out[pairs] = sumAbs;
    out[pairs + 1] = squares;
}

void EstimatePairedT(const CXGeneView& gene, const CXLaneGroup& group, ESide side, double* value,
                     double* bound, double* scratch) {
    const int n = group.mA;
    if (!ReadsAsPairFlips(gene, group) || n < 2 || n > kMaxPairs) return Refuse(value, bound);
    const double* d = gene.prepared;
    if (!d) {
        PreparePairedT(gene, n, scratch);
        d = scratch;
    }
    const double sumAbs = d[n];
    const double squares = d[n + 1];
    if (!(squares >= kMinSquares && squares <= kMaxSquares)) return Refuse(value, bound);
    double dot[kLanes];
    FlipDots(d, n, group, dot);

    const double pairs = n;
    const double c = 1.0 / (pairs * (pairs - 1));
    const double eD = 2 * kU * sumAbs;
    const double eQ = (3 * pairs + 2 + 15 * pairs * pairs * kU) * kU * squares;
    const double eW = (pairs + 5) * kU;
    // The divisions and roots four lanes at a time; the orientation and the bound lane by lane.
    double dm[kLanes], w[kLanes], r[kLanes];
    for (int h = 0; h < kHalves; ++h) {
        const Quad sum = QuadAt(dot + 4 * h);
        const Quad mean = sum / pairs;
        const Quad within = squares - sum * sum / pairs;
        Quad root;
        SqrtQuad(within * c, root);
        const Quad inverse = 1.0 / root;
        Store(mean, dm + 4 * h);
        Store(within, w + 4 * h);
        Store(inverse, r + 4 * h);
    }
    for (int l = 0; l < kLanes; ++l) {
        const double eZ = (eQ + eW * std::fabs(w[l])) * c;
        const double t = Oriented(dm[l], side) * r[l];
        const double rho = eZ * r[l] * r[l];
        const double b = (r[l] * eD * (1.0 + rho) + (rho + kTimeError) * std::fabs(t)) * kInflate;
        value[l] = t;
        bound[l] = rho <= 0.25 && b <= kMaxFinite ? b : kInf;
    }
}
