// IXUTSTest: the default pooled t statistic and the batched forms every test starts from.
#include "XUTSTest.h"

#include "XException.h"
#include "XGroupSquares.h"

#include <cmath>

IXUTSTest::IXUTSTest(int nA, int nB, int kA, int kB, ESide side)
    : side(side), nA(nA), nB(nB), kA(kA), kB(kB) {}

namespace {
// The pooled t statistic of the values x(1..mA) and y(1..mB) oriented to the side, shared by the
// serial statistic and the batched one so that both round alike. The two groups are summed side by
// side: four independent chains of additions instead of two, each sum still taken in slide order. A
// group whose one-pass sum of squared deviations has cancelled is read a second time.
template <typename X, typename Y> double PooledT(int mA, int mB, X x, Y y, ESide side) {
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
    return Oriented(sx / mA - sy / mB, side) / std::sqrt(scale);
}
} // namespace

double IXUTSTest::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    // Values are read by slide number: this test never sorts a gene's values, and reading past
    // the sort index saves a dependent load per value.
    const int* const slides = a.Drawn();
    const int mA = a.SizeA();
    return PooledT(
        mA, a.SizeB(), [&](int i) { return values.GetAt(slides[i - 1]); },
        [&](int j) { return values.GetAt(slides[mA + j - 1]); }, side);
}

double IXUTSTest::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                 double* scratch) const {
    if (UsesSlideWeights()) return ExactFromBatch(gene, group, lane, scratch);
    const int mA = group.mA;
    const int mB = group.mB;
    const int* const p = group.position + static_cast<std::size_t>(lane) * (mA + mB);
    const double* const v = gene.values;
    return PooledT(
        mA, mB, [&](int i) { return v[p[i - 1]]; }, [&](int j) { return v[p[mA + j - 1]]; }, side);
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

void IXUTSTest::StoreNullSample(const CXAssignment& a, CXNullBatch& batch) const {
    int* const p = batch.Positions();
    const int* const slides = a.Drawn();
    const int n = a.SizeA() + a.SizeB();
    for (int i = 0; i < n; ++i)
        p[i] = slides[i] - 1;
    batch.Commit();
}

double IXUTSTest::ComputePValue(double, const CXAssignment&) const {
    return 0.1;
}

double IXUTSTest::TiedPValue(const CXSVector&, const CXAssignment&) const {
    throw CXException("IXUTSTest::This test has no exact p-value for tied values!");
}
