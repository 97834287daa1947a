// CXKSDist: the exact two-sided Kolmogorov-Smirnov tail probability, and the lattice helpers of
// the exact rank-statistic distributions.
#include "XKSDist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

int LatticeGCD(int a, int b) {
    a = std::abs(a);
    b = std::abs(b);
    while (b != 0) {
        const int rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

std::int64_t NearestLatticeValue(double c, std::int64_t lo, std::int64_t hi) {
    // Clamping first keeps the conversion defined for any statistic, NaN included.
    if (!(c > static_cast<double>(lo))) return lo;
    if (!(c < static_cast<double>(hi))) return hi;
    const double f = std::floor(c);
    const double nearest = std::fabs(c - f) > std::fabs(c - f - 1.0) ? f + 1.0 : f;
    return std::clamp(static_cast<std::int64_t>(nearest), lo, hi);
}

bool LatticeSumFits(std::int64_t count, int lcm, int p) {
    const std::int64_t base = std::abs(static_cast<std::int64_t>(lcm));
    std::int64_t bound = count;
    for (int k = 1; k <= std::max(p, 1); ++k) {
        if (__builtin_mul_overflow(bound, base, &bound)) return false;
    }
    return true;
}

CXKSDist::CXKSDist(int m, int n) : m(m), n(n) {
    gcd = GCD(m, n);
    lcm = LCM(m, n);
    mstep = m / gcd;
    nstep = n / gcd;
}

double CXKSDist::GetTailProb(double d) const {
    const std::int64_t band = NearestLatticeValue(d * lcm, 0, std::int64_t{lcm} + 1);
    if (band <= 0) return 1.0;  // every order has D >= 0
    if (band > lcm) return 0.0; // no path gets beyond |k| = lcm
    const int f = static_cast<int>(band);

    // The tail is summed from the probability of the paths that leave the band |k| < f rather
    // than taken as 1 minus the share that stays inside: that difference would cancel to noise
    // for small p-values, and the paths are weighted by the chance of each step, so no count or
    // binomial coefficient can lose digits or overflow.
    std::vector<double> mass(2 * f - 1);
    double* inside = mass.data() + (f - 1);
    inside[0] = 1.0;
    double tail = 0.0;
    const int s = mstep + nstep;
    for (int i = 1; i <= m + n; ++i) {
        const int lbp = LowerBound(i - 1);
        const int ubp = UpperBound(i - 1);
        const double left = m + n - i + 1; // elements not yet passed before step i
        // j counts the first-group elements passed at position k; the predecessor k + mstep has
        // passed as many, k - nstep one fewer. Reads and writes of one step lie in different
        // residue classes modulo s, so the array is updated in place.
        for (int k = LowerBound(i), j = std::max(0, i - n); k <= UpperBound(i); k += s, ++j) {
            double reach = 0.0;
            const int p = k + mstep;
            if (p < f && p > -f && p <= ubp) reach += inside[p] * ((n - (i - 1 - j)) / left);
            const int q = k - nstep;
            if (q > -f && q < f && q >= lbp) reach += inside[q] * ((m - (j - 1)) / left);
            if (k > -f && k < f) {
                inside[k] = reach;
            } else {
                tail += reach;
            }
        }
    }
    return std::min(tail, 1.0);
}
