// CXKSDist: exact permutation null distribution of the two-sided two-sample Kolmogorov-Smirnov
// statistic, by dynamic programming over the lattice path of the merged sample; also the lattice
// helpers that the Cramer-von Mises and Lp distributions share with it.
#pragma once

#include <cstdint>

// Greatest common divisor of |a| and |b|; LatticeGCD(a, 0) is |a|.
int LatticeGCD(int a, int b);
// c rounded to the nearest whole number (a half rounds down) and clamped into [lo, hi]; NaN
// gives lo. Statistics computed as ratios of lattice sums map back onto their exact value.
std::int64_t NearestLatticeValue(double c, std::int64_t lo, std::int64_t hi);
// Whether count * |lcm|^p, and so every lattice sum of at most count positions, fits in 64 bits.
bool LatticeSumFits(std::int64_t count, int lcm, int p);

class CXKSDist {
  public:
    // Group sizes m >= 1 and n >= 1.
    CXKSDist(int m, int n);
    virtual ~CXKSDist() = default;

    // P(D >= d) under the null hypothesis, D = max |F_m - G_n| over the merged sample.
    double GetTailProb(double d) const;

    int GCD(int a, int b) const { return LatticeGCD(a, b); }
    int LCM(int a, int b) const { return b * (a / GCD(a, b)); }
    // Largest and smallest lattice position reachable after i steps.
    int UpperBound(int i) const { return i > m ? lcm - (i - m) * mstep : i * nstep; }
    int LowerBound(int i) const { return i > n ? (i - n) * nstep - lcm : -(i * mstep); }

  private:
    int m;
    int n;
    int lcm;
    int gcd;
    // A second-group element lowers the scaled difference by mstep, a first-group one raises it
    // by nstep.
    int mstep;
    int nstep;
};
