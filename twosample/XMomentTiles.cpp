// CXMomentTiles: lane sums of several genes x 16 null samples in AVX-512 registers by fused
// multiply-adds, the estimates and bounds of XMomentEstimate.cpp (step 8 there covers the fused
// operations), and the step-down's comparisons for whole vectors of lanes as compare masks.
#include "XMomentTiles.h"

#include "XMomentBounds.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>

namespace {
using namespace moment_bounds;

// Atomic because a test may switch it while the worker threads of an earlier run are idle.
std::atomic<bool> g_allowTiles{true};

// Genes a tile and lane groups a tile: MR x NV sums (x 2 for Welch) stay in the 32 registers
// beside a broadcast value and the NV copy-count vectors of a slide.
constexpr int kVectors = 2;

// What a tile sums for each gene and lane, by statistic and kind of drawing: the sums that
// steps 4 and 5 of XMomentEstimate.cpp start from.
enum class Sums {
    A,             // pooled t without replacement: sA
    AWithSquares,  // Welch without replacement: sA, qA
    AB,            // pooled t with replacement: sA, sB, q
    ABWithSquares, // Welch with replacement: sA, sB, qA, qB
};

constexpr Sums SumsOf(ETiledMoments kind, bool bootstrap) {
    if (kind == ETiledMoments::Welch) return bootstrap ? Sums::ABWithSquares : Sums::AWithSquares;
    return bootstrap ? Sums::AB : Sums::A;
}

constexpr int SumsPerGene(Sums sums) {
    return sums == Sums::A ? 1 : sums == Sums::AWithSquares ? 2 : sums == Sums::AB ? 3 : 4;
}

// MR genes a tile: MR x NV x SumsPerGene accumulators and the slide's count vectors within
// the 32 registers.
constexpr int GenesPerTile(Sums sums) {
    return sums == Sums::A ? 8 : sums == Sums::AWithSquares ? 4 : 2;
}

using V = __m512d;

[[gnu::target("avx512f,fma")]] inline V Set(double x) {
    return _mm512_set1_pd(x);
}

[[gnu::target("avx512f,fma")]] inline V Abs(V x) {
    return _mm512_abs_pd(x);
}

// The sums of each gene and lane, one chain each in slide order: sum cA x (and sum cB x with
// replacement), and for the squares sum cA fl(x^2), sum cB fl(x^2) or sum (cA + cB) fl(x^2).
// A fused step rounds the sum alone: the copy count times x or fl(x^2) is exact within it.
template <Sums kSums, int MR, int NV>
[[gnu::target("avx512f,fma")]] inline void TileSums(const double* x, const CXLaneGroup* groups,
                                                    int slides,
                                                    V (&acc)[SumsPerGene(kSums)][MR][NV]) {
    constexpr bool kB = kSums == Sums::AB || kSums == Sums::ABWithSquares;
    for (auto& sum : acc)
        for (auto& gene : sum)
            for (V& lanes : gene)
                lanes = _mm512_setzero_pd();
    for (int s = 0; s < slides; ++s) {
        const std::size_t cell = static_cast<std::size_t>(s) * kLanes;
        V cA[NV];
        V cB[NV];
        V both[NV];
        for (int v = 0; v < NV; ++v) {
            cA[v] = _mm512_loadu_pd(groups[v].countA + cell);
            if constexpr (kB) cB[v] = _mm512_loadu_pd(groups[v].countB + cell);
            // Small whole numbers: the sum is exact.
            if constexpr (kSums == Sums::AB) both[v] = _mm512_add_pd(cA[v], cB[v]);
        }
        for (int i = 0; i < MR; ++i) {
            const V xv = Set(x[static_cast<std::size_t>(s) * MR + i]);
            const V x2 = _mm512_mul_pd(xv, xv);
            for (int v = 0; v < NV; ++v) {
                acc[0][i][v] = _mm512_fmadd_pd(xv, cA[v], acc[0][i][v]);
                if constexpr (kSums == Sums::AWithSquares)
                    acc[1][i][v] = _mm512_fmadd_pd(x2, cA[v], acc[1][i][v]);
                if constexpr (kB) acc[1][i][v] = _mm512_fmadd_pd(xv, cB[v], acc[1][i][v]);
                if constexpr (kSums == Sums::AB)
                    acc[2][i][v] = _mm512_fmadd_pd(x2, both[v], acc[2][i][v]);
                if constexpr (kSums == Sums::ABWithSquares) {
                    acc[2][i][v] = _mm512_fmadd_pd(x2, cA[v], acc[2][i][v]);
                    acc[3][i][v] = _mm512_fmadd_pd(x2, cB[v], acc[3][i][v]);
                }
            }
        }
    }
}

// Steps 6 and 7 for eight lanes: the statistic |d| / sqrt(z), or d or -d over sqrt(z) for one
// side, and its bound from E0 and EZ.
[[gnu::target("avx512f,fma")]] inline void Finish(V d, V z, V eZ, V eD, ESide side, V& value,
                                                  V& bound) {
    // The masked form: the plain one passes an undefined source that GCC 12 warns about.
    const V root = _mm512_mask_sqrt_pd(z, 0xFF, z);
    const V r = _mm512_div_pd(Set(1.0), root);
    const V t = _mm512_mul_pd(Abs(d), r);
    const V relative = _mm512_mul_pd(_mm512_mul_pd(eZ, r), r);
    const V e = _mm512_mul_pd(_mm512_mul_pd(r, eD), _mm512_add_pd(Set(1.0), relative));
    const V b = _mm512_mul_pd(_mm512_fmadd_pd(_mm512_add_pd(relative, Set(kTimeError)), t, e),
                              Set(kInflate));
    const __mmask8 usable = _mm512_cmp_pd_mask(relative, Set(0.25), _CMP_LE_OQ) &
                            _mm512_cmp_pd_mask(b, Set(kMaxFinite), _CMP_LE_OQ);
    // -1 d is -d, the sign of a zero flipped too.
    value = side == ESide::TwoSided
                ? t
                : _mm512_mul_pd(side == ESide::Upper ? d : _mm512_mul_pd(d, Set(-1.0)), r);
    bound = _mm512_mask_blend_pd(usable, Set(kInf), b);
}

// Step 4, pooled t, for eight lanes of a gene from their sums sA.
[[gnu::target("avx512f,fma")]] inline void
PooledLanes(const Constants& c, ESide side, const TiledGene& g, V sA, V& value, V& bound) {
    const V d = _mm512_fmsub_pd(sA, Set(c.alpha), Set(g.terms.beta));
    const V ad = Abs(d);
    const V e = _mm512_fmadd_pd(Set(kU), ad, Set(g.terms.eOwn));
    const V x = _mm512_mul_pd(e, _mm512_add_pd(_mm512_add_pd(ad, ad), e));
    const V dd = _mm512_mul_pd(d, d);
    const V b = _mm512_mul_pd(dd, Set(c.between));
    const V z = _mm512_mul_pd(_mm512_fnmadd_pd(dd, Set(c.between), Set(g.terms.spread)), Set(c.k));
    const V eZ = _mm512_fmadd_pd(Set(c.pooledWithoutX), x,
                                 _mm512_fmadd_pd(Set(c.pooledWithoutB), b, Set(g.terms.eZ0)));
    Finish(d, z, eZ, Set(g.terms.eD0), side, value, bound);
}

// Step 4, Welch, for eight lanes of a gene from their sums sA and qA.
[[gnu::target("avx512f,fma")]] inline void
WelchLanes(const Constants& c, ESide side, const TiledGene& g, V sA, V qA, V& value, V& bound) {
    const V sB = _mm512_sub_pd(Set(g.sum), sA);
    const V qB = _mm512_sub_pd(Set(g.squares), qA);
    const V d = _mm512_fmsub_pd(sA, Set(c.alpha), Set(g.terms.beta));
    const V wA = _mm512_fnmadd_pd(_mm512_mul_pd(sA, sA), Set(c.iA), qA);
    const V wB = _mm512_fnmadd_pd(_mm512_mul_pd(sB, sB), Set(c.iB), qB);
    const V z = _mm512_fmadd_pd(wA, Set(c.hA), _mm512_mul_pd(wB, Set(c.hB)));
    const V eZ = _mm512_fmadd_pd(Set(c.welchWithoutA), qA,
                                 _mm512_fmadd_pd(Set(c.welchWithoutB), Abs(qB), Set(g.terms.eZ0)));
    Finish(d, z, eZ, Set(g.terms.eD0), side, value, bound);
}

// Step 5's E0 for eight lanes: spread is 2 (qA / mA + qB / mB) or 2 q / mMin.
[[gnu::target("avx512f,fma")]] inline V DrawnDifference(const Constants& c, V spread) {
    return _mm512_fmadd_pd(Set(c.drawnD), _mm512_mask_sqrt_pd(spread, 0xFF, spread), Set(kFloorD));
}

// Step 5, pooled t, from the sums sA, sB and q of eight lanes drawn with replacement.
[[gnu::target("avx512f,fma")]] inline void PooledDrawnLanes(const Constants& c, ESide side, V sA,
                                                            V sB, V q, V& value, V& bound) {
    const V d = _mm512_fmsub_pd(sA, Set(c.iA), _mm512_mul_pd(sB, Set(c.iB)));
    const V w = _mm512_fnmadd_pd(_mm512_mul_pd(sB, sB), Set(c.iB),
                                 _mm512_fnmadd_pd(_mm512_mul_pd(sA, sA), Set(c.iA), q));
    const V z = _mm512_mul_pd(w, Set(c.k));
    const V eZ = _mm512_fmadd_pd(Set(c.pooledWithQ), q, Set(kFloorZ));
    const V eD = DrawnDifference(c, _mm512_mul_pd(Set(c.twoOverMin), q));
    Finish(d, z, eZ, eD, side, value, bound);
}

// Step 5, Welch, from the sums sA, sB, qA and qB of eight lanes drawn with replacement.
[[gnu::target("avx512f,fma")]] inline void WelchDrawnLanes(const Constants& c, ESide side, V sA,
                                                           V sB, V qA, V qB, V& value, V& bound) {
    const V d = _mm512_fmsub_pd(sA, Set(c.iA), _mm512_mul_pd(sB, Set(c.iB)));
    const V wA = _mm512_fnmadd_pd(_mm512_mul_pd(sA, sA), Set(c.iA), qA);
    const V wB = _mm512_fnmadd_pd(_mm512_mul_pd(sB, sB), Set(c.iB), qB);
    const V z = _mm512_fmadd_pd(wA, Set(c.hA), _mm512_mul_pd(wB, Set(c.hB)));
    const V eZ = _mm512_fmadd_pd(Set(c.welchWithA), qA,
                                 _mm512_fmadd_pd(Set(c.welchWithB), qB, Set(kFloorZ)));
    const V spread =
        _mm512_mul_pd(Set(2.0), _mm512_fmadd_pd(qA, Set(c.iA), _mm512_mul_pd(qB, Set(c.iB))));
    Finish(d, z, eZ, DrawnDifference(c, spread), side, value, bound);
}

// What a tile reads and writes beside its sums.
struct TileState {
    const Constants& c;
    ESide side;
    const double* values;       // the tiles' values, tile after tile
    const TiledGene* constants; // per slot
    const CXLaneGroup* groups;  // the tile's first group
    int group;                  // its number among the task's groups
    const CXStepDownState& state;
    const CXMomentTiles::Exact& exact;
};

// One gene's comparisons for NV vectors of lanes. A comparison is open where the engine's scalar
// test calls it open: the bound is not 0 and the value lies within the doubled bound, widened
// by 2^-50 of itself, of the threshold (one that is not NaN) or above the running largest
// statistic less that slack. Without an open lane, the counts come from compare masks;
// otherwise lane by lane, the open lanes through their exact statistics.
template <int NV>
[[gnu::target("avx512f,fma")]] inline void
Compare(const TileState& ts, int slot, const V (&value)[NV], const V (&bound)[NV], V (&q)[NV]) {
    const double threshold = ts.state.threshold[slot];
    const V t = Set(threshold);
    const bool thresholdKnown = !std::isnan(threshold);
    __mmask8 real[NV];
    __mmask8 open[NV];
    __mmask8 anyOpen = 0;
    for (int v = 0; v < NV; ++v) {
        real[v] = static_cast<__mmask8>((1u << ts.groups[v].lanes) - 1);
        const V slack = _mm512_add_pd(_mm512_mul_pd(Set(2.0), bound[v]),
                                      _mm512_mul_pd(Abs(value[v]), Set(kComparisonSlack)));
        const __mmask8 near =
            _mm512_cmp_pd_mask(Abs(_mm512_sub_pd(value[v], t)), slack, _CMP_NGT_UQ);
        const __mmask8 mayRaise =
            _mm512_cmp_pd_mask(_mm512_add_pd(value[v], slack), q[v], _CMP_NLT_UQ);
        const __mmask8 estimated = _mm512_cmp_pd_mask(bound[v], _mm512_setzero_pd(), _CMP_NEQ_UQ);
        open[v] = estimated & ((thresholdKnown ? near : 0) | mayRaise) & real[v];
        anyOpen |= open[v];
    }
    int reach = 0;
    int exceed = 0;
    if (anyOpen == 0) {
        for (int v = 0; v < NV; ++v) {
            reach += __builtin_popcount(_mm512_cmp_pd_mask(value[v], t, _CMP_GE_OQ) & real[v]);
            q[v] = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(value[v], q[v], _CMP_GT_OQ), q[v],
                                        value[v]);
            exceed += __builtin_popcount(_mm512_cmp_pd_mask(q[v], t, _CMP_GE_OQ) & real[v]);
        }
    } else {
        for (int v = 0; v < NV; ++v) {
            alignas(64) double values[kLanes];
            alignas(64) double highest[kLanes];
            _mm512_store_pd(values, value[v]);
            _mm512_store_pd(highest, q[v]);
            for (int l = 0; l < ts.groups[v].lanes; ++l) {
                const double s = (open[v] >> l & 1) != 0
                                     ? ts.exact.statistic(ts.exact.context, slot, ts.group + v, l)
                                     : values[l];
                reach += s >= threshold;
                if (s > highest[l]) highest[l] = s;
                exceed += highest[l] >= threshold;
            }
            q[v] = _mm512_load_pd(highest);
        }
    }
    ts.state.reach[slot] += reach;
    ts.state.exceed[slot] += exceed;
}

// The estimates and bounds of gene i of a tile for NV groups from the tile's sums. A gene whose
// sums the estimates refuse (step 0) gets NaN values with infinite bounds: every lane takes the
// exact statistic.
template <Sums kSums, int MR, int NV>
[[gnu::target("avx512f,fma")]] inline void
GeneLanes(const Constants& c, ESide side, const TiledGene& g,
          const V (&acc)[SumsPerGene(kSums)][MR][NV], int i, V (&value)[NV], V (&bound)[NV]) {
    for (int v = 0; v < NV; ++v) {
        if (std::isnan(g.terms.beta)) {
            value[v] = Set(kNaN);
            bound[v] = Set(kInf);
        } else if constexpr (kSums == Sums::A) {
            PooledLanes(c, side, g, acc[0][i][v], value[v], bound[v]);
        } else if constexpr (kSums == Sums::AWithSquares) {
            WelchLanes(c, side, g, acc[0][i][v], acc[1][i][v], value[v], bound[v]);
        } else if constexpr (kSums == Sums::AB) {
            PooledDrawnLanes(c, side, acc[0][i][v], acc[1][i][v], acc[2][i][v], value[v], bound[v]);
        } else {
            WelchDrawnLanes(c, side, acc[0][i][v], acc[1][i][v], acc[2][i][v], acc[3][i][v],
                            value[v], bound[v]);
        }
    }
}

// Tile k, the genes [lo, lo + count) with count <= MR, for NV groups, from the last gene down;
// its rows beyond count repeat its last gene and are not compared.
template <Sums kSums, int MR, int NV>
[[gnu::target("avx512f,fma")]] void Tile(const TileState& ts, int k, int lo, int count) {
    const double* const x = ts.values + static_cast<std::size_t>(k) * MR * ts.c.slides;
    V acc[SumsPerGene(kSums)][MR][NV];
    TileSums<kSums, MR, NV>(x, ts.groups, ts.c.slides, acc);
    V q[NV];
    for (int v = 0; v < NV; ++v)
        q[v] = _mm512_loadu_pd(ts.state.highest[ts.group + v]);
    for (int i = count - 1; i >= 0; --i) {
        V value[NV];
        V bound[NV];
        GeneLanes<kSums, MR, NV>(ts.c, ts.side, ts.constants[lo + i], acc, i, value, bound);
        Compare<NV>(ts, lo + i, value, bound, q);
    }
    for (int v = 0; v < NV; ++v)
        _mm512_storeu_pd(ts.state.highest[ts.group + v], q[v]);
}

// What a tile of estimates reads and writes beside its sums.
struct EstimateState {
    const Constants& c;
    ESide side;
    const double* values;
    const TiledGene* constants;
    const CXLaneGroup* groups; // the tile's first group
    int group;                 // its number among the groups of the call
    const CXMomentTiles::Lanes& out;
    const CXMomentTiles::Exact& exact;
};

// Tile k's estimates for NV groups into the real lanes of its genes' rows, and each gene's
// largest bound; a lane that the estimate refuses (an infinite bound or a NaN value) takes its
// exact statistic and the bound 0.
template <Sums kSums, int MR, int NV>
[[gnu::target("avx512f,fma")]] void EstimateTile(const EstimateState& es, int k, int lo,
                                                 int count) {
    const double* const x = es.values + static_cast<std::size_t>(k) * MR * es.c.slides;
    V acc[SumsPerGene(kSums)][MR][NV];
    TileSums<kSums, MR, NV>(x, es.groups, es.c.slides, acc);
    for (int i = 0; i < count; ++i) {
        const int slot = lo + i;
        V value[NV];
        V bound[NV];
        GeneLanes<kSums, MR, NV>(es.c, es.side, es.constants[slot], acc, i, value, bound);
        // Bounds are 0 or more: the largest of the real lanes.
        V widest = _mm512_setzero_pd();
        const std::size_t row = static_cast<std::size_t>(slot) * es.out.stride;
        for (int v = 0; v < NV; ++v) {
            const __mmask8 real = static_cast<__mmask8>((1u << es.groups[v].lanes) - 1);
            const __mmask8 refused = (_mm512_cmp_pd_mask(bound[v], Set(kInf), _CMP_NLT_UQ) |
                                      _mm512_cmp_pd_mask(value[v], value[v], _CMP_UNORD_Q)) &
                                     real;
            const std::size_t cell = row + static_cast<std::size_t>(es.group + v) * kLanes;
            if (refused != 0) {
                alignas(64) double values[kLanes];
                alignas(64) double bounds[kLanes];
                _mm512_store_pd(values, value[v]);
                _mm512_store_pd(bounds, bound[v]);
                for (int l = 0; l < kLanes; ++l) {
                    if ((refused >> l & 1) == 0) continue;
                    values[l] = es.exact.statistic(es.exact.context, slot, es.group + v, l);
                    bounds[l] = 0;
                }
                value[v] = _mm512_load_pd(values);
                bound[v] = _mm512_load_pd(bounds);
            }
            _mm512_mask_storeu_pd(es.out.value + cell, real, value[v]);
            widest = _mm512_mask_max_pd(widest, real, widest, bound[v]);
        }
        // Stored and reduced by hand: GCC 12 warns about the undefined sources of the reducing
        // intrinsic.
        alignas(64) double lanes[kLanes];
        _mm512_store_pd(lanes, widest);
        double& gene = es.out.widest[slot];
        gene = std::max(gene, *std::max_element(lanes, lanes + kLanes));
    }
}

// The tiles [first, first + tiles) of estimates, each for the groups two at a time.
template <Sums kSums>
[[gnu::target("avx512f,fma")]] void
EstimateTiles(const Constants& c, ESide side, const double* values, const TiledGene* constants,
              int genes, int first, int tiles, const CXLaneGroup* groups, int count,
              const CXMomentTiles::Lanes& out, const CXMomentTiles::Exact& exact) {
    constexpr int MR = GenesPerTile(kSums);
    for (int tile = first; tile < first + tiles; ++tile) {
        const int top = genes - tile * MR;
        const int lo = std::max(0, top - MR);
        for (int k = 0; k < count; k += kVectors) {
            const EstimateState es{c, side, values, constants, groups + k, k, out, exact};
            if (count - k >= kVectors)
                EstimateTile<kSums, MR, kVectors>(es, tile, lo, top - lo);
            else
                EstimateTile<kSums, MR, 1>(es, tile, lo, top - lo);
        }
    }
}

// Tile after tile from the last slot to the first, each for the groups two at a time.
template <Sums kSums>
[[gnu::target("avx512f,fma")]] void
StepDownTiles(const Constants& c, ESide side, const double* values, const TiledGene* constants,
              int genes, const CXLaneGroup* groups, int count, const CXStepDownState& state,
              const CXMomentTiles::Exact& exact) {
    constexpr int MR = GenesPerTile(kSums);
    for (int tile = 0, top = genes; top > 0; ++tile, top -= MR) {
        const int lo = std::max(0, top - MR);
        for (int k = 0; k < count; k += kVectors) {
            const TileState ts{c, side, values, constants, groups + k, k, state, exact};
            if (count - k >= kVectors)
                Tile<kSums, MR, kVectors>(ts, tile, lo, top - lo);
            else
                Tile<kSums, MR, 1>(ts, tile, lo, top - lo);
        }
    }
}
} // namespace

bool MomentTilesRun() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
    return has && g_allowTiles && BatchKernelsUseAvx2();
}

void AllowMomentTiles(bool on) {
    g_allowTiles = on;
}

void CXMomentTiles::Prepare(ETiledMoments statistic, ESide alternative,
                            const std::vector<CXGeneView>& views, const CXLaneGroup& sample) {
    kind = ETiledMoments::None;
    side = alternative;
    genes.clear();
    constants.clear();
    shape = CXLaneGroup();
    shape.slides = sample.slides;
    shape.mA = sample.mA;
    shape.mB = sample.mB;
    shape.bootstrap = sample.bootstrap;
    const int minSize = statistic == ETiledMoments::Welch ? 2 : 1;
    if (statistic == ETiledMoments::None || !MomentTilesRun()) return;
    if (views.empty() || !Covered(views[0], shape, minSize)) return;
    inUse.assign(sample.inUse, sample.inUse + sample.slides);
    shape.inUse = inUse.data();
    shape.allInUse = std::find(inUse.begin(), inUse.end(), 0) == inUse.end();
    kind = statistic;
    genes = views;
    constants.assign(views.size(), TiledGene());
    const std::size_t rows = static_cast<std::size_t>(Rows());
    values.assign((views.size() + rows - 1) / rows * rows * static_cast<std::size_t>(shape.slides),
                  0.0);
}

int CXMomentTiles::Rows() const {
    return GenesPerTile(SumsOf(kind, shape.bootstrap));
}

void CXMomentTiles::LayOut(int e) {
    // Tiles count from the last slot down, as the step-down walks them.
    const int m = Genes();
    const int rows = Rows();
    const int tile = (m - 1 - e) / rows;
    const int lo = std::max(0, m - (tile + 1) * rows);
    const int top = m - tile * rows;
    const int last = e == top - 1 ? lo + rows - 1 : e;
    const std::size_t slides = static_cast<std::size_t>(shape.slides);
    double* const x = &values[static_cast<std::size_t>(tile) * rows * slides];
    const double* const row = genes[static_cast<std::size_t>(e)].values;
    for (int i = e - lo; i <= last - lo; ++i)
        for (std::size_t s = 0; s < slides; ++s)
            x[s * rows + i] = row[s];
}

void CXMomentTiles::PrepareGenes(int begin, int end) {
    const Constants c(shape.slides, shape.mA, shape.mB);
    for (int e = begin; e < end; ++e) {
        LayOut(e);
        TiledGene& g = constants[static_cast<std::size_t>(e)];
        const Moments m = MomentsOver(genes[static_cast<std::size_t>(e)], shape);
        if (!m.Usable()) {
            // A NaN estimate with an infinite bound: every lane takes the exact statistic.
            g.sum = g.squares = g.terms.beta = kNaN;
            g.terms.eD0 = g.terms.eZ0 = kInf;
            continue;
        }
        g.sum = m.sum;
        g.squares = m.squares;
        g.terms = kind == ETiledMoments::PooledT ? PooledGeneTerms(c, m) : WelchGeneTerms(c, m);
    }
}

template <typename Body> void CXMomentTiles::Dispatch(const Body& body) const {
    switch (SumsOf(kind, shape.bootstrap)) {
    case Sums::A:
        return body(std::integral_constant<Sums, Sums::A>());
    case Sums::AWithSquares:
        return body(std::integral_constant<Sums, Sums::AWithSquares>());
    case Sums::AB:
        return body(std::integral_constant<Sums, Sums::AB>());
    case Sums::ABWithSquares:
        return body(std::integral_constant<Sums, Sums::ABWithSquares>());
    }
}

void CXMomentTiles::StepDown(const CXLaneGroup* groups, int count, const CXStepDownState& state,
                             const Exact& exact) const {
    const Constants c(shape.slides, shape.mA, shape.mB);
    const int m = Genes();
    Dispatch([&](auto sums) {
        StepDownTiles<decltype(sums)::value>(c, side, values.data(), constants.data(), m, groups,
                                             count, state, exact);
    });
}

int CXMomentTiles::Tiles() const {
    const int rows = Rows();
    return (Genes() + rows - 1) / rows;
}

void CXMomentTiles::Estimates(int first, int tiles, const CXLaneGroup* groups, int count,
                              const Lanes& out, const Exact& exact) const {
    const Constants c(shape.slides, shape.mA, shape.mB);
    const int m = Genes();
    Dispatch([&](auto sums) {
        EstimateTiles<decltype(sums)::value>(c, side, values.data(), constants.data(), m, first,
                                             tiles, groups, count, out, exact);
    });
}
