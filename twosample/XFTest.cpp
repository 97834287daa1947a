// CXFTest: the between-group sum of squares from the group sums alone, so that the only part that
// a null sample changes is a short sum of k terms. The serial and batched statistics share every
// step, in the same order.
#include "XFTest.h"

template <class Value> double CXFTest::Centre(Value value, double* x) const {
    const int n = Slides();
    const double mean = ChainedSum(n, value) / n;
    for (int s = 0; s < n; ++s)
        x[s] = value(s) - mean;
    return ChainedSum(n, [x](int s) { return x[s] * x[s]; });
}

double CXFTest::FromBetween(double between, double total) const {
    return (between / (Groups() - 1)) / ((total - between) / (Slides() - Groups()));
}

double CXFTest::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    SlideValues x(Slides());
    const double total = Centre([&values](int s) { return values.GetAt(s + 1); }, x.Data());
    return FromBetween(SquaredGroupSums(a.Drawn(), 1, x.Data()), total);
}

double CXFTest::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                               double* scratch) const {
    const double* const v = gene.values;
    const double total = Centre([v](int s) { return v[s]; }, scratch);
    const int* const p = group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
    return FromBetween(SquaredGroupSums(p, 0, scratch), total);
}

void CXFTest::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                            double* bound, double* scratch) const {
    const double* const v = gene.values;
    const double total = Centre([v](int s) { return v[s]; }, scratch);
    double between[kLanes];
    LaneSquaredGroupSums(group, scratch, between);
    for (int l = 0; l < kLanes; ++l) {
        value[l] = FromBetween(between[l], total);
        bound[l] = 0;
    }
}
