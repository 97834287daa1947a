// CXCMDist: exact permutation null distribution of the two-sample Cramer-von Mises statistic,
// built once per pair of group sizes as the area table of the sums of squared lattice positions.
#pragma once

#include "XAreaTbl2.h"
#include "XLatticeBound.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CXCMDist {
  public:
    static constexpr std::size_t kTableBudgetBytes = latticebound::kTableBudgetBytes;

    // Group sizes m >= 1 and n >= 1; throws when the lattice sums would not fit in 64 bits, or,
    // before building anything, when the tables could outgrow tableBudgetBytes.
    CXCMDist(int m, int n, std::size_t tableBudgetBytes = kTableBudgetBytes);
    virtual ~CXCMDist() = default;

    // P(T >= t) under the null hypothesis, T = (m n / (m + n)^2) sum (F_m - G_n)^2.
    double GetTailProb(double t) const;

    // The most table memory the construction for m and n can hold at once, in bytes, from bounds
    // on the attainable sums of every lattice state (tight within a few percent for the sizes
    // that approach a budget). Once the bound passes stopAbove it may be left unfinished: the
    // value returned then only tells that it lies above stopAbove.
    static double TableBytesBound(int m, int n, double stopAbove);
    // The most table memory this construction held at once, in bytes.
    double PeakTableBytes() const { return peakNodes * kNodeBytes; }

    int GCD(int a, int b) const;
    int LCM(int a, int b) const { return b * (a / GCD(a, b)); }
    // Highest and lowest lattice position after i steps (a second-group element raises the
    // position by mstep, a first-group element lowers it by nstep).
    int UpperBound(int i) const { return i > n ? lcm - (i - n) * nstep : i * mstep; }
    int LowerBound(int i) const { return i > m ? (i - m) * mstep - lcm : -(i * nstep); }

  private:
    static constexpr double kNodeBytes = sizeof(CXAreaTbl2::CXNodeArea);

    void RefuseBeyondBudget(std::size_t budgetBytes) const;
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
    double peakNodes = 0.0;
};
