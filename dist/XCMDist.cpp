// CXCMDist: the lattice-path construction of the exact Cramer-von Mises distribution, the bound
// on its table memory, and its upper tail probabilities.
#include "XCMDist.h"

#include "XException.h"
#include "XKSDist.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {
// Up to this many lattice states (about 4000 + 4000) the bound is finished, in well under a
// second, so that a refusal can name the memory; beyond, it ends as soon as it passes the budget.
constexpr double kFinishedBoundStates = double{1 << 24};
} // namespace

CXCMDist::CXCMDist(int m, int n, std::size_t tableBudgetBytes) : m(m), n(n) {
    gcd = GCD(m, n);
    mstep = m / gcd;
    nstep = n / gcd;
    // Checked in 64 bits before it is stored: for large coprime sizes the int product itself
    // would overflow.
    const std::int64_t wideLcm = std::int64_t{mstep} * n;
    if (wideLcm > INT_MAX || !LatticeSumFits(std::int64_t{m} + n + 1, static_cast<int>(wideLcm), 2))
        throw CXException("CXCMDist::Group sizes too large for 64-bit lattice sums!");
    lcm = static_cast<int>(wideLcm);
    RefuseBeyondBudget(tableBudgetBytes);
    BuildTable();
    BuildUpperSums();
}

int CXCMDist::GCD(int a, int b) const {
    return LatticeGCD(a, b);
}

double CXCMDist::TableBytesBound(int m, int n, double stopAbove) {
    // While step i runs, the cell of each state of diagonal i holds that state or its
    // predecessor of step i - 1, whose bound is no larger; the cell of (i - n - 1, n) is freed
    // only when the step ends, every other cell holds one node, and a merge or a copy makes its
    // new table while the old one still lives.
    const int steps = m + n;
    std::vector<double> diagonal(static_cast<std::size_t>(steps) + 1, 0.0);
    std::vector<double> largest(diagonal.size(), 0.0);
    std::vector<double> lastRow(static_cast<std::size_t>(m) + 1, 0.0);
    const double stopNodes = stopAbove / kNodeBytes;
    double partial = 0.0;
    latticebound::VisitStates(m, n, 2, [&](int a, int b, const latticebound::SumBound& s) {
        const int i = a + b;
        diagonal[i] += s.count;
        largest[i] = std::max(largest[i], s.count);
        if (b == n) lastRow[a] = s.count;
        partial = std::max(partial, diagonal[i] + largest[i]);
        return partial <= stopNodes;
    });
    if (partial > stopNodes) return partial * kNodeBytes;
    double peak = 0.0;
    for (int i = 1; i <= steps; ++i) {
        const double freed = i > n ? lastRow[i - n - 1] : 0.0;
        peak = std::max(peak, diagonal[i] + freed + largest[i]);
    }
    return (peak + m + 1) * kNodeBytes;
}

void CXCMDist::RefuseBeyondBudget(std::size_t budgetBytes) const {
    const double budget = static_cast<double>(budgetBytes);
    const bool finish = (m + 1.0) * (n + 1.0) <= kFinishedBoundStates;
    const double need = TableBytesBound(m, n, finish ? HUGE_VAL : budget);
    if (need <= budget) return;
    const std::string message = latticebound::BudgetRefusal(
        "CXCMDist::An exact Cramer-von Mises table", false, m, n, finish ? need : 0.0, budgetBytes,
        "the L2 test (Test method: B) gives its large-sample p-value.");
    throw CXException(message.c_str());
}

void CXCMDist::BuildTable() {
    // cell[a]: the table of the paths that have passed a elements of the first group. Only the
    // states of the previous step are kept, so memory stays at min(m, n) + 1 live tables.
    std::vector<CXAreaTbl2> cell(m + 1);
    // The nodes of all cells; a merge or a copy of another size makes its table before the old
    // one goes, which the peak counts.
    double live = m + 1.0;
    peakNodes = live;
    const auto replaced = [&](double before, double after, bool fresh) {
        if (fresh) peakNodes = std::max(peakNodes, live + after);
        live += after - before;
    };
    const int s = mstep + nstep;
    for (int i = 1; i <= m + n; ++i) {
        // Positions ascend as a descends, so cell[a - 1] still holds step i - 1 when read.
        for (int k = LowerBound(i); k <= UpperBound(i); k += s) {
            const int a = (i * mstep - k) / s;
            const bool fromAbove = k + nstep <= UpperBound(i - 1); // a first-group element
            const bool fromBelow = k - mstep >= LowerBound(i - 1); // a second-group element
            const int before = cell[a].GetAreas();
            if (fromAbove && fromBelow) {
                MergeTables(cell[a - 1], cell[a], cell[a]);
                replaced(before, cell[a].GetAreas(), true);
            } else if (fromAbove) {
                const bool fresh = cell[a - 1].GetAreas() != before;
                cell[a] = cell[a - 1];
                replaced(before, cell[a].GetAreas(), fresh);
            }
            cell[a] += std::int64_t{k} * k;
            // Halving at every step keeps the weights at or below 1 for any group sizes; the
            // factor 2^-(m + n) cancels in the tail ratio.
            cell[a] /= 2.0;
        }
        if (i > n) { // no longer reachable
            replaced(cell[i - n - 1].GetAreas(), 1.0, true);
            cell[i - n - 1] = CXAreaTbl2();
        }
    }
    table = std::move(cell[m]);
}

void CXCMDist::BuildUpperSums() {
    const int count = table.GetAreas();
    upper.assign(count, 0.0);
    double sum = 0.0;
    for (int i = count; i >= 1; --i) {
        sum += table[i].GetFrequency();
        upper[i - 1] = sum;
    }
    // The same sum as the tail of the smallest statistic, which therefore has probability 1.
    total = sum;
}

double CXCMDist::GetTailProb(double t) const {
    const int s = mstep + nstep;
    const double c = t * m * n * s * s;
    const int count = table.GetAreas();
    const std::int64_t f = NearestLatticeValue(c, 0, table[count].GetArea() + 1);
    const CXAreaTbl2::CXNodeArea* first = &table[1];
    const CXAreaTbl2::CXNodeArea* at =
        std::lower_bound(first, first + count, f,
                         [](const CXAreaTbl2::CXNodeArea& x, std::int64_t v) { return x < v; });
    if (at == first + count) return 0.0;
    return upper[at - first] / total;
}
