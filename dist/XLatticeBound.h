// Bounds on the area tables of the exact lattice distributions before any of them is built: for
// every state of the walk, the range of the lattice sums its paths reach, a step that all their
// differences are multiples of, and at most how many distinct sums that leaves. The
// Cramer-von Mises and the Lp distributions size their tables from it against one budget, so that
// a design too large is refused at once instead of after gigabytes of tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace latticebound {

// The table memory one construction (or one p-value built on the spot) may take.
constexpr std::size_t kTableBudgetBytes = std::size_t{4} << 30;

// |x|^p, and |x| itself for p < 2: the weight of a lattice position in both walks, and the term
// of the Lp statistic; callers keep it within 64 bits.
inline std::int64_t Power(std::int64_t x, int p) {
    const std::int64_t base = x < 0 ? -x : x;
    std::int64_t power = base;
    for (int k = 2; k <= p; ++k)
        power *= base;
    return power;
}

// The sums of one state, bounded without listing them.
struct SumBound {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    // Every sum is lo plus a multiple of step; 0 while all paths give one sum.
    std::int64_t step = 0;
    // Distinct sums, at most: never more than the paths, nor than the multiples of step in range.
    double count = 1.0;

    // Adds the sums of other: the same state reached by its other last step, before either is
    // shifted by the position of the state itself.
    void Merge(const SumBound& other);
    void Shift(std::int64_t w) {
        lo += w;
        hi += w;
    }
};

// Hands visit(a, b, bound) the bound of every state (a, b) of the walk of m + n steps, row by row
// (b = 0 .. n, a = 0 .. m within a row), for the sums of |a nstep - b mstep|^p over the states a
// path passes after the start, with nstep = n / gcd and mstep = m / gcd. Both walks reach a state
// from (a - 1, b) and (a, b - 1), so the bounds follow the same recursion as the tables, one row
// at a time. visit returns false to end the pass.
template <class Visit> void VisitStates(int m, int n, int p, Visit visit) {
    const std::int64_t g = std::gcd(m, n);
    const std::int64_t mstep = m / g;
    const std::int64_t nstep = n / g;
    const auto weight = [&](int a, int b) { return Power(a * nstep - b * mstep, p); };
    std::vector<SumBound> row(static_cast<std::size_t>(m) + 1);
    for (int a = 0; a <= m; ++a) {
        if (a > 0) {
            row[a] = row[a - 1];
            row[a].Shift(weight(a, 0));
        }
        if (!visit(a, 0, row[a])) return;
    }
    for (int b = 1; b <= n; ++b) {
        row[0].Shift(weight(0, b));
        if (!visit(0, b, row[0])) return;
        for (int a = 1; a <= m; ++a) {
            // row[a] still holds (a, b - 1); row[a - 1] has become (a - 1, b).
            row[a].Merge(row[a - 1]);
            row[a].Shift(weight(a, b));
            if (!visit(a, b, row[a])) return;
        }
    }
}

// A byte count as the refusals give it: "4 GiB", "640 MiB", "1.44 GiB", "4.00 GiB", "25.1 GiB".
std::string FormatBytes(double bytes);

// The refusal of exact tables that would outgrow the budget: "<what> for m and n arrays need(s)
// about X, more than the B budget; <advice>", or without the figure when needBytes is not
// positive (a bound left unfinished, or one too loose to quote).
std::string BudgetRefusal(const std::string& what, bool plural, int m, int n, double needBytes,
                          std::size_t budgetBytes, const char* advice);

} // namespace latticebound
