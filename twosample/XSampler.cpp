// CXSampler: the draws behind every null, leave-out and delete-one sample. The order of random
// draws is fixed: a job's seeds reproduce its samples.
#include "XSampler.h"

#include "XException.h"
#include "XUTSTest.h"

#include <algorithm>
#include <utility>

namespace {
// Pool positions offset + 1..offset + n: for i = n, n - 1, ..., 2 one draw j in 1..i, and an
// exchange of i and j unless they coincide.
void Shuffle(CXVector<int>& pool, int offset, int n, CXRNG& rng) {
    for (int i = n; i >= 2; --i) {
        const int j = CXSampler::DrawPosition(rng, i);
        if (j != i) std::swap(pool.GetAt(offset + j), pool.GetAt(offset + i));
    }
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
    int a = 1;
    int b = k + 1;
    std::size_t next = 0;
    for (int p = 0; p < n; ++p) {
        const bool inA = next < chosen.size() && chosen[next] == p;
        if (inA) ++next;
        pool.GetAt(inA ? a++ : b++) = basePool[static_cast<std::size_t>(p)];
    }
}
