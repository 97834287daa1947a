// CXFTest: the between-group sum of squares from the group sums alone, so that the only part that
// a null sample changes is a short sum of k terms. The serial and batched statistics share every
// step, in the same order.
#include "XFTest.h"

template <class Value> CXFTest::Spread CXFTest::SpreadOf(Value value) const {
    const int n = Slides();
    double sum = 0;
    for (int s = 0; s < n; ++s)
        sum += value(s);
    Spread spread;
    spread.mean = sum / n;
    for (int s = 0; s < n; ++s)
        spread.total += (value(s) - spread.mean) * (value(s) - spread.mean);
    return spread;
}

template <class Value, class At>
double CXFTest::Statistic(const Spread& s, Value value, At at) const {
    const int n = Slides();
    const int k = Groups();
    const double between = SquaredGroupSums([&](int p) { return value(at(p)) - s.mean; });
    return (between / (k - 1)) / ((s.total - between) / (n - k));
}

double CXFTest::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    const auto value = [&values](int s) { return values.GetAt(s + 1); };
    const int* const slides = a.Drawn();
    return Statistic(SpreadOf(value), value, [slides](int p) { return slides[p] - 1; });
}

double CXFTest::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                               double*) const {
    const double* const v = gene.values;
    const auto value = [v](int s) { return v[s]; };
    const int* const p = group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
    return Statistic(SpreadOf(value), value, [p](int i) { return p[i]; });
}

void CXFTest::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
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
