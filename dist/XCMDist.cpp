// CXCMDist: the lattice-path construction of the exact Cramer-von Mises distribution and its
// upper tail probabilities.
#include "XCMDist.h"

#include "XException.h"
#include "XKSDist.h"

#include <algorithm>
#include <climits>
#include <utility>

CXCMDist::CXCMDist(int m, int n) : m(m), n(n) {
    gcd = GCD(m, n);
    mstep = m / gcd;
    nstep = n / gcd;
    // Checked in 64 bits before it is stored: for large coprime sizes the int product itself
    // would overflow.
    const std::int64_t wideLcm = std::int64_t{mstep} * n;
    if (wideLcm > INT_MAX || !LatticeSumFits(std::int64_t{m} + n + 1, static_cast<int>(wideLcm), 2))
        throw CXException("CXCMDist::Group sizes too large for 64-bit lattice sums!");
    lcm = static_cast<int>(wideLcm);
    BuildTable();
    BuildUpperSums();
}

int CXCMDist::GCD(int a, int b) const {
    return LatticeGCD(a, b);
}

void CXCMDist::BuildTable() {
    // cell[a]: the table of the paths that have passed a elements of the first group. Only the
    // states of the previous step are kept, so memory stays at min(m, n) + 1 live tables.
    std::vector<CXAreaTbl2> cell(m + 1);
    CXAreaTbl2 merged;
    const int s = mstep + nstep;
    for (int i = 1; i <= m + n; ++i) {
        // Positions ascend as a descends, so cell[a - 1] still holds step i - 1 when read.
        for (int k = LowerBound(i); k <= UpperBound(i); k += s) {
            const int a = (i * mstep - k) / s;
            const bool fromAbove = k + nstep <= UpperBound(i - 1); // a first-group element
            const bool fromBelow = k - mstep >= LowerBound(i - 1); // a second-group element
            if (fromAbove && fromBelow) {
                MergeTables(cell[a - 1], cell[a], merged);
                std::swap(cell[a], merged);
            } else if (fromAbove) {
                cell[a] = cell[a - 1];
            }
            cell[a] += std::int64_t{k} * k;
            // Halving at every step keeps the weights at or below 1 for any group sizes; the
            // factor 2^-(m + n) cancels in the tail ratio.
            cell[a] /= 2.0;
        }
        if (i > n) cell[i - n - 1] = CXAreaTbl2(); // no longer reachable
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
