// CXJobResults: the p-values of the results table and the job record over random null
// samples, and the number form the two share.
#include "XJobResults.h"

#include <algorithm>
#include <charconv>
#include <cmath>

double ResampledPValue(long long count, long long nullSamples) {
    return (static_cast<double>(count) + 1.0) / (static_cast<double>(nullSamples) + 1.0);
}

double BonferroniPValue(int genes, double p) {
    return std::min(1.0, genes * p);
}

void CountObservedAsNullSample(CXJobResults& r, const std::vector<int>& marginal, bool stepDown) {
    double largest = 0;
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
        CXGeneResult& row = r.rows[k];
        // Undefined genes are ranked last: passing over them leaves the step-down maximum as it is.
        if (std::isnan(row.rawP)) continue;
        row.rawP = ResampledPValue(marginal[k], r.nullSamples);
        if (!stepDown) {
            row.adjP = BonferroniPValue(r.genes, row.rawP);
            continue;
        }
        largest = std::max(largest, ResampledPValue(row.count, r.nullSamples));
        row.adjP = largest;
    }
}

std::string PlainNumber(double value) {
    if (std::isnan(value)) return "NA";
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}
