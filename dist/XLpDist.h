// CXLpDist: exact permutation null distribution of the two-sample Lp statistic for an integer
// power p, counted by meeting in the middle of the lattice path: area tables of the first half
// are paired with those of the reversed second half.
#pragma once

#include "XAreaTbl.h"
#include "XVector.h"

#include <cstdint>
#include <vector>

class CXLpDist {
  public:
    // Group sizes a, b >= 1 (m is the smaller), power p >= 1; prebuild nonzero builds the half-path
    // tables here, zero rebuilds them in every GetTailProb. Throws when the lattice sums of these
    // sizes and power would not fit in 64 bits.
    CXLpDist(int a, int b, int p, int prebuild);
    virtual ~CXLpDist() = default;

    // P(T_p >= t) under the null hypothesis, T_p = (m n / (m + n)^2) sum |F_m - G_n|^p. The
    // first ten distinct results are remembered, hence not const.
    double GetTailProb(double t);
    // out becomes the distribution of the lattice sum S over all paths, as path counts.
    void GetFreqTable(CXAreaTbl& out);

    // |a|^p (|a| itself when p < 2).
    std::int64_t nPPowerOf(std::int64_t a) const;
    // Weight of the ordered pairs of nodes x, y of t whose areas sum to s or more.
    double ConvoluteUpper(const CXAreaTbl& t, std::int64_t s) const;
    // The same over pairs x of t1 and y of t2.
    double ConvoluteUpper(const CXAreaTbl& t1, const CXAreaTbl& t2, std::int64_t s) const;
    // Sum of the frequencies of nodes i .. j (0 when i > j).
    double SumFreq(const CXAreaTbl& t, int i, int j) const;
    // Smallest node index in first .. last whose area is >= s, or last + 1 if there is none.
    int SmallestIndexNotLessThan(const CXAreaTbl& t, int first, int last, std::int64_t s) const;
    int SmallestIndexNotLessThan(const CXAreaTbl& t, std::int64_t s) const;
    // Builds the half-path tables kept for every later p-value.
    void ConstructTables();

    int GCD(int a, int b) const;
    int LCM(int a, int b) const { return b * (a / GCD(a, b)); }

  private:
    // One term of the pair count: the tables of the first half and of the reversed second half,
    // the amount the threshold rises by (the middle position counted in both halves), and
    // whether the term stands for a pair and its mirror.
    struct PairTerm {
        int first;
        int second;
        std::int64_t offset;
        bool mirrored;
    };

    int TableCount() const { return m == n ? m / 2 + 1 : m + 1; }
    // Row after which table a no longer changes.
    int FinalRow(int a) const { return half - a; }
    std::vector<PairTerm> PairTerms() const;
    double TermValue(const std::vector<CXAreaTbl>& t, const PairTerm& term, std::int64_t f) const;
    double SumTerms(const std::vector<PairTerm>& terms, const std::vector<double>& values) const;
    double PairCount(std::int64_t f) const;
    double PairCountPerCall(std::int64_t f) const;
    template <class RowDone> void RunHalfRows(std::vector<CXAreaTbl>& t, RowDone rowDone) const;
    void FirstRow(std::vector<CXAreaTbl>& t) const;
    void AdvanceRow(std::vector<CXAreaTbl>& t, int b, int aMax) const;
    double SweepUpper(const CXAreaTbl& outer, int from, const CXAreaTbl& inner, int floor,
                      std::int64_t s) const;
    void Remember(std::int64_t key, double value);

    int m;
    int n;
    int p;
    int lcm;
    int gcd;
    int mstep;
    int nstep;
    static constexpr int kCacheSize = 10;
    CXVector<double> cachedValues;
    CXVector<std::int64_t> cachedKeys; // -1 marks a free slot
    std::vector<CXAreaTbl> tables;     // empty unless prebuilt
    int prebuild;
    double total;
    double scale;
    int half;                // (m + n) / 2, the length of the first half
    std::int64_t largestSum; // (m + n) lcm^p, above every attainable S
};
