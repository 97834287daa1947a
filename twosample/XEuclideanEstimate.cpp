// EstimateEuclidean: the N-test statistics of a lane group from the gaps of a gene's sorted
// values, and the bound that lets the engine trust them without the quadratic pair sums.
#include "XEuclideanEstimate.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

// Why the bound holds, step by step.
//
// 0. Notation. x_0 <= ... <= x_{n-1} are the gene's values in sorted order, every slide counted
//    (left-out slides have no copies and so take part only as positions); D_k = x_{k+1} - x_k
//    (real, >= 0) for k < n - 1 and R = x_{n-1} - x_0 = sum_k D_k. For one lane, a_k and b_k are
//    the copies of groups A and B at sorted positions <= k, M = mA mB, and
//        z_k = a_k mB - b_k mA,   v_k = M - (a_k mB + b_k mA),
//    exact integers of magnitude <= 2M. The kernel holds z_k / mu and v_k / mu for a factor mu
//    of its choice (see Walk), multiples of 1/2 of magnitude <= 2M that doubles hold exactly
//    since M <= 2^30. u = 2^-53.
//
// 1. Pair sums from gaps. Two values lie on either side of gap k exactly when one sits at a
//    position <= k and the other above it, so over the reals
//        S_AB = sum_k D_k (a_k (mB - b_k) + b_k (mA - a_k)),
//        S_AA = sum_k D_k a_k (mA - a_k),   S_BB = sum_k D_k b_k (mB - b_k)
//    (copies of one slide under bootstrap are pairs at distance 0, on both sides of this). The
//    exact code divides by cAB = M/2, cAA = mA^2/2 and cBB = mB^2/2; with p = a_k/mA and
//    q = b_k/mB the weight of D_k in B = S_AB/cAB, A = S_AA/cAA and C = S_BB/cBB is
//    2(p + q - 2pq), 2(p - p^2) and 2(q - q^2), so
//        in T = B - A - C:   2 (p - q)^2          = 2 z_k^2 / M^2,
//        in U = B + A + C:   2 (p + q)(2 - p - q) = 2 (1 - v_k^2 / M^2),
//    and with SZ = sum_k D_k z_k^2 and SV = sum_k D_k v_k^2
//        T = 2 SZ / M^2,   U = 2 (R - SV / M^2),   Q = A + C = (U - T)/2 = R - (SV + SZ) / M^2.
//    T, U and Q are >= 0, hence SV / M^2 <= R and (SV + SZ) / M^2 <= R, and T <= U <= 2R. As the
//    kernel holds z / mu and v / mu, SZ and SV below are the sums of their squares and W = M / mu
//    takes the place of M (the factor mu^2 cancels).
//
// 2. Rounding model. The kernel gives up on a gene (infinite bound) unless every gap
//    d_k = fl(x_{k+1} - x_k) is 0 or >= 2^-350 and R' = fl(x_{n-1} - x_0) <= 2^300 (so the
//    values are finite and ascending), and on a lane group unless mA, mB <= 2^15 and n <= 2^20.
//    Both codes touch the values only through differences, whose real values are then 0 or in
//    [2^-350, 2^301] (two distinct values have a nonzero gap between them); following every
//    operation below from there (divisors within [2^-61, 2^61], nonzero results of cancellation
//    at least an ulp of their operands), each nonzero intermediate lies within [2^-900, 2^900].
//    So nothing underflows or overflows, and each operation is fl(x op y) = (x op y)(1 + d),
//    |d| <= u. theta_k is a factor 1 + t with |t| <= gamma_k = k u / (1 - k u);
//    (1 + theta_j)(1 + theta_k) and (1 + theta_j) / (1 + theta_k) are 1 + theta_{j+k}, and
//    adding N non-negative terms t_i (1 + theta_j) in any order in which each term meets at
//    most N' additions gives sum_i t_i (1 + theta_{j+N'}) (an addition into 0 is exact).
//
// 3. The exact code. Each term fl|x - y| is |x - y| (1 + theta_1); the serial sum of the
//    N_AB = mA mB between-group terms, then the division by cAB (exact: an integer or half
//    integer below 2^53), give b = sum (|x - y| / cAB)(1 + theta_{N_AB + 1}), all terms >= 0, so
//    |b - B| <= gamma_{N_AB + 1} B; likewise a and c with N_AA = mA (mA - 1)/2 and
//    N_BB = mB (mB - 1)/2 terms. With N = max(N_AB, N_AA, N_BB), |(b - a - c) - T| <=
//    gamma_{N+1} U, and the two subtractions r = fl(fl(b - a) - c) add at most
//    u (2 + u)(b + a + c) <= u (2 + u)(1 + gamma_{N+1}) U, so
//        |r - T| <= ((1 + gamma_{N+1})(1 + u)^2 - 1) U <= gamma_{N+3} U =: E_r.          (3a)
//    For the normalized statistic q = fl(a + c) = Q (1 + theta_{Nw+2}), Nw = max(N_AA, N_BB):
//        |q - Q| <= gamma_{Nw+2} Q =: E_q,   q >= Q (1 - gamma_{Nw+2}) =: q_lo.          (3b)
//
// 4. The fast sums. d_k = D_k (1 + theta_1); each term fl(d_k fl(z_k^2)) is D_k z_k^2
//    (1 + theta_3), and the n - 1 terms are added serially per lane (or, for a v-sum shared by
//    all lanes, in four interleaved partial sums joined at the end): each meets at most n
//    additions, so SZ' = SZ (1 + theta_{n+3}); likewise SV', and R' = R (1 + theta_1). With
//    iMM = fl(1 / fl(W W)) = (1 + theta_2) / W^2 and iCT = 2 iMM (exact):
//        T' = fl(SZ' iCT) = T (1 + theta_{n+6}),                                         (4a)
//    so |T' - T| <= gamma_{n+6} T <= gamma_{n+6} T_hi with T_hi = T' / (1 - gamma_{n+6}) >= T.
//    Q' = fl(R' - fl(fl(SV' + SZ') iMM)) subtracts (SV + SZ) / W^2 (1 + theta_{n+7}) from
//    R (1 + theta_1), both <= R: |Q' - Q| <= gamma_{n+8} R + u (Q + gamma_{n+8} R) <= gamma_{n+9}
//    R, and as R <= R' / (1 - u),
//        |Q' - Q| <= gamma_{n+10} R' =: rho.                                            (4b)
//    H' = fl(R' - fl(SV' iMM)) is U/2 within rho in the same way, so U <= U_hi = 2 (H' + rho).
//    Where SV is not formed (the plain statistic) SV' = 0 stands in: H' = R' and
//    U / 2 <= R <= R' + rho still hold.
//
// 5. The plain bound: |T' - r| <= |T' - T| + |T - r| <= gamma_{n+6} T_hi + gamma_{N+3} U_hi.
//
// 6. The normalized bound, with the statistic T / Q (real, Q > 0) and Q_lo = Q' - rho > 0,
//    Q_hi = Q' + rho, Tn_hi = T_hi / Q_lo >= T / Q. For any r, q within E_r, E_q of T, Q:
//    r / q - T / Q = ((r - T) Q - T (q - Q)) / (q Q), so |r / q - T / Q| <= (E_r + Tn E_q) / q;
//    one more rounding adds u |r / q| <= u (Tn + |r / q - Tn|). The exact code then gives
//        |fl(r / q) - T / Q| <= (1 + u)(E_r + Tn_hi E_q) / q_lo + u Tn_hi,
//    with E_q <= gamma_{Nw+2} Q_hi and q_lo >= Q_lo (1 - gamma_{Nw+2}). The estimate
//    v = fl(T' / Q') is the same quotient with errors gamma_{n+6} T_hi and rho, and Q' >= Q_lo:
//        |v - T / Q| <= (gamma_{n+6} T_hi + Tn_hi rho) / Q_lo + gamma_1 |v|,
//    and the bound is the sum of the two.
//
// 7. The bound's own arithmetic. gamma_k is replaced by Gamma(k) >= gamma_k, and every
//    operation on a bound quantity is followed by Up (upper bounds) or Dn (lower bounds), which
//    move the rounded result outward past the real one (see there); a lower bound that comes
//    out <= 0 makes the bound infinite. Overflow gives an infinite bound, which is sound.

namespace {
constexpr double kUnit = 0x1p-53;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kSmallestGap = 0x1p-350;
constexpr double kLargestRange = 0x1p300;
constexpr int kMaxGroup = 1 << 15;
constexpr int kMaxSlides = 1 << 20;

// At least gamma_k for k <= 2^32: there k u / (1 - k u) <= k u (1 + 2^-20), and the product
// below, k u being exact, loses at most a factor 1 - u of k u (1 + 2^-19).
inline double Gamma(double k) {
    return k * kUnit * (1 + 0x1p-19);
}

// For a real e >= 0 and a double x >= e (1 - u)^4 - 2^-1075 (a sum, product or quotient of
// bounds of e's parts, rounded up to four times; overflow included), Up(x) >= e: the product
// and its rounding keep x (1 + 2^-50)(1 - u) >= x (1 + 7u - 8u^2), more than the four roundings
// and the last one lost, and 2^-1000 covers what rounding may lose in absolute terms below the
// normal range. Symmetrically Dn(x) <= e for x <= e (1 + u) + 2^-1075, and Dn(x) < 0 for x <= 0.
inline double Up(double x) {
    return x * (1 + 0x1p-50) + 0x1p-1000;
}
inline double Dn(double x) {
    return x * (1 - 0x1p-50) - 0x1p-1000;
}

// Four lanes in one value: one AVX2 register, or two SSE2 registers in the default clone. Its
// operators act lane by lane with IEEE rounding, as the scalar code would; spelled out this way
// the accumulators stay in registers, which the compilers do not manage for an array of 8.
typedef double Quad __attribute__((vector_size(4 * sizeof(double))));
using QuadMask = decltype(Quad{} == Quad{});
constexpr int kQuads = kLanes / 4;

// How the lanes' walks are carried (step 0). Permutations need only a_k, since b_k = K_k - a_k
// with K_k the slides in use at positions <= k, the same for every lane: z_k = a_k (mA + mB) -
// K_k mA and v_k = (M - K_k mA) - a_k (mB - mA), or for equal groups (mu = 2m) z_k / mu =
// a_k - K_k / 2 and v_k / mu = m / 2 - K_k / 2. Bootstrap samples carry a_k and b_k, whence
// z_k / m = a_k - b_k and v_k / m = m - a_k - b_k for equal groups (mu = m) or z_k and v_k.
enum class Walk { Permutation, EqualPermutation, EqualBootstrap, Bootstrap };
// How SV is formed: not at all (the plain statistic needs no Q, and U <= 2R serves), once per
// gene (permutations of equal groups, where v does not depend on the lane) or per lane.
enum class VSum { None, Shared, Lane };

// W = M / mu of step 1: the unit of the sums.
[[gnu::always_inline]] inline double Unit(Walk walk, const CXLaneGroup& group) {
    const double m = group.mA;
    switch (walk) {
    case Walk::EqualPermutation:
        return m / 2;
    case Walk::EqualBootstrap:
        return m;
    default:
        return m * group.mB;
    }
}

// What one pass over a gene leaves for the bound (all of it written by the pass).
struct Sums {
    double sz[kLanes];
    double sv[kLanes];
    // 1 where the lane's copies add up to mA and mB, which step 1 needs.
    double complete[kLanes];
    // Step 2 holds for the gene.
    bool usable;
};

// The lane-independent facts of up to kChunk consecutive positions, worked out before the lanes
// walk them, so that the walk reads each with one load; padded with zero gaps to whole quads.
constexpr int kChunk = 128;
struct Chunk {
    std::ptrdiff_t slot[kChunk]; // where the slide's copy counts start
    double gap[kChunk + 3];
    double offset[kChunk + 3]; // permutations: K_k mA, or K_k / 2 for equal groups
    double top[kChunk];        // W - offset
};

template <Walk kWalk>
constexpr bool kPermutation = kWalk == Walk::Permutation || kWalk == Walk::EqualPermutation;

// kFull: a permutation with every slide in use, K_k = k + 1. Its lanes then carry z_k / mu
// itself, which moves by cA (mA + mB) - mA at each position, or by cA - 1/2 for equal groups.
template <Walk kWalk, VSum kV, bool kFull>
[[gnu::always_inline]] inline void WalkGene(const CXGeneView& gene, const CXLaneGroup& group,
                                            Sums& out) {
    const double mA = group.mA;
    const double mB = group.mB;
    const double size = mA + mB;
    const double skew = mB - mA;
    const double unit = Unit(kWalk, group);
    const double step = kWalk == Walk::EqualPermutation ? 0.5 : mA;
    Quad a[kQuads] = {}; // a_k, or z_k / mu with kFull
    Quad b[kQuads] = {};
    Quad sz[kQuads] = {};
    Quad sv[kQuads] = {};
    const Quad smallestGap = Quad{} + kSmallestGap;
    Quad shared = {};
    QuadMask bad = {};
    int used = 0; // K_k
    Chunk chunk;
    const int last = gene.slides - 1;
    for (int first = 0; first < last; first += kChunk) {
        const int count = last - first < kChunk ? last - first : kChunk;
        const int padded = (count + 3) / 4 * 4;
        for (int i = 0; i < count; ++i) {
            chunk.slot[i] = static_cast<std::ptrdiff_t>(gene.order[first + i]) * kLanes;
            chunk.gap[i] = gene.sorted[first + i + 1] - gene.sorted[first + i];
        }
        for (int i = count; i < count + 3; ++i)
            chunk.gap[i] = chunk.offset[i] = 0;
        if constexpr (kPermutation<kWalk>) {
            if constexpr (kFull) {
                if constexpr (kV != VSum::None)
                    for (int i = 0; i < count; ++i)
                        chunk.offset[i] = static_cast<double>(first + i + 1) * step;
                used = first + count;
            } else {
                for (int i = 0; i < count; ++i) {
                    used += group.inUse[gene.order[first + i]] != 0;
                    chunk.offset[i] = static_cast<double>(used) * step;
                }
            }
            if constexpr (kV == VSum::Lane)
                for (int i = 0; i < count; ++i)
                    chunk.top[i] = unit - chunk.offset[i];
        }
        for (int i = 0; i < padded; i += 4) {
            Quad g, o;
            std::memcpy(&g, chunk.gap + i, sizeof g);
            bad |= ~((g == Quad{}) | (g >= smallestGap));
            if constexpr (kV == VSum::Shared) {
                std::memcpy(&o, chunk.offset + i, sizeof o);
                const Quad t = unit - o;
                shared += g * (t * t);
            }
        }
        for (int i = 0; i < count; ++i) {
            const double* const countA = group.countA + chunk.slot[i];
            const double* const countB = group.countB + chunk.slot[i];
            const double d = chunk.gap[i];
            for (int h = 0; h < kQuads; ++h) {
                Quad cA, cB;
                std::memcpy(&cA, countA + 4 * h, sizeof cA);
                if constexpr (!kPermutation<kWalk>) std::memcpy(&cB, countB + 4 * h, sizeof cB);
                if constexpr (kFull) {
                    a[h] += kWalk == Walk::EqualPermutation ? cA - 0.5 : cA * size - mA;
                    sz[h] += d * (a[h] * a[h]);
                } else if constexpr (kWalk == Walk::EqualPermutation) {
                    a[h] += cA;
                    const Quad z = a[h] - chunk.offset[i];
                    sz[h] += d * (z * z);
                } else if constexpr (kWalk == Walk::Permutation) {
                    a[h] += cA;
                    const Quad z = a[h] * size - chunk.offset[i];
                    sz[h] += d * (z * z);
                    if constexpr (kV == VSum::Lane) {
                        const Quad v = chunk.top[i] - a[h] * skew;
                        sv[h] += d * (v * v);
                    }
                } else {
                    a[h] += cA;
                    b[h] += cB;
                    // a mB and b mA, or a and b for equal groups
                    const Quad p = kWalk == Walk::EqualBootstrap ? a[h] : a[h] * mB;
                    const Quad q = kWalk == Walk::EqualBootstrap ? b[h] : b[h] * mA;
                    const Quad z = p - q;
                    sz[h] += d * (z * z);
                    if constexpr (kV == VSum::Lane) {
                        const Quad v = (unit - p) - q;
                        sv[h] += d * (v * v);
                    }
                }
            }
        }
    }
    std::memcpy(out.sz, sz, sizeof sz);
    std::memcpy(out.sv, sv, sizeof sv);
    if constexpr (kV == VSum::Shared) {
        const double sum = (shared[0] + shared[1]) + (shared[2] + shared[3]);
        for (double& v : out.sv)
            v = sum;
    }
    // The last slide closes every walk: A and B hold all their copies.
    double first[kLanes], second[kLanes];
    std::memcpy(first, a, sizeof a);
    std::memcpy(second, b, sizeof b);
    const std::ptrdiff_t slot = static_cast<std::ptrdiff_t>(gene.order[last]) * kLanes;
    const double* const cA = group.countA + slot;
    const double* const cB = group.countB + slot;
    used += group.inUse[gene.order[last]] != 0;
    for (int l = 0; l < kLanes; ++l) {
        if constexpr (kFull) {
            const double move = kWalk == Walk::EqualPermutation ? cA[l] - 0.5 : cA[l] * size - mA;
            out.complete[l] = first[l] + move == 0 && used == group.mA + group.mB;
        } else if constexpr (kPermutation<kWalk>)
            out.complete[l] = first[l] + cA[l] == mA && used == group.mA + group.mB;
        else
            out.complete[l] = first[l] + cA[l] == mA && second[l] + cB[l] == mB;
    }
    out.usable = (bad[0] | bad[1] | bad[2] | bad[3]) == 0 &&
                 gene.sorted[last] - gene.sorted[0] <= kLargestRange;
}

// What steps 3 to 6 need besides the lane's own sums.
struct Constants {
    double range;   // R'
    double rho;     // (4b)
    double gFast;   // gamma_{n+6}
    double gExact;  // gamma_{N+3}
    double gWithin; // gamma_{Nw+2}
    double tScale;  // 1 / (1 - gamma_{n+6}), rounded up
    double qScale;  // 1 / (1 - gamma_{Nw+2}), rounded up
    double iMM;     // fl(1 / fl(W W))
    double g1;      // gamma_1
};

[[gnu::always_inline]] inline Constants MakeConstants(const CXGeneView& gene,
                                                      const CXLaneGroup& group, double unit) {
    const double a = group.mA;
    const double b = group.mB;
    const double withinA = a * (a - 1) / 2;
    const double withinB = b * (b - 1) / 2;
    const double within = withinA > withinB ? withinA : withinB;
    const double pairs = a * b > within ? a * b : within;
    Constants c;
    c.range = gene.sorted[gene.slides - 1] - gene.sorted[0];
    c.rho = Up(Gamma(gene.slides + 10) * c.range);
    c.gFast = Gamma(gene.slides + 6);
    c.gExact = Gamma(pairs + 3);
    c.gWithin = Gamma(within + 2);
    // 1 / (1 - g) <= 1 + 2g for g <= 1/2.
    c.tScale = Up(1 + 2 * c.gFast);
    c.qScale = Up(1 + 2 * c.gWithin);
    c.iMM = 1 / (unit * unit);
    c.g1 = Gamma(1);
    return c;
}

// Steps 4 and 5 for every lane; the estimates T' go to value. Both loops are free of branches,
// so that they run on vectors.
[[gnu::always_inline]] inline void FinishPlain(const Constants& c, const Sums& s, double* value,
                                               double* bound) {
    for (int l = 0; l < kLanes; ++l) {
        const double t = s.sz[l] * (2 * c.iMM);
        const double tHi = Up(t * c.tScale);
        const double uHi = 2 * Up((c.range - s.sv[l] * c.iMM) + c.rho);
        const double b = Up(Up(c.gFast * tHi) + Up(c.gExact * uHi));
        const bool proven = (s.complete[l] != 0) & (b >= 0);
        value[l] = t;
        bound[l] = proven ? b : kInfinity;
    }
}

// Steps 4 and 6 for every lane.
[[gnu::always_inline]] inline void FinishNormalized(const Constants& c, const Sums& s,
                                                    double* value, double* bound) {
    for (int l = 0; l < kLanes; ++l) {
        const double t = s.sz[l] * (2 * c.iMM);
        const double q = c.range - (s.sv[l] + s.sz[l]) * c.iMM;
        const double qLo = Dn(q - c.rho);
        const double qHi = Up(q + c.rho);
        const double tHi = Up(t * c.tScale);
        const double uHi = 2 * Up((c.range - s.sv[l] * c.iMM) + c.rho);
        const double invQLo = Up(1 / qLo);
        const double tnHi = Up(tHi * invQLo);
        const double er = Up(c.gExact * uHi);
        const double eq = Up(c.gWithin * qHi);
        const double exact =
            Up(Up(Up(Up(er + Up(tnHi * eq)) * Up(invQLo * c.qScale)) * (1 + 0x1p-52)) +
               Up(kUnit * tnHi));
        const double v = t / q;
        const double fast =
            Up(Up(Up(c.gFast * tHi) + Up(tnHi * c.rho)) * invQLo) + Up(c.g1 * std::fabs(v));
        const double b = Up(exact + fast);
        const bool proven = (s.complete[l] != 0) & (qLo > 0) & (b >= 0);
        value[l] = v;
        bound[l] = proven ? b : kInfinity;
    }
}

void GiveUp(double* value, double* bound) {
    for (int l = 0; l < kLanes; ++l) {
        value[l] = std::numeric_limits<double>::quiet_NaN();
        bound[l] = kInfinity;
    }
}

// Only the normalized statistic forms SV.
template <Walk kWalk, VSum kV, bool kFull = false>
[[gnu::always_inline]] inline void Evaluate(const CXGeneView& gene, const CXLaneGroup& group,
                                            double* value, double* bound) {
    Sums sums;
    WalkGene<kWalk, kV, kFull>(gene, group, sums);
    if (!sums.usable) {
        GiveUp(value, bound);
        return;
    }
    const Constants c = MakeConstants(gene, group, Unit(kWalk, group));
    if constexpr (kV == VSum::None)
        FinishPlain(c, sums, value, bound);
    else
        FinishNormalized(c, sums, value, bound);
}

// The whole evaluation, compiled for AVX2 and for plain x86-64; both clones run the same
// operations in the same order on each lane, so they agree to the last bit.
[[gnu::always_inline]] inline void KernelBody(const CXGeneView& gene, const CXLaneGroup& group,
                                              bool normalized, double* value, double* bound) {
    const bool equal = group.mA == group.mB;
    if (!group.bootstrap) {
        int missing = 0; // slides not in use: counted, not searched, which vectorizes
        for (int slide = 0; slide < gene.slides; ++slide)
            missing += group.inUse[slide] == 0;
        const bool full = missing == 0;
        constexpr Walk kEqual = Walk::EqualPermutation;
        if (equal && normalized && full)
            Evaluate<kEqual, VSum::Shared, true>(gene, group, value, bound);
        else if (equal && normalized)
            Evaluate<kEqual, VSum::Shared>(gene, group, value, bound);
        else if (equal && full)
            Evaluate<kEqual, VSum::None, true>(gene, group, value, bound);
        else if (equal)
            Evaluate<kEqual, VSum::None>(gene, group, value, bound);
        else if (normalized)
            Evaluate<Walk::Permutation, VSum::Lane>(gene, group, value, bound);
        else if (full)
            Evaluate<Walk::Permutation, VSum::None, true>(gene, group, value, bound);
        else
            Evaluate<Walk::Permutation, VSum::None>(gene, group, value, bound);
    } else if (equal) {
        if (normalized)
            Evaluate<Walk::EqualBootstrap, VSum::Lane>(gene, group, value, bound);
        else
            Evaluate<Walk::EqualBootstrap, VSum::None>(gene, group, value, bound);
    } else {
        if (normalized)
            Evaluate<Walk::Bootstrap, VSum::Lane>(gene, group, value, bound);
        else
            Evaluate<Walk::Bootstrap, VSum::None>(gene, group, value, bound);
    }
}

// One copy for AVX2 and one for any x86-64, chosen at run time (not through an ifunc resolver,
// which runs before the sanitizers' start); both run the same operations on each lane.
[[gnu::target("avx2")]] void KernelAvx2(const CXGeneView& gene, const CXLaneGroup& group,
                                        bool normalized, double* value, double* bound) {
    KernelBody(gene, group, normalized, value, bound);
}
void KernelPlain(const CXGeneView& gene, const CXLaneGroup& group, bool normalized, double* value,
                 double* bound) {
    KernelBody(gene, group, normalized, value, bound);
}
void Kernel(const CXGeneView& gene, const CXLaneGroup& group, bool normalized, double* value,
            double* bound) {
    if (BatchKernelsUseAvx2())
        KernelAvx2(gene, group, normalized, value, bound);
    else
        KernelPlain(gene, group, normalized, value, bound);
}

bool UsableGroup(const CXGeneView& gene, const CXLaneGroup& group) {
    return group.slides == gene.slides && gene.slides >= 2 && gene.slides <= kMaxSlides &&
           group.mA >= 1 && group.mB >= 1 && group.mA <= kMaxGroup && group.mB <= kMaxGroup;
}
} // namespace

void EstimateEuclidean(const CXGeneView& gene, const CXLaneGroup& group, bool normalized,
                       double* value, double* bound) {
    if (UsableGroup(gene, group))
        Kernel(gene, group, normalized, value, bound);
    else
        GiveUp(value, bound);
}
