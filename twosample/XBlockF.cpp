// CXBlockF: the blocks' sum of squares read by slide, the same for every null sample, and the
// treatments' from the sums of the groups' positions. The serial and batched statistics share
// every step, in the same order.
#include "XBlockF.h"

template <class Value> CXBlockF::Spread CXBlockF::SpreadOf(Value value) const {
    const int n = Slides();
    const int k = Groups();
    const int blocks = Sizes()[0];
    double sum = 0;
    for (int s = 0; s < n; ++s)
        sum += value(s);
    Spread spread;
    spread.mean = sum / n;
    for (int s = 0; s < n; ++s)
        spread.total += (value(s) - spread.mean) * (value(s) - spread.mean);
    for (int j = 0; j < blocks; ++j) {
        double block = 0;
        for (int g = 0; g < k; ++g)
            block += value(g * blocks + j) - spread.mean;
        spread.blocks += block * block / k;
    }
    return spread;
}

template <class Value, class At>
double CXBlockF::Statistic(const Spread& s, Value value, At at) const {
    const int k = Groups();
    const int blocks = Sizes()[0];
    const double treatments = SquaredGroupSums([&](int p) { return value(at(p)) - s.mean; });
    const double residual = s.total - treatments - s.blocks;
    return (treatments / (k - 1)) / (residual / ((k - 1) * (blocks - 1)));
}

double CXBlockF::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    const auto value = [&values](int s) { return values.GetAt(s + 1); };
    const int* const slides = a.Drawn();
    return Statistic(SpreadOf(value), value, [slides](int p) { return slides[p] - 1; });
}

double CXBlockF::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                double*) const {
    const double* const v = gene.values;
    const auto value = [v](int s) { return v[s]; };
    const int* const p = group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
    return Statistic(SpreadOf(value), value, [p](int i) { return p[i]; });
}

void CXBlockF::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                             double* bound, double*) const {
    const double* const v = gene.values;
    const auto at = [v](int s) { return v[s]; };
    const Spread spread = SpreadOf(at);
    for (int l = 0; l < group.lanes; ++l) {
        const int* const p = group.position + static_cast<std::size_t>(l) * (group.mA + group.mB);
        value[l] = Statistic(spread, at, [p](int i) { return p[i]; });
        bound[l] = 0;
    }
}
