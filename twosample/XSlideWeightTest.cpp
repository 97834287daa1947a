// CXSlideWeightTest: the resampling steps of the rank tests, carried into their slide weights.
#include "XSlideWeightTest.h"

CXSlideWeightTest::CXSlideWeightTest(const char* testName, int nA, int nB, int kA, int kB,
                                     int power, std::optional<TiedStatistic> tiedKind)
    : IXUTSTest(nA, nB, kA, kB), weights(testName, nA + nB, power), tiedKind(tiedKind),
      tiedPower(power < 1 ? 1 : power) {
    sortData = 1;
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
