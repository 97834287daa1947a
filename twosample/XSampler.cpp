// CXSampler: the draws behind every null, leave-out and delete-one sample. The order of random
// draws is fixed: a job's seeds reproduce its samples.
#include "XSampler.h"

#include "XException.h"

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

CXSampler::CXSampler(int nA, int nB, int kA, int kB)
    : nA(nA), nB(nB), kA(kA), kB(kB), mA(nA), mB(nB), pool(nA + nB), sample(nA + nB) {
    UseAllSlides();
}

std::vector<int> CXSampler::SlidesInUse() const {
    std::vector<int> use(static_cast<std::size_t>(nA + nB), 0);
    for (int i = 1; i <= mA + mB; ++i)
        use[static_cast<std::size_t>(pool.GetAt(i) - 1)] = 1;
    return use;
}

void CXSampler::UseAllSlides() {
    mA = nA;
    mB = nB;
    for (int i = 1; i <= nA + nB; ++i) {
        pool.GetAt(i) = i;
        sample.GetAt(i) = i;
    }
}

void CXSampler::CheckLeaveOut() const {
    if (kA < 0 || kB < 0 || kA >= nA || kB >= nB)
        throw CXException("IXUTSTest::Cross-validation must leave slides in both groups!");
}

void CXSampler::UseLeaveOutSizes() {
    mA = nA - kA;
    mB = nB - kB;
}

void CXSampler::DrawLeaveOutPool(CXRNG& rng) {
    for (int i = 1; i <= nA + nB; ++i)
        pool.GetAt(i) = i;
    ShufflePool(rng, nA);
    ShuffleGroupB(rng);
    for (int i = nA; i > mA; --i)
        std::swap(pool.GetAt(i), pool.GetAt(i + mB));
}

void CXSampler::DeleteFromPool(int slide) {
    if (slide > nA) {
        mA = nA;
        mB = nB - 1;
    } else {
        mA = nA - 1;
        mB = nB;
    }
    const int n = nA + nB;
    pool.GetAt(n) = slide;
    for (int i = 1; i < n; ++i)
        pool.GetAt(i) = i < slide ? i : i + 1;
}

void CXSampler::TakePool() {
    for (int m = 1; m <= mA + mB; ++m)
        sample.GetAt(m) = pool.GetAt(m);
}

void CXSampler::ResetSample() {
    for (int i = 1; i <= nA + nB; ++i)
        sample.GetAt(i) = i;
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
    const int n = mA + mB;
    for (int m = n; m >= 1; --m)
        sample.GetAt(m) = pool.GetAt(DrawPosition(rng, n));
}

void CXSampler::BeginNullSamples() {
    if (!enumerate) return;
    basePool.assign(static_cast<std::size_t>(mA + mB), 0);
    for (int i = 1; i <= mA + mB; ++i)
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
    const int n = mA + mB;
    const int k = mA;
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
