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
    return TiedTailProbability(*tiedKind, tiedPower, weights.RunSizesInUse(gene), mA, mB,
                               LatticeSum(gene));
}

void CXSlideWeightTest::SetNoCrossValidation() {
    IXUTSTest::SetNoCrossValidation();
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXSlideWeightTest::SetCrossValidation() {
    IXUTSTest::SetCrossValidation();
    Refresh();
}

// Only the weights change: the group sizes of the new draw are those already refreshed.
void CXSlideWeightTest::CreateNewCrossValidation() {
    DrawLeaveOutPool();
    weights.Assign(*this, slidePool, mA, mB);
}

void CXSlideWeightTest::DeleteSlide(int slide) {
    DeleteFromPool(slide);
    weights.Assign(*this, slidePool, mA, mB);
    Refresh();
}

void CXSlideWeightTest::DrawSampleWithReplacement() {
    weights.DrawWithReplacement(slidePool, DrawPosition);
}

void CXSlideWeightTest::ApplyPool() {
    weights.SetFromPool(slidePool);
}
