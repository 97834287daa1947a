// CXBlockF: the blocks' sum of squares read by slide, the same for every null sample, and the
// treatments' from the group sums. The serial and batched statistics share every step, in the
// same order.
#include "XBlockF.h"

template <class Value> CXBlockF::Spread CXBlockF::Centre(Value value, double* x) const {
    const int n = Slides();
    const int k = Groups();
    const int blocks = Sizes()[0];
    const double mean = ChainedSum(n, value) / n;
    for (int s = 0; s < n; ++s)
        x[s] = value(s) - mean;
    Spread spread;
    spread.total = ChainedSum(n, [x](int s) { return x[s] * x[s]; });
    for (int j = 0; j < blocks; ++j) {
        double block = 0;
        for (int g = 0; g < k; ++g)
            block += x[g * blocks + j];
        spread.blocks += block * block / k;
    }
    return spread;
}

double CXBlockF::FromTreatments(double treatments, const Spread& s) const {
    const int k = Groups();
    const int blocks = Sizes()[0];
    const double residual = s.total - treatments - s.blocks;
    return (treatments / (k - 1)) / (residual / ((k - 1) * (blocks - 1)));
}

double CXBlockF::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    SlideValues x(Slides());
    const Spread spread = Centre([&values](int s) { return values.GetAt(s + 1); }, x.Data());
    return FromTreatments(SquaredGroupSums(a.Drawn(), 1, x.Data()), spread);
}

double CXBlockF::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                double* scratch) const {
    const double* const v = gene.values;
    const Spread spread = Centre([v](int s) { return v[s]; }, scratch);
    const int* const p = group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
    return FromTreatments(SquaredGroupSums(p, 0, scratch), spread);
}

void CXBlockF::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                             double* bound, double* scratch) const {
    const double* const v = gene.values;
    const Spread spread = Centre([v](int s) { return v[s]; }, scratch);
    double treatments[kLanes];
    LaneSquaredGroupSums(group, scratch, treatments);
    for (int l = 0; l < kLanes; ++l) {
        value[l] = FromTreatments(treatments[l], spread);
        bound[l] = 0;
    }
}
