// CXCMDist: exact permutation null distribution of the two-sample Cramer-von Mises statistic,
// built once per pair of group sizes as the area table of the sums of squared lattice positions.
#pragma once

#include "XAreaTbl2.h"

#include <vector>

class CXCMDist {
  public:
    // Group sizes m >= 1 and n >= 1; throws when the lattice sums would not fit in 64 bits.
    CXCMDist(int m, int n);
    virtual ~CXCMDist() = default;

    // P(T >= t) under the null hypothesis, T = (m n / (m + n)^2) sum (F_m - G_n)^2.
    double GetTailProb(double t) const;

    int GCD(int a, int b) const;
    int LCM(int a, int b) const { return b * (a / GCD(a, b)); }
    // Highest and lowest lattice position after i steps (a second-group element raises the
    // position by mstep, a first-group element lowers it by nstep).
    int UpperBound(int i) const { return i > n ? lcm - (i - n) * nstep : i * mstep; }
    int LowerBound(int i) const { return i > m ? (i - m) * mstep - lcm : -(i * nstep); }

  private:
    void BuildTable();
    void BuildUpperSums();

    int m;
    int n;
    int lcm;
    int gcd;
    int mstep;
    int nstep;
    // Areas S = sum of k^2 in ascending order; weights are path counts / 2^(m + n).
    CXAreaTbl2 table;
    double total = 0.0;
    // upper[i - 1]: the weight of nodes i .. count, summed from the largest area down, so that a
    // p-value is one search instead of a walk over the tail.
    std::vector<double> upper;
};
