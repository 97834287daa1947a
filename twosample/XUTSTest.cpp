// IXUTSTest: the group assignment shared by all genes, its redrawing, and the default pooled
// t statistic. The order of random draws is fixed: a job's seeds reproduce its null samples.
#include "XUTSTest.h"

#include <algorithm>

#include "XException.h"
#include "XGroupSquares.h"
#include "XRNG.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
// Pool positions offset + 1..offset + n: for i = n, n - 1, ..., 2 one draw j in 1..i, and an
// exchange of i and j unless they coincide.
template <typename Draw> void Shuffle(CXVector<int>& pool, int offset, int n, Draw draw) {
    for (int i = n; i >= 2; --i) {
        const int j = draw(i);
        if (j != i) std::swap(pool.GetAt(offset + j), pool.GetAt(offset + i));
    }
}
} // namespace

IXUTSTest::IXUTSTest(int nA, int nB, int kA, int kB)
    : nA(nA), nB(nB), kA(kA), kB(kB), mA(nA), mB(nB), slidePool(nA + nB), activeSample(nA + nB) {
    IXUTSTest::SetNoCrossValidation();
    IXUTSTest::SetNoReplacement();
    sortData = 0;
}

namespace {
// The pooled t statistic of the values x(1..mA) and y(1..mB), shared by the serial statistic and
// the batched one so that both round alike. The two groups are summed side by side: four
// independent chains of additions instead of two, each sum still taken in slide order. A group
// whose one-pass sum of squared deviations has cancelled is read a second time.
template <typename X, typename Y> double PooledT(int mA, int mB, X x, Y y) {
    double sx = 0, qx = 0, sy = 0, qy = 0;
    const int common = mA < mB ? mA : mB;
    for (int i = 1; i <= common; ++i) {
        const double a = x(i);
        const double b = y(i);
        sx += a;
        qx += a * a;
        sy += b;
        qy += b * b;
    }
    for (int i = common + 1; i <= mA; ++i) {
        const double a = x(i);
        sx += a;
        qx += a * a;
    }
    for (int j = common + 1; j <= mB; ++j) {
        const double b = y(j);
        sy += b;
        qy += b * b;
    }
    double ax = qx - sx * sx / mA;
    if (LostToCancellation(ax, qx)) ax = SquaredDeviations(mA, sx / mA, 1.0, x);
    double ay = qy - sy * sy / mB;
    if (LostToCancellation(ay, qy)) ay = SquaredDeviations(mB, sy / mB, 1.0, y);
    const double within = ax + ay;
    const double scale = within / (mA + mB - 2) * (1.0 / mA + 1.0 / mB);
    return std::fabs(sx / mA - sy / mB) / std::sqrt(scale);
}
} // namespace

double IXUTSTest::ComputeStatistic(const CXSVector& values) const {
    // Values are read by slide number: this test never sorts a gene's values, and reading past
    // the sort index saves a dependent load per value.
    return PooledT(
        mA, mB, [&](int i) { return values.GetAt(X(i)); },
        [&](int j) { return values.GetAt(Y(j)); });
}

double IXUTSTest::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                 double* scratch) const {
    if (UsesSlideWeights()) return ExactFromBatch(gene, group, lane, scratch);
    const int* const p = group.position + static_cast<std::size_t>(lane) * (mA + mB);
    const double* const v = gene.values;
    return PooledT(
        mA, mB, [&](int i) { return v[p[i - 1]]; }, [&](int j) { return v[p[mA + j - 1]]; });
}

void IXUTSTest::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                              double* bound, double* scratch) const {
    for (int l = 0; l < group.lanes; ++l) {
        value[l] = ExactStatistic(gene, group, l, scratch);
        bound[l] = 0;
    }
}

double IXUTSTest::ExactFromBatch(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                 double* scratch) const {
    double value[kLanes];
    double bound[kLanes];
    EstimateBatch(gene, group, value, bound, scratch);
    return value[lane];
}

void IXUTSTest::StoreNullSample(CXNullBatch& batch) const {
    int* const p = batch.Positions();
    const int* const slides = &activeSample.GetAt(1);
    for (int i = 0; i < mA + mB; ++i)
        p[i] = slides[i] - 1;
    batch.Commit();
}

std::vector<int> IXUTSTest::SlidesInUse() const {
    std::vector<int> use(static_cast<std::size_t>(nA + nB), 0);
    for (int i = 1; i <= mA + mB; ++i)
        use[static_cast<std::size_t>(slidePool.GetAt(i) - 1)] = 1;
    return use;
}

double IXUTSTest::ComputePValue(double) const {
    return 0.1;
}

double IXUTSTest::TiedPValue(const CXSVector&) const {
    throw CXException("IXUTSTest::This test has no exact p-value for tied values!");
}

void IXUTSTest::SetReplacement() {
    replacement = 1;
}

void IXUTSTest::SetNoReplacement() {
    replacement = 0;
}

void IXUTSTest::CheckCrossValidation() const {
    if (kA < 0 || kB < 0 || kA >= nA || kB >= nB)
        throw CXException("IXUTSTest::Cross-validation must leave slides in both groups!");
}

void IXUTSTest::SetCrossValidation() {
    CheckCrossValidation();
    mA = nA - kA;
    mB = nB - kB;
    CreateNewCrossValidation();
}

void IXUTSTest::SetNoCrossValidation() {
    mA = nA;
    mB = nB;
    for (int i = 1; i <= nA + nB; ++i) {
        slidePool.GetAt(i) = i;
        activeSample.GetAt(i) = i;
    }
}

void IXUTSTest::DrawLeaveOutPool() {
    for (int i = 1; i <= nA + nB; ++i)
        slidePool.GetAt(i) = i;
    RandomlyPermute_A();
    RandomlyPermute_B();
    for (int i = nA; i > mA; --i)
        std::swap(slidePool.GetAt(i), slidePool.GetAt(i + mB));
}

void IXUTSTest::CreateNewCrossValidation() {
    for (int i = 1; i <= nA + nB; ++i)
        activeSample.GetAt(i) = i;
    DrawLeaveOutPool();
    for (int i = 1; i <= mA + mB; ++i)
        activeSample.GetAt(i) = slidePool.GetAt(i);
}

void IXUTSTest::DeleteFromPool(int slide) {
    if (slide > nA) {
        mA = nA;
        mB = nB - 1;
    } else {
        mA = nA - 1;
        mB = nB;
    }
    const int n = nA + nB;
    slidePool.GetAt(n) = slide;
    for (int i = 1; i < n; ++i)
        slidePool.GetAt(i) = i < slide ? i : i + 1;
}

void IXUTSTest::DeleteSlide(int slide) {
    DeleteFromPool(slide);
    for (int i = 1; i <= mA + mB; ++i)
        activeSample.GetAt(i) = slidePool.GetAt(i);
}

void IXUTSTest::SetNoJNCV() {
    SetNoCrossValidation();
}

void IXUTSTest::CreateNullSample() {
    if (enumerate) {
        NextSplit();
        return;
    }
    if (replacement)
        DrawSampleWithReplacement();
    else
        RandomlyApportion();
}

int IXUTSTest::DrawPosition(int i) {
    const double u = Drand();
    return static_cast<int>(i * u + 1);
}

void IXUTSTest::DrawSampleWithReplacement() {
    const int n = mA + mB;
    for (int m = n; m >= 1; --m)
        activeSample.GetAt(m) = slidePool.GetAt(DrawPosition(n));
}

void IXUTSTest::ShufflePool(int n) {
    Shuffle(slidePool, 0, n, DrawPosition);
}

void IXUTSTest::RandomlyApportion() {
    ShufflePool(mA + mB);
    ApplyPool();
}

void IXUTSTest::ApplyPool() {
    for (int m = 1; m <= mA + mB; ++m)
        activeSample.GetAt(m) = slidePool.GetAt(m);
}

void IXUTSTest::BeginNullSamples() {
    if (!enumerate) return;
    basePool.assign(static_cast<std::size_t>(mA + mB), 0);
    for (int i = 1; i <= mA + mB; ++i)
        basePool[static_cast<std::size_t>(i - 1)] = slidePool.GetAt(i);
    chosen.clear();
}

long long IXUTSTest::CountSplits(int a, int b, long long limit) {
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

void IXUTSTest::NextSplit() {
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
        slidePool.GetAt(inA ? a++ : b++) = basePool[static_cast<std::size_t>(p)];
    }
    ApplyPool();
}

void IXUTSTest::RandomlyPermute_A() {
    ShufflePool(nA);
}

void IXUTSTest::RandomlyPermute_B() {
    Shuffle(slidePool, nA, nB, DrawPosition);
}

int IXUTSTest::GCD(int a, int b) const {
    a = std::abs(a);
    b = std::abs(b);
    if (b == 0) return a;
    for (;;) {
        a %= b;
        if (a == 0) return b;
        b %= a;
        if (b == 0) return a;
    }
}
