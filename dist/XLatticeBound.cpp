// Bounds on the lattice sums of one state, merged along the walk, and the wording of a refusal.
#include "XLatticeBound.h"

#include <cmath>
#include <cstdio>

namespace latticebound {

void SumBound::Merge(const SumBound& other) {
    // All sums of both sides reach the same state, so they agree modulo the step of each side
    // and modulo the difference of the two smallest. Along a row the step rarely changes, and
    // the tests spare most of the divisions of a gcd.
    const std::int64_t apart = other.lo - lo;
    if (other.step != step) step = std::gcd(step, other.step);
    if (step == 0 || apart % step != 0) step = std::gcd(step, apart);
    lo = std::min(lo, other.lo);
    hi = std::max(hi, other.hi);
    const double cells = step == 0 ? 1.0 : static_cast<double>((hi - lo) / step) + 1.0;
    count = std::min(count + other.count, cells);
}

std::string FormatBytes(double bytes) {
    static const char* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    const int last = static_cast<int>(sizeof units / sizeof units[0]) - 1;
    int unit = 0;
    double value = bytes;
    while (unit < last && value >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    // Whole numbers (a budget) as they are; any other figure with three digits, trailing zeros
    // kept, so that one just above a budget does not read as the budget itself.
    const bool whole = unit == 0 || value == std::floor(value);
    const int decimals = whole || value >= 100.0 ? 0 : value >= 10.0 ? 1 : 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, units[unit]);
    return text;
}

std::string BudgetRefusal(const std::string& what, bool plural, int m, int n, double needBytes,
                          std::size_t budgetBytes, const char* advice) {
    const std::string budget = FormatBytes(static_cast<double>(budgetBytes));
    std::string text = what + " for " + std::to_string(m) + " and " + std::to_string(n) +
                       " arrays " + (plural ? "need " : "needs ");
    if (needBytes > 0.0) text += "about " + FormatBytes(needBytes) + ", ";
    return text + "more than the " + budget + " budget; " + advice;
}

} // namespace latticebound
