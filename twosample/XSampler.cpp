// CXSampler: the draws behind every null, leave-out and delete-one sample. The order of random
// draws is fixed: a job's seeds reproduce its samples.
#include "XSampler.h"

#include "XException.h"
#include "XUTSTest.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace {
// Positions 1..n, at(i) the element at position i: for i = n, n - 1, ..., 2 one draw j in 1..i,
// and an exchange of i and j unless they coincide.
// draw(i) gives j, from the generator or from draws recorded before.
template <class Draw, class At> void ShuffleBy(int n, Draw draw, At at) {
    for (int i = n; i >= 2; --i) {
        const int j = draw(i);
        if (j != i) std::swap(at(j), at(i));
    }
}

template <class At> void Shuffle(int n, CXRNG& rng, At at) {
    ShuffleBy(
        n, [&rng](int i) { return CXSampler::DrawPosition(rng, i); }, at);
}

void Shuffle(CXVector<int>& pool, int offset, int n, CXRNG& rng) {
    Shuffle(n, rng, [&pool, offset](int i) -> int& { return pool.GetAt(offset + i); });
}

// C(n, k) for the ranks of splits; a count beyond every rank in use stands for all larger ones.
long long Splits(int n, int k) {
    if (k < 0 || k > n) return 0;
    constexpr long long kBeyond = std::numeric_limits<long long>::max() / 1024;
    const long long c = CXSampler::CountSplits(k, n - k, kBeyond);
    return c < 0 ? kBeyond : c;
}

// The k positions of the combination of the given rank among 0..n - 1 in lexicographic order,
// into chosen.
void UnrankCombination(int n, int k, long long rank, std::vector<int>& chosen) {
    chosen.assign(static_cast<std::size_t>(k), 0);
    int v = 0;
    for (int i = 0; i < k; ++i, ++v) {
        // Splits that put v in the combination here come before those that do not.
        for (long long with = Splits(n - 1 - v, k - 1 - i); rank >= with;
             with = Splits(n - 1 - v, k - 1 - i)) {
            rank -= with;
            ++v;
        }
        chosen[static_cast<std::size_t>(i)] = v;
    }
}

// k!, for the blocks of a Blocks design.
long long Factorial(int k) {
    long long f = 1;
    for (int i = 2; i <= k; ++i)
        f *= i;
    return f;
}

// 2^pairs for the ranks of flips, capped as Splits is.
long long Flips(int pairs) {
    constexpr long long kBeyond = std::numeric_limits<long long>::max() / 1024;
    const long long c = CXSampler::CountFlips(pairs, kBeyond);
    return c < 0 ? kBeyond : c;
}
} // namespace

CXAssignment::CXAssignment(int nA, int nB)
    : sizeA(nA), sizeB(nB), slides(static_cast<std::size_t>(nA + nB)),
      inUse(static_cast<std::size_t>(nA + nB), 1) {
    for (int i = 0; i < nA + nB; ++i)
        slides[static_cast<std::size_t>(i)] = i + 1;
}

CXAssignment::CXAssignment(int slideCount, int mA, std::vector<int> drawn, bool replacement)
    : sizeA(mA), sizeB(static_cast<int>(drawn.size()) - mA), withReplacement(replacement),
      slides(std::move(drawn)), inUse(static_cast<std::size_t>(slideCount), 1) {
    // Room for every slide, as the sampler's assignments have.
    if (slides.size() < inUse.size()) slides.resize(inUse.size(), 0);
}

CXSampler::CXSampler(int nA, int nB, int kA, int kB, EBootstrapOrder order)
    : nA(nA), nB(nB), kA(kA), kB(kB), order(order), pool(nA + nB), current(nA, nB) {
    UseAllSlides();
}

CXSampler::CXSampler(const IXUTSTest& test)
    : CXSampler(test.GetSampleSize_A(), test.GetSampleSize_B(), test.LeftOutA(), test.LeftOutB(),
                test.BootstrapOrder()) {}

void CXSampler::SetReplacement(bool on) {
    withReplacement = on;
    current.withReplacement = DrawsWithReplacement();
}

void CXSampler::SetDesign(EDesign d) {
    design = d;
    // Until told otherwise a design of several groups has groups A and B.
    if ((d == EDesign::Groups || d == EDesign::Blocks) && groupSizes.empty()) groupSizes = {nA, nB};
    current.withReplacement = DrawsWithReplacement();
}

void CXSampler::SetCompleteEnumeration(bool on) {
    enumerate = on;
    current.withReplacement = DrawsWithReplacement();
}

void CXSampler::MarkInUse() {
    std::fill(current.inUse.begin(), current.inUse.end(), 0);
    for (int i = 1; i <= SizeA() + SizeB(); ++i)
        current.inUse[static_cast<std::size_t>(pool.GetAt(i) - 1)] = 1;
}

void CXSampler::UseAllSlides() {
    current.sizeA = nA;
    current.sizeB = nB;
    for (int i = 1; i <= nA + nB; ++i)
        pool.GetAt(i) = i;
    ResetSample();
    MarkInUse();
}

void CXSampler::CheckLeaveOut() const {
    if (kA < 0 || kB < 0 || kA >= nA || kB >= nB)
        throw CXException("IXUTSTest::Cross-validation must leave slides in both groups!");
}

void CXSampler::StartCrossValidation(CXRNG& rng) {
    CheckLeaveOut();
    current.sizeA = nA - kA;
    current.sizeB = nB - kB;
    NextCrossValidation(rng);
}

void CXSampler::NextCrossValidation(CXRNG& rng) {
    ResetSample();
    DrawLeaveOutPool(rng);
    TakePool();
    MarkInUse();
}

void CXSampler::DrawLeaveOutPool(CXRNG& rng) {
    for (int i = 1; i <= nA + nB; ++i)
        pool.GetAt(i) = i;
    ShufflePool(rng, nA);
    ShuffleGroupB(rng);
    for (int i = nA; i > SizeA(); --i)
        std::swap(pool.GetAt(i), pool.GetAt(i + SizeB()));
}

void CXSampler::DeleteSlide(int slide) {
    current.sizeA = slide > nA ? nA : nA - 1;
    current.sizeB = slide > nA ? nB - 1 : nB;
    const int n = nA + nB;
    pool.GetAt(n) = slide;
    for (int i = 1; i < n; ++i)
        pool.GetAt(i) = i < slide ? i : i + 1;
    TakePool();
    MarkInUse();
}

void CXSampler::TakePool() {
    for (int m = 1; m <= SizeA() + SizeB(); ++m)
        current.slides[static_cast<std::size_t>(m - 1)] = pool.GetAt(m);
}

void CXSampler::ResetSample() {
    for (int i = 1; i <= nA + nB; ++i)
        current.slides[static_cast<std::size_t>(i - 1)] = i;
}

void CXSampler::NextNullSample(CXRNG& rng) {
    if (design == EDesign::Paired) {
        NextFlips(rng);
        return;
    }
    if (enumerate && (design == EDesign::Groups || design == EDesign::Blocks)) {
        NextArrangement();
        return;
    }
    if (design == EDesign::Blocks) {
        ShuffleBlocks(rng);
        return;
    }
    if (enumerate) {
        NextSplit();
    } else if (withReplacement) {
        DrawWithReplacement(rng);
        return;
    } else {
        ShufflePool(rng, SizeA() + SizeB());
    }
    TakePool();
}

int CXSampler::DrawPosition(CXRNG& rng, int i) {
    const double u = rng.Next();
    return static_cast<int>(i * u + 1);
}

void CXSampler::ShufflePool(CXRNG& rng, int n) {
    Shuffle(pool, 0, n, rng);
}

void CXSampler::ShuffleGroupB(CXRNG& rng) {
    Shuffle(pool, nA, nB, rng);
}

void CXSampler::DrawWithReplacement(CXRNG& rng) {
    const int n = SizeA() + SizeB();
    int* const sample = current.slides.data();
    if (order == EBootstrapOrder::FirstDrawFirst) {
        for (int m = 0; m < n; ++m)
            sample[m] = pool.GetAt(DrawPosition(rng, n));
        return;
    }
    for (int m = n - 1; m >= 0; --m)
        sample[m] = pool.GetAt(DrawPosition(rng, n));
}

void CXSampler::BeginNullSamples() {
    if (!enumerate) return;
    if (design == EDesign::Paired) {
        flipRank = -1;
        return;
    }
    if (design == EDesign::Groups || design == EDesign::Blocks) {
        arrangementRank = -1;
        return;
    }
    const int n = SizeA() + SizeB();
    basePool.assign(static_cast<std::size_t>(n), 0);
    for (int i = 1; i <= n; ++i)
        basePool[static_cast<std::size_t>(i - 1)] = pool.GetAt(i);
    chosen.clear();
}

long long CXSampler::CountSplits(int a, int b, long long limit) {
    // C(n, k) built as a product of exact intermediate binomials; each step stays below
    // limit * n, far inside 64 bits for the limits in use.
    if (a < 0 || b < 0) return 0;
    const int n = a + b;
    const int k = std::min(a, b);
    long long c = 1;
    for (int i = 1; i <= k; ++i) {
        c = c * (n - k + i) / i;
        if (c > limit) return -1;
    }
    return c;
}

long long CXSampler::CountFlips(int pairs, long long limit) {
    if (pairs < 0) return 0;
    long long c = 1;
    for (int i = 1; i <= pairs; ++i) {
        c *= 2;
        if (c > limit) return -1;
    }
    return c;
}

void CXSampler::NextFlips(CXRNG& rng) {
    if (!enumerate) {
        DrawFlips(rng);
        return;
    }
    // After the last flips of the pass, the observed assignment again.
    ChooseFlips(flipRank + 1 < Flips(SizeA()) ? flipRank + 1 : 0);
}

void CXSampler::DrawFlips(CXRNG& rng) {
    // The fixed rule of the paired design: one uniform draw per pair, in pair order, and the
    // pair is swapped when its draw is below 0.5. PlaceFlips asks for the pairs in order, once
    // each, so the draws are made as it asks.
    PlaceFlips([&rng](int) { return rng.Next() < 0.5; });
}

void CXSampler::ChooseFlips(long long rank) {
    flipRank = rank;
    // Pairs beyond the bits of a rank stay as observed.
    PlaceFlips([rank](int i) { return i <= 63 && ((rank >> (i - 1)) & 1) != 0; });
}

template <class Flipped> void CXSampler::PlaceFlips(Flipped flipped) {
    // Every slide is in use in a paired design, so the observed assignment is the natural order.
    const int pairs = SizeA();
    for (int i = 1; i <= pairs; ++i) {
        const bool swap = flipped(i);
        pool.GetAt(i) = swap ? pairs + i : i;
        pool.GetAt(pairs + i) = swap ? i : pairs + i;
    }
    TakePool();
}

void CXSampler::NextSplit() {
    const int n = SizeA() + SizeB();
    const int k = SizeA();
    if (chosen.empty()) {
        for (int i = 0; i < k; ++i)
            chosen.push_back(i);
    } else {
        // The next combination in lexicographic order; after the last one, the first again.
        int i = k - 1;
        while (i >= 0 && chosen[static_cast<std::size_t>(i)] == n - k + i)
            --i;
        if (i < 0) {
            chosen.clear();
            NextSplit();
            return;
        }
        ++chosen[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < k; ++j)
            chosen[static_cast<std::size_t>(j)] = chosen[static_cast<std::size_t>(j - 1)] + 1;
    }
    PlaceSplit();
}

void CXSampler::PlaceSplit() {
    const int n = SizeA() + SizeB();
    int a = 1;
    int b = SizeA() + 1;
    std::size_t next = 0;
    for (int p = 0; p < n; ++p) {
        const bool inA = next < chosen.size() && chosen[next] == p;
        if (inA) ++next;
        pool.GetAt(inA ? a++ : b++) = basePool[static_cast<std::size_t>(p)];
    }
}

CXSampler::ENullScheme CXSampler::NullScheme() const {
    if (enumerate) return ENullScheme::Enumeration;
    if (design == EDesign::Paired) return ENullScheme::PairFlips;
    if (design == EDesign::Blocks) return ENullScheme::BlockShuffles;
    return withReplacement ? ENullScheme::Replacement : ENullScheme::Permutation;
}

unsigned long long CXSampler::DrawsPerNullSample() const {
    const unsigned long long n = static_cast<unsigned long long>(SizeA() + SizeB());
    switch (NullScheme()) {
    case ENullScheme::Permutation:
        return n < 2 ? 0 : n - 1;
    case ENullScheme::Replacement:
        return n;
    case ENullScheme::PairFlips:
        return static_cast<unsigned long long>(SizeA());
    case ENullScheme::BlockShuffles:
        return groupSizes.size() < 2
                   ? 0
                   : static_cast<unsigned long long>(groupSizes[0]) * (groupSizes.size() - 1);
    case ENullScheme::Enumeration:
        break;
    }
    return 0;
}

void CXSampler::SkipNullSamples(CXRNG& rng, unsigned long long count) {
    if (count == 0) return;
    switch (NullScheme()) {
    case ENullScheme::Permutation:
        for (unsigned long long b = 0; b < count; ++b)
            NextNullSample(rng);
        return;
    case ENullScheme::Replacement:
    case ENullScheme::PairFlips:
    case ENullScheme::BlockShuffles:
        // Each null sample is drawn anew from the observed assignment in a fixed number of
        // draws: only the last one's draws matter.
        rng.Skip((count - 1) * DrawsPerNullSample());
        NextNullSample(rng);
        return;
    case ENullScheme::Enumeration: {
        if (design == EDesign::Groups || design == EDesign::Blocks) {
            const auto all = static_cast<unsigned long long>(CountArrangements(
                design, groupSizes, std::numeric_limits<long long>::max() / 1024));
            const auto next = static_cast<unsigned long long>(arrangementRank + 1);
            ChooseArrangement(static_cast<long long>((next + count - 1) % all));
            return;
        }
        if (design == EDesign::Paired) {
            const auto all = static_cast<unsigned long long>(Flips(SizeA()));
            const auto next = static_cast<unsigned long long>(flipRank + 1);
            ChooseFlips(static_cast<long long>((next + count - 1) % all));
            return;
        }
        const long long all = Splits(SizeA() + SizeB(), SizeA());
        const unsigned long long next = static_cast<unsigned long long>(SplitRank() + 1);
        ChooseSplit(
            static_cast<long long>((next + count - 1) % static_cast<unsigned long long>(all)));
        TakePool();
        return;
    }
    }
}

void CXSampler::ShuffleMoves(CXRNG& rng, int n, unsigned long long count, std::vector<int>& moves,
                             std::vector<std::uint16_t>* drawn) {
    moves.resize(static_cast<std::size_t>(n));
    std::iota(moves.begin(), moves.end(), 0);
    int* const at = moves.data();
    if (!drawn) {
        for (unsigned long long b = 0; b < count; ++b)
            Shuffle(n, rng, [at](int i) -> int& { return at[i - 1]; });
        return;
    }
    const std::size_t had = drawn->size();
    drawn->resize(had + count * static_cast<unsigned long long>(std::max(n - 1, 0)));
    std::uint16_t* next = drawn->data() + had;
    const auto record = [&rng, &next](int i) {
        const int j = DrawPosition(rng, i);
        *next++ = static_cast<std::uint16_t>(j - 1);
        return j;
    };
    for (unsigned long long b = 0; b < count; ++b)
        ShuffleBy(n, record, [at](int i) -> int& { return at[i - 1]; });
}

void CXSampler::NextPermutation(const std::uint16_t*& drawn) {
    ShuffleBy(
        SizeA() + SizeB(), [&drawn](int) { return *drawn++ + 1; },
        [this](int i) -> int& { return pool.GetAt(i); });
    TakePool();
}

void CXSampler::MovePool(const std::vector<int>& moves) {
    const int* const first = &pool.GetAt(1);
    const std::vector<int> before(first, first + moves.size());
    for (std::size_t p = 0; p < moves.size(); ++p)
        pool.GetAt(static_cast<int>(p) + 1) = before[static_cast<std::size_t>(moves[p])];
    TakePool();
}

long long CXSampler::SplitRank() const {
    if (chosen.empty()) return -1;
    const int n = SizeA() + SizeB();
    const int k = SizeA();
    long long rank = 0;
    int v = 0;
    for (int i = 0; i < k; ++i) {
        for (; v < chosen[static_cast<std::size_t>(i)]; ++v)
            rank += Splits(n - 1 - v, k - 1 - i);
        ++v;
    }
    return rank;
}

void CXSampler::ChooseSplit(long long rank) {
    UnrankCombination(SizeA() + SizeB(), SizeA(), rank, chosen);
    PlaceSplit();
}

void CXSampler::SetGroupSizes(std::vector<int> sizes) {
    groupSizes = std::move(sizes);
}

long long CXSampler::CountArrangements(EDesign design, const std::vector<int>& sizes,
                                       long long limit) {
    long long c = 1;
    if (design == EDesign::Blocks) {
        const int k = static_cast<int>(sizes.size());
        const int blocks = sizes.empty() ? 0 : sizes[0];
        const long long f = k > 20 ? limit + 1 : Factorial(k);
        for (int j = 0; j < blocks; ++j) {
            if (f > limit / c) return -1;
            c *= f;
        }
        return c;
    }
    int before = 0;
    for (const int size : sizes) {
        const long long splits = CountSplits(before, size, limit);
        before += size;
        if (splits < 0 || splits > limit / c) return -1;
        c *= splits;
    }
    return c;
}

void CXSampler::NextArrangement() {
    const long long all =
        CountArrangements(design, groupSizes, std::numeric_limits<long long>::max() / 1024);
    ChooseArrangement(all > 0 && arrangementRank + 1 < all ? arrangementRank + 1 : 0);
}

void CXSampler::ChooseArrangement(long long rank) {
    arrangementRank = rank;
    if (design == EDesign::Blocks)
        ChooseBlocks(rank);
    else
        ChooseGroups(rank);
    TakePool();
}

void CXSampler::ChooseGroups(long long rank) {
    // Every slide is in use: the slides not yet placed, in natural order, give each group in
    // turn the combination of its digit.
    std::vector<int> left(static_cast<std::size_t>(SizeA() + SizeB()));
    std::iota(left.begin(), left.end(), 1);
    std::vector<int> pick;
    int at = 1;
    for (std::size_t g = 0; g < groupSizes.size(); ++g) {
        const int n = static_cast<int>(left.size());
        const int k = groupSizes[g];
        const long long splits = Splits(n, k);
        UnrankCombination(n, k, rank % splits, pick);
        rank /= splits;
        std::vector<int> rest;
        std::size_t next = 0;
        for (int p = 0; p < n; ++p) {
            const int slide = left[static_cast<std::size_t>(p)];
            if (next < pick.size() && pick[next] == p) {
                pool.GetAt(at++) = slide;
                ++next;
            } else {
                rest.push_back(slide);
            }
        }
        left = std::move(rest);
    }
}

void CXSampler::ChooseBlocks(long long rank) {
    const int k = static_cast<int>(groupSizes.size());
    const int blocks = groupSizes[0];
    const long long all = Factorial(k);
    std::vector<int> left;
    for (int j = 1; j <= blocks; ++j) {
        // The block's permutation of this rank in the factorial number system: the digit of
        // position g picks among the slides not yet placed, 0 the first.
        long long digit = rank % all;
        rank /= all;
        left.clear();
        for (int g = 0; g < k; ++g)
            left.push_back(g * blocks + j);
        long long weight = all;
        for (int g = 0; g < k; ++g) {
            weight /= k - g;
            const auto pick = static_cast<std::size_t>(digit / weight);
            digit %= weight;
            pool.GetAt(g * blocks + j) = left[pick];
            left.erase(left.begin() + static_cast<long>(pick));
        }
    }
}

void CXSampler::ShuffleBlocks(CXRNG& rng) {
    const int k = static_cast<int>(groupSizes.size());
    const int blocks = groupSizes[0];
    for (int i = 1; i <= k * blocks; ++i)
        pool.GetAt(i) = i;
    for (int j = 1; j <= blocks; ++j)
        Shuffle(k, rng,
                [this, blocks, j](int g) -> int& { return pool.GetAt((g - 1) * blocks + j); });
    TakePool();
}
