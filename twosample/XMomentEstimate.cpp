// The batched pooled t and Welch estimates: lane sums over the slides in slide order, one
// group's sums from the gene's totals when there is no replacement, and a running error bound.
#include "XMomentEstimate.h"

#include "XMomentBounds.h"
#include "XQuadLanes.h"

#include <cmath>
#include <cstring>
#include <limits>

// Why the bound holds
// ===================
// Notation. u = 2^-53, gamma_k = k u / (1 - k u). Every floating operation is taken as
// fl(a op b) = (a op b)(1 + delta) with |delta| <= u (sqrt too); theta_j stands for a product of
// j factors (1 + delta)^(+-1), |theta_j| <= gamma_j. ns is the number of slides, mA and mB the
// group sizes (copies counted), n = mA + mB, mMax and mMin the larger and the smaller size. For
// one lane and a group G of m members, S_G, Q_G and P_G are the real sums of x, x^2 and |x|
// over its members; T, Qt and P are those sums over the slides in use. Cauchy-Schwarz gives
// P_G^2 <= m Q_G and, without replacement (the n slides in use are the two groups),
// P^2 <= n Qt. Both statistics are |D| / sqrt(Z) for the real numbers
//   D = S_A / mA - S_B / mB,   W_G = Q_G - S_G^2 / m_G,
//   pooled t: Z = (W_A + W_B) k,  k = (1/mA + 1/mB) / (n - 2),
//   Welch:    Z = W_A h_A + W_B h_B,  h_G = 1 / (m_G (m_G - 1)).
// The serial code and this kernel are two floating evaluations of them. Below, each gets bounds
// on |d - D| and |z - Z| for its computed d and z; step 6 turns their sums into a bound on the
// distance of the two statistics.
//
// First order. We require ns, n <= 2^16, so every gamma_k below has k <= 2^19 and
// gamma_k <= k u (1 + 2^-33). The bounds are written to first order: what they leave out
// (products of two error factors, and the relative errors, at most 2^-18, of magnitudes such as
// Q_A that are replaced by computed ones) is at most 2^-18 of the terms it accompanies. The
// final factor 1 + 2^-10 covers all of it, together with the fewer than 40 roundings of the
// bound's own evaluation (sums and products of non-negative numbers, each within u).
//
// 0. Range. A gene is used only when its computed Qt' lies in [2^-200, 2^200] (NaN fails), which
// makes every value in use finite with |x| <= 2^100; counts are at most n. No operation can then
// overflow (every sum is below 2^232, and z <= 2^216). A product or quotient that underflows
// errs by up to 2^-1075 beyond the model; there are fewer than 8n + 20 of them in an evaluation
// (the second passes of steps 2 and 3 included, whose deviations are below 2^101) and the
// factors that carry them on are below 2^102, so they move d by less than 2^-1050 and z by less
// than 2^-950. The d-bounds get the floor 2^-700 added and the z-bounds 2^-800, which
// dwarf both; a final value that underflows moves by 2^-1075, far below the bound >= r E0 >=
// 2^-808 (step 6; r >= 2^-108), and rho' below stays >= 2^-1016, a normal number. A slide left
// out with a value that is not finite (or whose square is not) makes the lanes NaN, which step 7
// refuses.
//
// 1. Sums. A floating sum of N terms in any order or tree, each term carrying theta_j, is within
// gamma_{N-1+j} of the real sum times the sum of the terms' absolute values. The lane sums here
// run over all ns slides (zero terms are exact): sum c x is within gamma_ns P_G (c x is exact for
// c in {0, 1}, rounded once under bootstrap), sum c x^2 within gamma_ns Q_G without replacement
// and gamma_{ns+1} Q_G with it; the gene's Tot within gamma_{ns-1} P and Qt' within gamma_ns Qt.
// The serial sums over m drawn slides: sx within gamma_{m-1} P_G, qx within gamma_m Q_G.
// Lemma P: if |s - S| <= eps P, |S| <= P and p = (s^2 / m)(1 + theta_j), then
// |p - S^2 / m| <= (2 eps + j u) P^2 / m.
//
// 2. Serial pooled t (IXUTSTest::ComputeStatistic). px = fl(fl(sx sx) / mA) is within
// 2 mA u Q_A (Lemma P, eps = (mA - 1) u, j = 2, P_A^2 <= mA Q_A); fl(qx - px) adds u Q_A:
// (3 mA + 1) u Q_A. A group whose ax cancels (ax < 2^-30 qx) takes instead the second pass
// ax = sum fl(fl(x - mu')^2) about mu' = fl(sx / mA), |mu' - S_A / mA| <= mA u P_A / mA: the
// terms carry theta_3 and the sum gamma_{mA-1}, so ax is within (mA + 2) u of
// sum (x - mu')^2 = W_A + mA (mu' - S_A / mA)^2 <= W_A + mA^2 u^2 Q_A, and as W_A <= Q_A,
// within (mA + 3) u Q_A of W_A to first order: inside the one-pass bound, so what follows holds
// whichever way each group is summed. within = fl(ax + ay) adds u (Q_A + Q_B);
// scale = within k (1 + theta_4) (k's three roundings and the product) adds 4 u k (Q_A + Q_B):
//   |scale - Z| <= (3 mMax + 6) u k (Q_A + Q_B).
// d = fl(fl(sx / mA) - fl(sy / mB)): |d - D| <= mMax u (P_A / mA + P_B / mB) + u |d|, and the
// statistic is |d| / sqrt(scale) (1 + theta_2).
//
// 3. Serial Welch (CXWelch::ComputeStatistic), a group of m. The mean (terms x / m) is within
// gamma_m P / m, the mean square (terms fl(x / m) x) within gamma_{m+1} Q / m; fl(mean mean) is
// within (2m + 1) u Q / m (Lemma P on P / m, P^2 / m^2 <= Q / m); diff = fl(square - mean^2)
// within (3m + 3) u Q / m. Where diff cancels (diff < 2^-30 square), the second pass
// diff = sum fl(fl(fl(x - mean) / m) fl(x - mean)) has terms with theta_4 and the sum
// gamma_{m-1}, and the mean errs by at most m u P / m, so as in step 2 it is within
// (m + 3) u Q / m of W / m to first order, inside the one-pass bound. var / m =
// diff / (m - 1) (1 + theta_3) within (3m + 6) u h Q; the final sum adds u (h_A Q_A + h_B Q_B):
//   |den - Z| <= u ((3 mA + 7) h_A Q_A + (3 mB + 7) h_B Q_B),
// and d and the statistic as in 2.
//
// 4. This kernel without replacement: per lane sA = sum cA x (Welch: qA = sum cA x^2). P is
//   replaced by the computed sqrt(n Qt'), an upper bound to first order; the serial P-term of
//   steps 2 and 3 is at most mMax u P / mMin, since P_A + P_B = P.
//   d = fl(fl(sA alpha) - beta), alpha = fl(n / (mA mB)), beta = fl(Tot / mB), from
//   D = S_A (1/mA + 1/mB) - T / mB: |d - D| <= u P ((ns + 1) / mA + (2 ns + 1) / mB) + u |d|.
//   Pooled: z = fl(fl(sst - b) k'), sst = fl(Qt' - fl(Tot Tot) / n), b = fl(fl(d d) g),
//   g = fl(mA mB / n), from W = SST - g D^2 with SST = Qt - T^2 / n (the two groups' deviations
//   from the common mean split into within and between):
//     |sst - SST| <= (3 ns + 1) u Qt (Lemma P, eps = (ns - 1) u, j = 2, P^2 <= n Qt);
//     |b - g D^2| <= g X + 3 u b, X = e (2 |d| + e) >= |d^2 - D^2| with e the bound on |d - D|;
//     the subtraction adds u (Qt + b), k' = k (1 + theta_3) and the product 4 u k (Qt + b):
//     |z - Z| <= k ((3 ns + 6) u Qt + g X + 8 u b).
//   Welch: sB = fl(Tot - sA) within (2 ns - 1) u P, qB = fl(Qt' - qA) within (2 ns + 1) u Qt;
//     wA = fl(qA - fl(fl(sA sA) iA)) within (3 ns + 2) u Q_A (Lemma P, eps = (ns - 1) u, j = 3);
//     wB likewise within ((2 ns + 2) + (4 ns + 1) n / mB) u Qt (Lemma P about P with |S_B| <= P,
//     eps = (2 ns - 1) u, and P^2 <= n Qt); z = fl(fl(wA hA') + fl(wB hB')), each term theta_3:
//     |z - Z| <= u (h_A (3 ns + 5) Q_A + h_B ((2 ns + 5) + (4 ns + 1) n / mB) Qt).
//   Q_A <= qA and Q_B <= |qB| hold to first order (the slack of qB is a second-order term here).
//
// 5. This kernel with replacement: per lane sA, sB and the square sums.
//   d = fl(fl(sA iA) - fl(sB iB)): |d - D| <= (ns + 2) u (P_A / mA + P_B / mB) + u |d|, and
//   P_A / mA + P_B / mB <= sqrt(Q_A / mA) + sqrt(Q_B / mB) <= sqrt(2 (Q_A / mA + Q_B / mB)) <=
//   sqrt(2 Q / mMin), taken from the computed square sums; the serial P-term of steps 2 and 3 is
//   bounded the same way. pG = fl(fl(sG sG) iG) is within (2 ns + 3) u Q_G (Lemma P, j = 3).
//   Pooled: q = sum (cA + cB) x^2 within (ns + 1) u Q; w = fl(fl(q - pA) - pB) within
//     (3 ns + 6) u Q; z = fl(w k'): |z - Z| <= (3 ns + 10) u k Q.
//   Welch: wG = fl(qG - pG) within (3 ns + 5) u Q_G; |z - Z| <= u sum_G h_G (3 ns + 8) Q_G.
//
// 6. Combining. Let d, z be ours and d_e, z_e the serial ones, |d - d_e| <= E, |z - z_e| <= EZ,
// rho = EZ / z <= 1/2 and R = 1 / sqrt(z). Then z_e >= z / 2 > 0, and from (1 - rho)^-1/2 <=
// 1 + rho and 1 - (1 + rho)^-1/2 <= rho: |1 / sqrt(z_e) - R| <= rho R, 1 / sqrt(z_e) <= (1 + rho)
// R. With t_e = |d_e| / sqrt(z_e) (1 + theta_2) and t = |d| R (1 + theta_3),
//   |t - t_e| <= R ((1 + rho)(1 + 2u) E + (rho + 2u (1 + rho) + 3u) |d|).
// E is E0 + u |d| + u |d_e| <= E0 + 2u |d| + u E, E0 the sum of the two P-terms of d's bounds and
// the floor; so, with rho <= 1/2 and R |d| <= t (1 + 3u),
//   |t - t_e| <= r E0 (1 + rho) + (rho + 16 u) t   (16 u covers the 9 u the terms above need).
//
// 7. Evaluation. r = fl(1 / fl(sqrt(z))) = R (1 + theta_2), rho' = fl(fl(EZ r) r) = rho (1 +
// theta_6). The bound is used only when rho' <= 1/4, so rho <= 1/2 with room to spare; z <= 0,
// NaN anywhere, or a bound that is not finite fails that test, and the lane gets +inf.
//
// 8. Fused operations (the register tiles of XMomentTiles.cpp). A fused multiply-add gives
// fl(a b + c) = (a b + c)(1 + delta), which is what the model gives fl(fl(a b) + c) for the
// product's delta = 0. Every bound above holds for every choice of the deltas in [-u, u], 0
// among them, so it holds as it stands for an evaluation that fuses any product into the sum
// or difference that takes it: the tiles' d = fl(sA alpha - beta), fl(sst - fl(d d) g) for the
// pooled t, fl(qA - fl(sA sA) iA), the like for group B, and fl(wA hA' + fl(wB hB')) for Welch.
// Where a bound is written with a computed magnitude (b of step 4), the tiles round that
// magnitude separately, as here. A lane sum taken by fused steps fl(acc + c x) with c in {0, 1}
// rounds the sum alone, the case of step 1; sum c fl(x^2) by fused steps carries theta_1 a term,
// within step 1's count. Step 0 holds too: a fused product cannot underflow on its own, so it
// only drops underflow terms. The bound's own evaluation fuses sums and products of non-negative
// numbers, which rounds no more often than the unfused form, each rounding within u: still
// inside the factor 1 + 2^-10. sqrt and the division are the correctly rounded vector
// instructions (no reciprocal estimates). The tiles compute the gene's terms of step 4 once a
// pass rather than once a lane group, the same roundings of the same numbers.

namespace {
using namespace moment_bounds;

using namespace quad_lanes;
using Lanes = double[kLanes];
using LaneQuads = Quad[kHalves];

// Masked reads inUse; without it every slide counts (the caller knows that all are in use).
template <bool kMasked> inline Moments SlideMoments(const CXGeneView& gene, const int* inUse) {
    Quad sum[2] = {}, squares[2] = {};
    int s = 0;
    for (; s + 8 <= gene.slides; s += 8)
        for (int c = 0; c < 2; ++c) {
            Quad v = QuadAt(gene.values + s + 4 * c);
            if (kMasked) v *= __builtin_convertvector(IntsAt(inUse + s + 4 * c), Quad);
            sum[c] += v;
            squares[c] += v * v;
        }
    Moments m;
    for (; s < gene.slides; ++s) {
        const double v = !kMasked || inUse[s] != 0 ? gene.values[s] : 0.0;
        m.sum += v;
        m.squares += v * v;
    }
    Lanes sums, sumsOfSquares;
    Store(sum[0] + sum[1], sums);
    Store(squares[0] + squares[1], sumsOfSquares);
    for (int l = 0; l < 4; ++l) {
        m.sum += sums[l];
        m.squares += sumsOfSquares[l];
    }
    return m;
}

// The slides in use are the mA + mB of a sample, so when they number all the slides no flag
// needs reading.
inline Moments GeneMoments(const CXGeneView& gene, const CXLaneGroup& group) {
    if (group.mA + group.mB == gene.slides) return SlideMoments<false>(gene, group.inUse);
    return SlideMoments<true>(gene, group.inUse);
}

// K sums per lane over the slides, U chains of additions per sum so that successive slides
// overlap; terms(s, acc) adds slide s's terms to one chain.
template <int K, int U, typename Terms>
inline void SumOverSlides(int slides, const Terms& terms, double (&out)[K][kLanes]) {
    Quad acc[U][K][kHalves] = {};
    int s = 0;
    for (; s + U <= slides; s += U)
        for (int c = 0; c < U; ++c)
            terms(s + c, acc[c]);
    for (; s < slides; ++s)
        terms(s, acc[0]);
    for (int k = 0; k < K; ++k)
        for (int h = 0; h < kHalves; ++h) {
            Quad total = acc[0][k][h];
            for (int c = 1; c < U; ++c)
                total += acc[c][k][h];
            Store(total, out[k] + 4 * h);
        }
}

// Group A's sum; without replacement.
struct SumA {
    const double* x;
    const double* countA;
    void operator()(int s, LaneQuads (&acc)[1]) const {
        const double v = x[s];
        const double* a = countA + s * kLanes;
        for (int h = 0; h < kHalves; ++h)
            acc[0][h] += QuadAt(a + 4 * h) * v;
    }
};

// Group A's sum and sum of squares; without replacement.
struct MomentsA {
    const double* x;
    const double* countA;
    void operator()(int s, LaneQuads (&acc)[2]) const {
        const double v = x[s];
        const double* a = countA + s * kLanes;
        for (int h = 0; h < kHalves; ++h) {
            // cA x is exact, so (cA x) x is cA fl(x^2).
            const Quad pa = QuadAt(a + 4 * h) * v;
            acc[0][h] += pa;
            acc[1][h] += pa * v;
        }
    }
};

// Both groups' sums and the common sum of squares.
struct SumsAndSquares {
    const double* x;
    const double* countA;
    const double* countB;
    void operator()(int s, LaneQuads (&acc)[3]) const {
        const double v = x[s];
        const double v2 = v * v;
        const double* a = countA + s * kLanes;
        const double* b = countB + s * kLanes;
        for (int h = 0; h < kHalves; ++h) {
            const Quad ca = QuadAt(a + 4 * h);
            const Quad cb = QuadAt(b + 4 * h);
            acc[0][h] += ca * v;
            acc[1][h] += cb * v;
            acc[2][h] += (ca + cb) * v2;
        }
    }
};

// Both groups' sums and sums of squares.
struct MomentsAB {
    const double* x;
    const double* countA;
    const double* countB;
    void operator()(int s, LaneQuads (&acc)[4]) const {
        const double v = x[s];
        const double* a = countA + s * kLanes;
        const double* b = countB + s * kLanes;
        for (int h = 0; h < kHalves; ++h) {
            // fl(fl(c x) x) carries theta_2, as fl(c fl(x^2)) would.
            const Quad pa = QuadAt(a + 4 * h) * v;
            const Quad pb = QuadAt(b + 4 * h) * v;
            acc[0][h] += pa;
            acc[1][h] += pb;
            acc[2][h] += pa * v;
            acc[3][h] += pb * v;
        }
    }
};

// Steps 6 and 7: the statistic |d| / sqrt(z), or d or -d over sqrt(z) for one side, and its
// bound from E0 (eD) and EZ (eZ). Orienting d moves it by no more than |d - d_e|, so the bound
// of step 6 holds for either side with |d| R in place of t.
inline void Finish(const Lanes& d, const Lanes& z, const Lanes& eZ, const Lanes& eD, ESide side,
                   double* value, double* bound) {
    Lanes absD, oriented, rho, b;
    for (int l = 0; l < kLanes; ++l) {
        absD[l] = std::fabs(d[l]);
        oriented[l] = Oriented(d[l], side);
    }
    for (int h = 0; h < kHalves; ++h) {
        const Quad zh = QuadAt(z + 4 * h);
        Quad root;
        SqrtQuad(zh, root);
        const Quad r = 1.0 / root;
        const Quad t = QuadAt(absD + 4 * h) * r;
        const Quad relative = QuadAt(eZ + 4 * h) * r * r;
        const Quad e = r * QuadAt(eD + 4 * h) * (1.0 + relative);
        Store(QuadAt(oriented + 4 * h) * r, value + 4 * h);
        Store(relative, rho + 4 * h);
        Store((e + (relative + kTimeError) * t) * kInflate, b + 4 * h);
    }
    for (int l = 0; l < kLanes; ++l)
        bound[l] = rho[l] <= 0.25 && b[l] <= kMaxFinite ? b[l] : kInf;
}

void Refuse(double* value, double* bound) {
    for (int l = 0; l < kLanes; ++l) {
        value[l] = kNaN;
        bound[l] = kInf;
    }
}

// One set per thread, recomputed when the sizes change: every call of a procedure's run has
// the same sizes, and the divisions would cost more than the rest of a lane's tail.
const Constants& ConstantsFor(const CXGeneView& gene, const CXLaneGroup& group) {
    thread_local Constants cached;
    if (cached.slides != gene.slides || cached.mA != group.mA || cached.mB != group.mB)
        cached = Constants(gene.slides, group.mA, group.mB);
    return cached;
}

// E0 with replacement, per lane (step 5): spread[l] = 2 (qA / mA + qB / mB) or 2 q / mMin.
inline void DrawnDifferenceBound(const Constants& c, const Lanes& spread, Lanes& eD) {
    for (int h = 0; h < kHalves; ++h) {
        const Quad spreadh = QuadAt(spread + 4 * h);
        Quad root;
        SqrtQuad(spreadh, root);
        Store(c.drawnD * root + kFloorD, eD + 4 * h);
    }
}

using Kernel = void (*)(const CXGeneView&, const CXLaneGroup&, ESide, double*, double*);

// One copy of a kernel for AVX2 and one for any x86-64, chosen at run time (not through an ifunc
// resolver, which runs before the sanitizers start); both run the same operations on each lane.
template <Kernel Body>
[[gnu::target("avx2")]] void OnAvx2(const CXGeneView& gene, const CXLaneGroup& group, ESide side,
                                    double* value, double* bound) {
    Body(gene, group, side, value, bound);
}
template <Kernel Body>
void OnAnyX86(const CXGeneView& gene, const CXLaneGroup& group, ESide side, double* value,
              double* bound) {
    Body(gene, group, side, value, bound);
}
template <Kernel Body>
void Run(const CXGeneView& gene, const CXLaneGroup& group, ESide side, double* value,
         double* bound) {
    if (BatchKernelsUseAvx2())
        OnAvx2<Body>(gene, group, side, value, bound);
    else
        OnAnyX86<Body>(gene, group, side, value, bound);
}

[[gnu::always_inline]] inline void PooledWithoutBody(const CXGeneView& gene,
                                                     const CXLaneGroup& group, ESide side,
                                                     double* value, double* bound) {
    const Moments m = GeneMoments(gene, group);
    if (!m.Usable()) return Refuse(value, bound);
    const Constants& c = ConstantsFor(gene, group);
    double sums[1][kLanes];
    SumOverSlides<1, 4>(gene.slides, SumA{gene.values, group.countA}, sums);

    const GeneTerms g = PooledGeneTerms(c, m);
    Lanes d, z, eZ, eD;
    for (int l = 0; l < kLanes; ++l) {
        d[l] = sums[0][l] * c.alpha - g.beta;
        const double ad = std::fabs(d[l]);
        const double e = g.eOwn + kU * ad;
        const double x = e * (ad + ad + e);
        const double b = d[l] * d[l] * c.between;
        z[l] = (g.spread - b) * c.k;
        eZ[l] = g.eZ0 + c.pooledWithoutX * x + c.pooledWithoutB * b;
        eD[l] = g.eD0;
    }
    Finish(d, z, eZ, eD, side, value, bound);
}

[[gnu::always_inline]] inline void PooledWithBody(const CXGeneView& gene, const CXLaneGroup& group,
                                                  ESide side, double* value, double* bound) {
    const Moments m = GeneMoments(gene, group);
    if (!m.Usable()) return Refuse(value, bound);
    const Constants& c = ConstantsFor(gene, group);
    double sums[3][kLanes];
    SumOverSlides<3, 1>(gene.slides, SumsAndSquares{gene.values, group.countA, group.countB}, sums);

    Lanes d, z, eZ, spread, eD;
    for (int l = 0; l < kLanes; ++l) {
        const double sA = sums[0][l];
        const double sB = sums[1][l];
        const double q = sums[2][l];
        d[l] = sA * c.iA - sB * c.iB;
        z[l] = (q - sA * sA * c.iA - sB * sB * c.iB) * c.k;
        eZ[l] = c.pooledWithQ * q + kFloorZ;
        spread[l] = c.twoOverMin * q;
    }
    DrawnDifferenceBound(c, spread, eD);
    Finish(d, z, eZ, eD, side, value, bound);
}

[[gnu::always_inline]] inline void WelchWithoutBody(const CXGeneView& gene,
                                                    const CXLaneGroup& group, ESide side,
                                                    double* value, double* bound) {
    const Moments m = GeneMoments(gene, group);
    if (!m.Usable()) return Refuse(value, bound);
    const Constants& c = ConstantsFor(gene, group);
    double sums[2][kLanes];
    SumOverSlides<2, 2>(gene.slides, MomentsA{gene.values, group.countA}, sums);

    const GeneTerms g = WelchGeneTerms(c, m);
    Lanes d, z, eZ, eD;
    for (int l = 0; l < kLanes; ++l) {
        const double sA = sums[0][l];
        const double qA = sums[1][l];
        const double sB = m.sum - sA;
        const double qB = m.squares - qA;
        d[l] = sA * c.alpha - g.beta;
        z[l] = (qA - sA * sA * c.iA) * c.hA + (qB - sB * sB * c.iB) * c.hB;
        eZ[l] = g.eZ0 + c.welchWithoutA * qA + c.welchWithoutB * std::fabs(qB);
        eD[l] = g.eD0;
    }
    Finish(d, z, eZ, eD, side, value, bound);
}

[[gnu::always_inline]] inline void WelchWithBody(const CXGeneView& gene, const CXLaneGroup& group,
                                                 ESide side, double* value, double* bound) {
    const Moments m = GeneMoments(gene, group);
    if (!m.Usable()) return Refuse(value, bound);
    const Constants& c = ConstantsFor(gene, group);
    double sums[4][kLanes];
    SumOverSlides<4, 1>(gene.slides, MomentsAB{gene.values, group.countA, group.countB}, sums);

    Lanes d, z, eZ, spread, eD;
    for (int l = 0; l < kLanes; ++l) {
        const double sA = sums[0][l];
        const double sB = sums[1][l];
        const double qA = sums[2][l];
        const double qB = sums[3][l];
        d[l] = sA * c.iA - sB * c.iB;
        z[l] = (qA - sA * sA * c.iA) * c.hA + (qB - sB * sB * c.iB) * c.hB;
        eZ[l] = c.welchWithA * qA + c.welchWithB * qB + kFloorZ;
        spread[l] = 2 * (qA * c.iA + qB * c.iB);
    }
    DrawnDifferenceBound(c, spread, eD);
    Finish(d, z, eZ, eD, side, value, bound);
}

} // namespace

Moments moment_bounds::MomentsOver(const CXGeneView& gene, const CXLaneGroup& group) {
    return GeneMoments(gene, group);
}

void EstimatePooledT(const CXGeneView& gene, const CXLaneGroup& group, double* value, double* bound,
                     ESide side) {
    if (!Covered(gene, group, 1)) return Refuse(value, bound);
    if (group.bootstrap)
        Run<PooledWithBody>(gene, group, side, value, bound);
    else
        Run<PooledWithoutBody>(gene, group, side, value, bound);
}

void EstimateWelch(const CXGeneView& gene, const CXLaneGroup& group, double* value, double* bound,
                   ESide side) {
    if (!Covered(gene, group, 2)) return Refuse(value, bound);
    if (group.bootstrap)
        Run<WelchWithBody>(gene, group, side, value, bound);
    else
        Run<WelchWithoutBody>(gene, group, side, value, bound);
}
