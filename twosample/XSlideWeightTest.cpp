// CXSlideWeightTest: the resampling steps of the rank tests, carried into their slide weights.
#include "XSlideWeightTest.h"

#include <algorithm>

CXSlideWeightTest::CXSlideWeightTest(const char* testName, int nA, int nB, int kA, int kB,
                                     Walk walk, int power, Scaling scaling,
                                     std::optional<TiedStatistic> tiedKind)
    : IXUTSTest(nA, nB, kA, kB), weights(testName, nA + nB, power), walk(walk), power(power),
      scaling(scaling), tiedKind(tiedKind), tiedPower(power < 1 ? 1 : power) {
    sortData = 1;
}

void CXSlideWeightTest::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group,
                                      double* value, double* bound, double*) const {
    if (walk == Walk::MaxAbs) {
        int maxima[kLanes];
        CXSlideWeights::MaxAbsRunningSums(gene, group, maxima);
        for (int l = 0; l < kLanes; ++l)
            value[l] = Scaled(maxima[l]);
    } else {
        std::int64_t sums[kLanes];
        CXSlideWeights::SumsOfPowers(gene, group, power, sums);
        for (int l = 0; l < kLanes; ++l)
            value[l] = Scaled(sums[l]);
    }
    std::fill(bound, bound + kLanes, 0.0);
}

double CXSlideWeightTest::TiedPValue(const CXSVector& gene) const {
    if (!tiedKind) return IXUTSTest::TiedPValue(gene);
    return TiedTailProbability(*tiedKind, tiedPower, weights.RunSizesInUse(gene), sampler.SizeA(),
                               sampler.SizeB(), LatticeSum(gene));
}

void CXSlideWeightTest::SetNoCrossValidation() {
    IXUTSTest::SetNoCrossValidation();
    weights.Assign(sampler.Pool(), sampler.SizeA(), sampler.SizeB());
    Refresh();
}

void CXSlideWeightTest::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
    Refresh();
}

// Only the weights change: the group sizes of the new draw are those already refreshed.
void CXSlideWeightTest::CreateNewCrossValidation() {
    sampler.DrawLeaveOutPool(Generator());
    weights.Assign(sampler.Pool(), sampler.SizeA(), sampler.SizeB());
}

void CXSlideWeightTest::DeleteSlide(int slide) {
    sampler.DeleteFromPool(slide);
    weights.Assign(sampler.Pool(), sampler.SizeA(), sampler.SizeB());
    Refresh();
}

void CXSlideWeightTest::DrawSampleWithReplacement() {
    weights.DrawWithReplacement(sampler.Pool(), Generator());
}

void CXSlideWeightTest::ApplyPool() {
    weights.SetFromPool(sampler.Pool());
}
