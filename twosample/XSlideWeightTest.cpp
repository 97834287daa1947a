// CXSlideWeightTest: the weights of an assignment, the scaling of the rank tests' walks and
// their exact tied p-values.
#include "XSlideWeightTest.h"

#include <algorithm>

namespace {
// Weights of the calling thread, for the functions that evaluate one gene or store one
// assignment: after the first they allocate nothing.
CXSlideWeights& ThreadWeights() {
    // One object per thread serves every caller here, so each call that derives weights overwrites
    // the last; a caller derives and uses them before anything else on the thread does.
    thread_local CXSlideWeights weights;
    return weights;
}
} // namespace

// Fills the table that ScaleOf searches. Only the full group sizes must be acceptable: Checked
// throws for them, while the smaller samples are merely left out of the table.
CXSlideWeightTest::CXSlideWeightTest(const char* testName, int nA, int nB, int kA, int kB,
                                     Walk walk, int power, Scaling scaling, ScaleRule scale,
                                     std::optional<TiedStatistic> tiedKind, ESide side)
    : IXUTSTest(nA, nB, kA, kB, side), testName(testName), walk(walk), power(power),
      scaling(scaling), scaleRule(scale), tiedKind(tiedKind), tiedPower(power < 1 ? 1 : power) {
    sortData = 1;
    const CXLatticeSizes full = CXLatticeSizes::Checked(nA, nB, power, testName);
    scales[0] = {nA, nB, scaleRule(full, power)};
    // With nA = 5, nB = 4 and kA = kB = 1 the table holds 5 x 4, then 4 x 3, 4 x 4 and 5 x 3.
    const std::pair<int, int> others[] = {{nA - kA, nB - kB}, {nA - 1, nB}, {nA, nB - 1}};
    for (std::size_t k = 0; k < 3; ++k)
        if (const auto sizes = CXLatticeSizes::Fitting(others[k].first, others[k].second, power))
            scales[k + 1] = {sizes->mA, sizes->mB, scaleRule(*sizes, power)};
}

double CXSlideWeightTest::ScaleOf(int mA, int mB) const {
    for (const SizeScale& s : scales)
        if (s.mA == mA && s.mB == mB) return s.scale;
    // Sizes outside the table have their constant computed on each call, or throw if the exact
    // sums cannot take them.
    return scaleRule(CXLatticeSizes::Checked(mA, mB, power, testName), power);
}

double CXSlideWeightTest::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    CXSlideWeights& w = ThreadWeights();
    DeriveWeights(a, w);
    return Statistic(values, w);
}

void CXSlideWeightTest::StoreNullSample(const CXAssignment& a, CXNullBatch& batch) const {
    CXSlideWeights& w = ThreadWeights();
    DeriveWeights(a, w);
    w.Store(batch);
}

void CXSlideWeightTest::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group,
                                      double* value, double* bound, double*) const {
    // The lanes of a group share their group sizes, so one constant serves them all.
    const double scale = ScaleOf(group.mA, group.mB);
    if (walk == Walk::MaxAbs) {
        int maxima[kLanes];
        CXSlideWeights::MaxAbsRunningSums(gene, group, maxima);
        for (int l = 0; l < kLanes; ++l)
            value[l] = Scaled(maxima[l], scale);
    } else if (walk == Walk::RankSum) {
        std::int64_t sums[kLanes];
        CXSlideWeights::RankSums(gene, group, sums);
        // The rank sum is signed, so it is oriented before scaling, in the same order as Statistic
        // does it; the other two sums are never negative and skip this.
        for (int l = 0; l < kLanes; ++l)
            value[l] = Scaled(Oriented(sums[l], Side()), scale);
    } else {
        std::int64_t sums[kLanes];
        CXSlideWeights::SumsOfPowers(gene, group, power, sums);
        for (int l = 0; l < kLanes; ++l)
            value[l] = Scaled(sums[l], scale);
    }
    // The sums are exact integers and go through the same Scaled as the serial path, so the values
    // carry no estimation error.
    std::fill(bound, bound + kLanes, 0.0);
}

double CXSlideWeightTest::TiedPValue(const CXSVector& gene, const CXAssignment& a) const {
    if (!tiedKind) return IXUTSTest::TiedPValue(gene, a);
    CXSlideWeights& w = ThreadWeights();
    DeriveWeights(a, w);
    // The tail is counted on the unscaled integer sum, so no rounding from the scale enters the
    // comparison; the runs of ties come from the slides in use alone.
    return TiedTailProbability(*tiedKind, tiedPower,
                               CXSlideWeights::RunSizesInUse(gene, a.SlidesInUse()), a.SizeA(),
                               a.SizeB(), LatticeSum(gene, w));
}
