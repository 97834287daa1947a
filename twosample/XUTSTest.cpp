// IXUTSTest: the group assignment shared by all genes, its redrawing, and the default pooled
// t statistic. The order of random draws is fixed: a job's seeds reproduce its null samples.
#include "XUTSTest.h"

#include "XException.h"
#include "XGroupSquares.h"
#include "XRNG.h"

#include <cmath>
#include <cstdlib>

IXUTSTest::IXUTSTest(int nA, int nB, int kA, int kB) : sampler(nA, nB, kA, kB) {}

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
        sampler.SizeA(), sampler.SizeB(), [&](int i) { return values.GetAt(X(i)); },
        [&](int j) { return values.GetAt(Y(j)); });
}

double IXUTSTest::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                 double* scratch) const {
    if (UsesSlideWeights()) return ExactFromBatch(gene, group, lane, scratch);
    const int mA = sampler.SizeA();
    const int mB = sampler.SizeB();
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
    const int* const slides = &sampler.Sample().GetAt(1);
    const int n = sampler.SizeA() + sampler.SizeB();
    for (int i = 0; i < n; ++i)
        p[i] = slides[i] - 1;
    batch.Commit();
}

std::vector<int> IXUTSTest::SlidesInUse() const {
    return sampler.SlidesInUse();
}

double IXUTSTest::ComputePValue(double) const {
    return 0.1;
}

double IXUTSTest::TiedPValue(const CXSVector&) const {
    throw CXException("IXUTSTest::This test has no exact p-value for tied values!");
}

void IXUTSTest::SetReplacement() {
    sampler.withReplacement = true;
}

void IXUTSTest::SetNoReplacement() {
    sampler.withReplacement = false;
}

void IXUTSTest::SetCrossValidation() {
    CheckCrossValidation();
    sampler.UseLeaveOutSizes();
    CreateNewCrossValidation();
}

void IXUTSTest::SetNoCrossValidation() {
    sampler.UseAllSlides();
}

void IXUTSTest::CreateNewCrossValidation() {
    sampler.ResetSample();
    sampler.DrawLeaveOutPool(Generator());
    sampler.TakePool();
}

void IXUTSTest::DeleteSlide(int slide) {
    sampler.DeleteFromPool(slide);
    sampler.TakePool();
}

void IXUTSTest::SetNoJNCV() {
    SetNoCrossValidation();
}

void IXUTSTest::CreateNullSample() {
    if (sampler.enumerate) {
        sampler.NextSplit();
        ApplyPool();
        return;
    }
    if (sampler.withReplacement)
        DrawSampleWithReplacement();
    else
        RandomlyApportion();
}

void IXUTSTest::DrawSampleWithReplacement() {
    sampler.DrawWithReplacement(Generator());
}

void IXUTSTest::RandomlyApportion() {
    sampler.ShufflePool(Generator(), sampler.SizeA() + sampler.SizeB());
    ApplyPool();
}

void IXUTSTest::ApplyPool() {
    sampler.TakePool();
}

void IXUTSTest::RandomlyPermute_A() {
    sampler.ShufflePool(Generator(), sampler.FullSizeA());
}

void IXUTSTest::RandomlyPermute_B() {
    sampler.ShuffleGroupB(Generator());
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
