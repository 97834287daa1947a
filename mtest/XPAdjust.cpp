// Holm, Benjamini-Hochberg and Benjamini-Yekutieli: one ascending order of the defined p-values,
// then a running maximum (step-down) or minimum (step-up) along it, in R's order of operations.
#include "XPAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {
using Order = std::vector<std::size_t>;

// Positions of the defined p-values, ascending; equal values keep their input order, as R's
// stable order does. Their adjusted values come out equal whatever the order among them.
Order AscendingDefined(const std::vector<double>& p) {
    Order order;
    order.reserve(p.size());
    for (std::size_t k = 0; k < p.size(); ++k)
        if (!std::isnan(p[k])) order.push_back(k);
    std::sort(order.begin(), order.end(), [&p](std::size_t a, std::size_t b) {
        return p[a] < p[b] || (p[a] == p[b] && a < b);
    });
    return order;
}

// R's pmin(1, x).
double CapAtOne(double x) {
    return x < 1.0 ? x : 1.0;
}

// R's sum(1 / (1:m)): each term a double, accumulated in long double, rounded once. A double
// accumulator drifts from it by a couple of dozen ulps at m = 450,000.
double Harmonic(std::size_t m) {
    long double sum = 0.0L;
    for (std::size_t k = 1; k <= m; ++k)
        sum += 1.0 / static_cast<double>(k);
    return static_cast<double>(sum);
}

// Step-up over ranks i = m..1: (c / i) * p_(i), the running minimum, capped at 1. R divides c by
// the rank before multiplying by p; p * c / i rounds differently.
std::vector<double> StepUp(const std::vector<double>& p, double (*numerator)(std::size_t m)) {
    std::vector<double> adjusted = p;
    const Order order = AscendingDefined(p);
    const std::size_t m = order.size();
    if (m < 2) return adjusted;
    const double c = numerator(m);
    double running = std::numeric_limits<double>::infinity();
    for (std::size_t i = m; i > 0; --i) {
        const std::size_t k = order[i - 1];
        const double scaled = c / static_cast<double>(i) * p[k];
        running = running < scaled ? running : scaled;
        adjusted[k] = CapAtOne(running);
    }
    return adjusted;
}

double BHNumerator(std::size_t m) {
    return static_cast<double>(m);
}
double BYNumerator(std::size_t m) {
    return Harmonic(m) * static_cast<double>(m);
}
} // namespace

std::vector<double> HolmAdjust(const std::vector<double>& p) {
    std::vector<double> adjusted = p;
    const Order order = AscendingDefined(p);
    const std::size_t m = order.size();
    if (m < 2) return adjusted;
    double running = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t k = order[i];
        const double scaled = static_cast<double>(m - i) * p[k];
        running = running > scaled ? running : scaled;
        adjusted[k] = CapAtOne(running);
    }
    return adjusted;
}

std::vector<double> BHAdjust(const std::vector<double>& p) {
    return StepUp(p, BHNumerator);
}

std::vector<double> BYAdjust(const std::vector<double>& p) {
    return StepUp(p, BYNumerator);
}
