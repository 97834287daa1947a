// CXSlideWeights: weights of the rank tests from an assignment, the range check of the exact
// lattice sums and the maximum walk of the Kolmogorov-Smirnov test.
#include "XSlideWeights.h"

#include "XException.h"
#include "XKSDist.h"
#include "XLatticeBound.h"

#include <cstdio>
#include <immintrin.h>
#include <limits>

std::optional<CXLatticeSizes> CXLatticeSizes::Fitting(int mA, int mB, int power) {
    if (mA < 1 || mB < 1) return std::nullopt;
    const int g = LatticeGCD(mA, mB);
    const std::int64_t wideLcm = static_cast<std::int64_t>(mA / g) * mB;
    if (wideLcm > std::numeric_limits<int>::max()) return std::nullopt;
    if (!LatticeSumFits(mA + mB, static_cast<int>(wideLcm), power)) return std::nullopt;
    return CXLatticeSizes{mA, mB, mA / g, mB / g, static_cast<int>(wideLcm)};
}

CXLatticeSizes CXLatticeSizes::Checked(int mA, int mB, int power, const char* testName) {
    if (const std::optional<CXLatticeSizes> fits = Fitting(mA, mB, power)) return *fits;
    char message[240];
    if (mA < 1 || mB < 1)
        std::snprintf(message, sizeof message,
                      "%s::Both groups need at least one slide (group sizes %d and %d)!", testName,
                      mA, mB);
    else if (static_cast<std::int64_t>(mA / LatticeGCD(mA, mB)) * mB >
             std::numeric_limits<int>::max())
        std::snprintf(message, sizeof message,
                      "%s::Group sizes %d and %d are too large: their lcm exceeds the 32-bit "
                      "range of the lattice positions!",
                      testName, mA, mB);
    else
        std::snprintf(message, sizeof message,
                      "%s::Group sizes %d and %d are too large: (m + n) x lcm^%d exceeds the "
                      "64-bit range of the exact lattice sums!",
                      testName, mA, mB, power < 1 ? 1 : power);
    throw CXException(message);
}

void CXSlideWeights::Assign(const CXAssignment& a, int power, const char* testName) {
    sizes = CXLatticeSizes::Checked(a.SizeA(), a.SizeB(), power, testName);
    slides = a.Slides();
    weights.assign(static_cast<std::size_t>(slides), 0);
    inUse.assign(a.SlidesInUse().begin(), a.SlidesInUse().end());
    const int* const drawn = a.Drawn();
    for (int i = 0; i < sizes.mA; ++i)
        weights[static_cast<std::size_t>(drawn[i] - 1)] += sizes.reducedB;
    for (int j = sizes.mA; j < sizes.mA + sizes.mB; ++j)
        weights[static_cast<std::size_t>(drawn[j] - 1)] -= sizes.reducedA;
}

int CXSlideWeights::MaxAbsRunningSum(const CXSVector& gene) const {
    if (gene.HasTies()) return MaxAbsOverRuns(gene);
    const int* const order = &gene.IndexAt(1);
    const int* const weight = weights.data();
    // Highest and lowest running sum apart: two short dependency chains instead of one
    // through the absolute value. Eight slides a round: with less loop control per slide the
    // processor keeps more of the walk in flight and hides the cache misses of the genes that
    // the procedures visit in ranked order.
    int running = 0;
    int highest = 0;
    int lowest = 0;
    const auto step = [&](int slide) {
        running += weight[slide - 1];
        highest = running > highest ? running : highest;
        lowest = running < lowest ? running : lowest;
    };
    int i = 0;
    for (; i + 8 <= slides; i += 8)
        for (int k = 0; k < 8; ++k)
            step(order[i + k]);
    for (; i < slides; ++i)
        step(order[i]);
    return highest > -lowest ? highest : -lowest;
}

int CXSlideWeights::MaxAbsOverRuns(const CXSVector& gene) const {
    const int* const order = &gene.IndexAt(1);
    const int* const weight = weights.data();
    int running = 0;
    int largest = 0;
    int k = 0;
    for (const int end : gene.RunEnds()) {
        for (; k < end; ++k)
            running += weight[order[k] - 1];
        const int a = running < 0 ? -running : running;
        largest = a > largest ? a : largest;
    }
    return largest;
}

bool CXSlideWeights::TiesInUse(const CXSVector& gene, const std::vector<int>& inUse) {
    const int* const order = &gene.IndexAt(1);
    const int* const use = inUse.data();
    int k = 0;
    for (const int end : gene.RunEnds()) {
        int used = 0;
        for (; k < end; ++k)
            used += use[order[k] - 1];
        if (used > 1) return true;
    }
    return false;
}

std::vector<int> CXSlideWeights::RunSizesInUse(const CXSVector& gene,
                                               const std::vector<int>& inUse) {
    const int slides = static_cast<int>(inUse.size());
    const int* const order = &gene.IndexAt(1);
    const int* const use = inUse.data();
    std::vector<int> sizes;
    const auto add = [&sizes](int used) {
        if (used > 0) sizes.push_back(used);
    };
    if (!gene.HasTies()) {
        for (int k = 0; k < slides; ++k)
            add(use[order[k] - 1]);
        return sizes;
    }
    int k = 0;
    for (const int end : gene.RunEnds()) {
        int used = 0;
        for (; k < end; ++k)
            used += use[order[k] - 1];
        add(used);
    }
    return sizes;
}

std::int64_t CXSlideWeights::RankSum(const CXSVector& gene) const {
    const int* const order = &gene.IndexAt(1);
    int before = 0; // slides in use ahead of the run
    std::int64_t total = 0;
    int k = 0;
    const auto run = [&](int end) {
        int used = 0;
        std::int64_t weight = 0;
        for (; k < end; ++k) {
            const std::size_t slide = static_cast<std::size_t>(order[k] - 1);
            weight += weights[slide];
            used += inUse[slide];
        }
        total += (2 * before + used + 1) * weight;
        before += used;
    };
    if (!gene.HasTies()) {
        for (int end = 1; end <= slides; ++end)
            run(end);
        return total;
    }
    for (const int end : gene.RunEnds())
        run(end);
    return total;
}

void CXSlideWeights::Store(CXNullBatch& batch) const {
    for (int s = 0; s < slides; ++s)
        batch.SetWeight(s, weights[static_cast<std::size_t>(s)]);
    batch.Commit();
}

namespace {
// The walks for any x86-64, and for AVX2 with intrinsics; the copy is chosen once by what the
// processor has. Integer arithmetic gives the same sums either way.
template <typename Step>
[[gnu::always_inline]] inline void Walk(const CXGeneView& gene, const CXLaneGroup& group,
                                        Step step) {
    for (int i = 0; i < gene.slides; ++i) {
        const int slide = gene.order[i];
        step(group.weight + static_cast<std::size_t>(slide) * kLanes, group.inUse[slide]);
    }
}

[[gnu::always_inline]] inline void MaxWalk(const CXGeneView& gene, const CXLaneGroup& group,
                                           int* out) {
    int running[kLanes] = {};
    int highest[kLanes] = {};
    int lowest[kLanes] = {};
    Walk(gene, group, [&](const int* w, int) {
        for (int l = 0; l < kLanes; ++l) {
            running[l] += w[l];
            highest[l] = running[l] > highest[l] ? running[l] : highest[l];
            lowest[l] = running[l] < lowest[l] ? running[l] : lowest[l];
        }
    });
    for (int l = 0; l < kLanes; ++l)
        out[l] = highest[l] > -lowest[l] ? highest[l] : -lowest[l];
}

// |s|^power for power 1, 2 and 3 spelled out, so that the lanes stay in vector registers.
template <int Power> [[gnu::always_inline]] inline std::int64_t Raise(std::int64_t s, int power) {
    const std::int64_t a = s < 0 ? -s : s;
    if (Power == 1) return a;
    if (Power == 2) return a * a;
    if (Power == 3) return a * a * a;
    return latticebound::Power(s, power);
}

template <int Power>
[[gnu::always_inline]] inline void PowerWalk(const CXGeneView& gene, const CXLaneGroup& group,
                                             int power, std::int64_t* out) {
    int running[kLanes] = {};
    std::int64_t total[kLanes] = {};
    if (group.allInUse) {
        Walk(gene, group, [&](const int* w, int) {
            for (int l = 0; l < kLanes; ++l) {
                running[l] += w[l];
                total[l] += Raise<Power>(running[l], power);
            }
        });
    } else {
        Walk(gene, group, [&](const int* w, int use) {
            for (int l = 0; l < kLanes; ++l) {
                running[l] += w[l];
                total[l] += use * Raise<Power>(running[l], power);
            }
        });
    }
    for (int l = 0; l < kLanes; ++l)
        out[l] = total[l];
}

// Tied genes: the slides of a run are added up first, and only the sums at the run's end count,
// once for every slide in use of the run. endOfRun(running, used) sees them.
template <typename EndOfRun>
[[gnu::always_inline]] inline void RunWalk(const CXGeneView& gene, const CXLaneGroup& group,
                                           EndOfRun endOfRun) {
    int running[kLanes] = {};
    int k = 0;
    for (int r = 0; r < gene.runs; ++r) {
        int used = 0;
        for (; k < gene.runEnd[r]; ++k) {
            const int slide = gene.order[k];
            const int* const w = group.weight + static_cast<std::size_t>(slide) * kLanes;
            for (int l = 0; l < kLanes; ++l)
                running[l] += w[l];
            used += group.inUse[slide];
        }
        endOfRun(running, used);
    }
}

[[gnu::always_inline]] inline void MaxRunWalk(const CXGeneView& gene, const CXLaneGroup& group,
                                              int* out) {
    int largest[kLanes] = {};
    RunWalk(gene, group, [&](const int* running, int) {
        for (int l = 0; l < kLanes; ++l) {
            const int a = running[l] < 0 ? -running[l] : running[l];
            largest[l] = a > largest[l] ? a : largest[l];
        }
    });
    for (int l = 0; l < kLanes; ++l)
        out[l] = largest[l];
}

template <int Power>
[[gnu::always_inline]] inline void PowerRunWalk(const CXGeneView& gene, const CXLaneGroup& group,
                                                int power, std::int64_t* out) {
    std::int64_t total[kLanes] = {};
    RunWalk(gene, group, [&](const int* running, int used) {
        for (int l = 0; l < kLanes; ++l)
            total[l] += used * Raise<Power>(running[l], power);
    });
    for (int l = 0; l < kLanes; ++l)
        out[l] = total[l];
}

// The batched rank sums take the mid-rank of a run as the mean of the running sums before and
// after it: sum_r c_r W_r = -sum_r u_r (S_r + S_{r-1}), c_r twice the mid-rank, W_r the run's
// weight, u_r its slides in use, S_r the running sum at its end. The weights sum to 0 and a slide
// left out weighs 0, so a gene without ties needs only -2 sum_k u_k S_k.
[[gnu::always_inline]] inline void RankWalk(const CXGeneView& gene, const CXLaneGroup& group,
                                            std::int64_t* out) {
    int running[kLanes] = {};
    std::int64_t total[kLanes] = {};
    Walk(gene, group, [&](const int* w, int use) {
        for (int l = 0; l < kLanes; ++l) {
            running[l] += w[l];
            total[l] += use * static_cast<std::int64_t>(running[l]);
        }
    });
    for (int l = 0; l < kLanes; ++l)
        out[l] = -2 * total[l];
}

[[gnu::always_inline]] inline void RankRunWalk(const CXGeneView& gene, const CXLaneGroup& group,
                                               std::int64_t* out) {
    int before[kLanes] = {};
    std::int64_t total[kLanes] = {};
    RunWalk(gene, group, [&](const int* running, int used) {
        for (int l = 0; l < kLanes; ++l) {
            total[l] -= used * (static_cast<std::int64_t>(running[l]) + before[l]);
            before[l] = running[l];
        }
    });
    for (int l = 0; l < kLanes; ++l)
        out[l] = total[l];
}

template <int Power>
[[gnu::always_inline]] inline void PowerWalkOf(const CXGeneView& gene, const CXLaneGroup& group,
                                               int power, std::int64_t* out) {
    if (gene.runs > 0)
        PowerRunWalk<Power>(gene, group, power, out);
    else
        PowerWalk<Power>(gene, group, power, out);
}

[[gnu::always_inline]] inline void AnyPowerWalk(const CXGeneView& gene, const CXLaneGroup& group,
                                                int power, std::int64_t* out) {
    switch (power) {
    case 1:
        PowerWalkOf<1>(gene, group, power, out);
        return;
    case 2:
        PowerWalkOf<2>(gene, group, power, out);
        return;
    case 3:
        PowerWalkOf<3>(gene, group, power, out);
        return;
    default:
        PowerWalkOf<0>(gene, group, power, out);
        return;
    }
}

// AVX2: the eight lanes of a group in one register of 32-bit running sums; the powers widen
// into two registers of four 64-bit totals. The products stay exact: the size check of the
// weights keeps |S|^power below 2^63.
[[gnu::target("avx2")]] [[gnu::always_inline]] inline __m256i LoadWeights(const CXLaneGroup& group,
                                                                          int slide) {
    return _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(group.weight + static_cast<std::size_t>(slide) * kLanes));
}

// Two slides a round: fewer register copies of the loop-carried sums.
[[gnu::target("avx2")]] void MaxWalkAvx2(const CXGeneView& gene, const CXLaneGroup& group,
                                         int* out) {
    __m256i running = _mm256_setzero_si256();
    __m256i highest = running;
    __m256i lowest = running;
    int i = 0;
    for (; i + 2 <= gene.slides; i += 2) {
        running = _mm256_add_epi32(running, LoadWeights(group, gene.order[i]));
        highest = _mm256_max_epi32(highest, running);
        lowest = _mm256_min_epi32(lowest, running);
        running = _mm256_add_epi32(running, LoadWeights(group, gene.order[i + 1]));
        highest = _mm256_max_epi32(highest, running);
        lowest = _mm256_min_epi32(lowest, running);
    }
    for (; i < gene.slides; ++i) {
        running = _mm256_add_epi32(running, LoadWeights(group, gene.order[i]));
        highest = _mm256_max_epi32(highest, running);
        lowest = _mm256_min_epi32(lowest, running);
    }
    const __m256i largest =
        _mm256_max_epi32(highest, _mm256_sub_epi32(_mm256_setzero_si256(), lowest));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), largest);
}

// Tied genes: a run's weights summed into the running sums, their slides in use counted.
[[gnu::target("avx2")]] [[gnu::always_inline]] inline __m256i
AddRunAvx2(const CXGeneView& gene, const CXLaneGroup& group, int& k, int end, __m256i running,
           int& used) {
    used = 0;
    for (; k < end; ++k) {
        const int slide = gene.order[k];
        running = _mm256_add_epi32(running, LoadWeights(group, slide));
        used += group.inUse[slide];
    }
    return running;
}

[[gnu::target("avx2")]] void MaxRunWalkAvx2(const CXGeneView& gene, const CXLaneGroup& group,
                                            int* out) {
    __m256i running = _mm256_setzero_si256();
    __m256i largest = running;
    int k = 0;
    int used = 0;
    for (int r = 0; r < gene.runs; ++r) {
        running = AddRunAvx2(gene, group, k, gene.runEnd[r], running, used);
        largest = _mm256_max_epi32(largest, _mm256_abs_epi32(running));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), largest);
}

// t times a small count, lane by lane: both halves of t through the 32-bit multiplier. The
// products are terms of an exact lattice sum and fit 64 bits.
[[gnu::target("avx2")]] [[gnu::always_inline]] inline __m256i TimesAvx2(__m256i t, int count) {
    const __m256i c = _mm256_set1_epi64x(count);
    const __m256i low = _mm256_mul_epu32(t, c);
    const __m256i high = _mm256_mul_epu32(_mm256_srli_epi64(t, 32), c);
    return _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
}

template <int Power>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline __m256i RaiseAvx2(__m256i a) {
    if (Power == 1) return a;
    const __m256i square = _mm256_mul_epi32(a, a);
    if (Power == 2) return square;
    const __m256i low = _mm256_mul_epu32(square, a);
    const __m256i high = _mm256_mul_epu32(_mm256_srli_epi64(square, 32), a);
    return _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
}

// |running|^Power of the eight lanes, widened into lanes 0..3 and 4..7 of 64 bits.
template <int Power>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline void
PowerTermsAvx2(__m256i running, __m256i& termLow, __m256i& termHigh) {
    const __m256i a = _mm256_abs_epi32(running);
    termLow = RaiseAvx2<Power>(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(a)));
    termHigh = RaiseAvx2<Power>(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(a, 1)));
}

// The running sums of the eight lanes without ties, widened into lanes 0..3 and 4..7 of 64 bits
// as they stand, for the rank sums.
[[gnu::target("avx2")]] [[gnu::always_inline]] inline void
SignedTermsAvx2(__m256i running, __m256i& termLow, __m256i& termHigh) {
    termLow = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(running));
    termHigh = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(running, 1));
}

// A gene without ties: Terms turns the running sums after each slide into 64-bit terms, which add
// up over the slides in use into low (lanes 0..3) and high (lanes 4..7).
template <void (*Terms)(__m256i, __m256i&, __m256i&)>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline void
TermWalkAvx2(const CXGeneView& gene, const CXLaneGroup& group, __m256i& low, __m256i& high) {
    __m256i running = _mm256_setzero_si256();
    low = running;
    high = running;
    const bool all = group.allInUse;
    for (int i = 0; i < gene.slides; ++i) {
        const int slide = gene.order[i];
        running = _mm256_add_epi32(running, LoadWeights(group, slide));
        __m256i termLow;
        __m256i termHigh;
        Terms(running, termLow, termHigh);
        if (!all) {
            const __m256i use = _mm256_set1_epi64x(-static_cast<long long>(group.inUse[slide]));
            termLow = _mm256_and_si256(termLow, use);
            termHigh = _mm256_and_si256(termHigh, use);
        }
        low = _mm256_add_epi64(low, termLow);
        high = _mm256_add_epi64(high, termHigh);
    }
}

template <int Power>
[[gnu::target("avx2")]] void PowerWalkAvx2(const CXGeneView& gene, const CXLaneGroup& group,
                                           std::int64_t* out) {
    __m256i low;
    __m256i high;
    TermWalkAvx2<PowerTermsAvx2<Power>>(gene, group, low, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4), high);
}

template <int Power>
[[gnu::target("avx2")]] void PowerRunWalkAvx2(const CXGeneView& gene, const CXLaneGroup& group,
                                              std::int64_t* out) {
    __m256i running = _mm256_setzero_si256();
    __m256i low = running;  // lanes 0..3
    __m256i high = running; // lanes 4..7
    int k = 0;
    int used = 0;
    for (int r = 0; r < gene.runs; ++r) {
        running = AddRunAvx2(gene, group, k, gene.runEnd[r], running, used);
        __m256i termLow;
        __m256i termHigh;
        PowerTermsAvx2<Power>(running, termLow, termHigh);
        low = _mm256_add_epi64(low, TimesAvx2(termLow, used));
        high = _mm256_add_epi64(high, TimesAvx2(termHigh, used));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4), high);
}

template <int Power>
[[gnu::target("avx2")]] void PowerWalkOfAvx2(const CXGeneView& gene, const CXLaneGroup& group,
                                             std::int64_t* out) {
    if (gene.runs > 0)
        PowerRunWalkAvx2<Power>(gene, group, out);
    else
        PowerWalkAvx2<Power>(gene, group, out);
}

[[gnu::target("avx2")]] void AnyPowerWalkAvx2(const CXGeneView& gene, const CXLaneGroup& group,
                                              int power, std::int64_t* out) {
    switch (power) {
    case 1:
        PowerWalkOfAvx2<1>(gene, group, out);
        return;
    case 2:
        PowerWalkOfAvx2<2>(gene, group, out);
        return;
    case 3:
        PowerWalkOfAvx2<3>(gene, group, out);
        return;
    default:
        AnyPowerWalk(gene, group, power, out);
        return;
    }
}

// Without ties: -2 times the sum of the running sums over the slides in use.
[[gnu::target("avx2")]] void RankWalkAvx2(const CXGeneView& gene, const CXLaneGroup& group,
                                          std::int64_t* out) {
    __m256i low;
    __m256i high;
    TermWalkAvx2<SignedTermsAvx2>(gene, group, low, high);
    const __m256i zero = _mm256_setzero_si256();
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_sub_epi64(zero, _mm256_slli_epi64(low, 1)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4),
                        _mm256_sub_epi64(zero, _mm256_slli_epi64(high, 1)));
}

void MaxWalkPlain(const CXGeneView& gene, const CXLaneGroup& group, int* out) {
    if (gene.runs > 0)
        MaxRunWalk(gene, group, out);
    else
        MaxWalk(gene, group, out);
}
void PowerWalkPlain(const CXGeneView& gene, const CXLaneGroup& group, int power,
                    std::int64_t* out) {
    AnyPowerWalk(gene, group, power, out);
}

} // namespace

void CXSlideWeights::MaxAbsRunningSums(const CXGeneView& gene, const CXLaneGroup& group, int* out) {
    if (BatchKernelsUseAvx2() && gene.runs > 0)
        MaxRunWalkAvx2(gene, group, out);
    else if (BatchKernelsUseAvx2())
        MaxWalkAvx2(gene, group, out);
    else
        MaxWalkPlain(gene, group, out);
}

void CXSlideWeights::SumsOfPowers(const CXGeneView& gene, const CXLaneGroup& group, int power,
                                  std::int64_t* out) {
    if (BatchKernelsUseAvx2())
        AnyPowerWalkAvx2(gene, group, power, out);
    else
        PowerWalkPlain(gene, group, power, out);
}

void CXSlideWeights::RankSums(const CXGeneView& gene, const CXLaneGroup& group, std::int64_t* out) {
    if (gene.runs > 0)
        RankRunWalk(gene, group, out);
    else if (BatchKernelsUseAvx2())
        RankWalkAvx2(gene, group, out);
    else
        RankWalk(gene, group, out);
}
