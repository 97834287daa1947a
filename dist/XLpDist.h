// CXLpDist: exact permutation null distribution of the two-sample Lp statistic for an integer
// power p, counted by meeting in the middle of the lattice path (area tables of the first half
// paired with those of the reversed second half) or, prebuilt where that pays, as upper tail
// sums of the whole distribution.
#pragma once

#include "XAreaTbl.h"
#include "XLatticeBound.h"
#include "XVector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CXLpDist {
  public:
    // The memory the tables of one construction, or of one p-value without prebuilt tables, may
    // take. Beyond it the work is refused with a CXException rather than left to exhaust the
    // machine (the half-path tables of 25 + 47 with p = 3 would need tens of GiB).
    static constexpr std::size_t kTableBudgetBytes = latticebound::kTableBudgetBytes;
    // For p >= 3 the attainable sums leave gaps in their range that the bound on the half-path
    // tables cannot see: it has run up to 18 times the tables built (12 + 51 with p = 3). When
    // their exact census would cost too much, a bound beyond this many budgets refuses a
    // prebuilt distribution at once; below it, the walk's own check against the budget decides.
    static constexpr double kLooseBoundSlack = 32.0;
    // The census may make and read this many 64-bit words of sets of sums in all (at most 1 GiB,
    // about a third of a second): enough for the designs whose sums fill much of their range.
    static constexpr std::int64_t kCensusWords = std::int64_t{1} << 27;
    // A prebuilt distribution sums its whole upper tail once when that costs no more than about
    // this many p-values by pairing; smaller designs keep the half-path tables.
    static constexpr double kLookupPaysAfter = 1000.0;

    // Group sizes a, b >= 1 (m is the smaller), power p >= 1; prebuild nonzero builds the tables
    // here, zero rebuilds the half-path tables in every GetTailProb. Throws when the lattice sums
    // of these sizes and power would not fit in 64 bits, or the tables in tableBudgetBytes: for
    // prebuilt tables before any is built whenever the bound on them, or a census of their sums,
    // settles it.
    CXLpDist(int a, int b, int p, int prebuild, std::size_t tableBudgetBytes = kTableBudgetBytes);
    virtual ~CXLpDist() = default;

    // P(T_p >= t) under the null hypothesis, T_p = (m n / (m + n)^2) sum |F_m - G_n|^p. The
    // first ten distinct results are remembered, hence not const.
    double GetTailProb(double t);
    // out becomes the distribution of the lattice sum S over all paths, as path counts.
    void GetFreqTable(CXAreaTbl& out);
    // Whether the prebuilt distribution answers each p-value from its upper tail sums rather
    // than by pairing half-path tables.
    bool HasTailLookup() const { return !upperTail.empty(); }
    // Bytes, at most, that the prebuilt half-path tables hold at once while they are built (the
    // bound a prebuilt distribution checks before pairing), or 0 if it was not computed.
    double PairingBytesBound() const { return pairingBytesBound; }
    // The most table memory the prebuilt tables held at once, in bytes.
    double PeakTableBytes() const { return peakTableBytes; }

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
    // Sparse area tables along the lattice (or, for a census of their sizes, the sets of their
    // sums) with the nodes they hold, which stay within maxNodes, and the most they held at once
    // (a new table counted while the one it replaces still lives).
    template <class Table> struct WalkOf {
        std::vector<Table> t;
        std::int64_t liveNodes;
        std::int64_t maxNodes;
        std::int64_t peakNodes;
    };
    using Walk = WalkOf<CXAreaTbl>;
    // What the upper tail sums of the whole distribution would cost: the step between
    // attainable sums, the cells each dense table needs at most, their bytes, the cells written,
    // and the nodes one p-value by pairing may sweep; and the bound on the bytes of the
    // half-path tables, for when the pairing is kept.
    struct LookupPlan {
        std::int64_t step;
        std::vector<std::int64_t> capacity;
        double bytes;
        double cells;
        double pairingNodes;
        double pairingBytes;
    };
    // Path counts of one state on the sums lo, lo + step, ... (count of them), in a buffer sized
    // once for the widest state it will hold.
    struct DenseCounts {
        std::vector<double> cells;
        std::size_t count;
        std::int64_t lo;
    };

    int TableCount() const { return m == n ? m / 2 + 1 : m + 1; }
    // Row after which table a no longer changes.
    int FinalRow(int a) const { return half - a; }
    std::int64_t Position(int a, int b) const {
        return std::int64_t{a} * nstep - std::int64_t{b} * mstep;
    }
    std::vector<PairTerm> PairTerms() const;
    double TermValue(const std::vector<CXAreaTbl>& t, const PairTerm& term, std::int64_t f) const;
    double SumTerms(const std::vector<PairTerm>& terms, const std::vector<double>& values) const;
    double PairCount(std::int64_t f) const;
    double PairCountPerCall(std::int64_t f) const;
    template <class Table> WalkOf<Table> StartWalk(int count, const Table& start) const;
    template <class Table, class RowDone> void RunHalfRows(WalkOf<Table>& w, RowDone rowDone) const;
    template <class Table> void FirstRow(WalkOf<Table>& w) const;
    template <class Table> void AdvanceRow(WalkOf<Table>& w, int b, int aMax) const;
    template <class Table> void MergeWithinBudget(WalkOf<Table>& w, int a) const;
    template <class Table> void CopyWithinBudget(WalkOf<Table>& w, int to, int from) const;
    void Release(Walk& w, int a) const;
    double SweepUpper(const CXAreaTbl& outer, int from, const CXAreaTbl& inner, int floor,
                      std::int64_t s) const;

    std::int64_t AreaStep() const;
    LookupPlan PlanLookup() const;
    void RefuseBeyondBudget(const LookupPlan& plan) const;
    bool HalfTablesCounted(std::int64_t step) const;
    std::string BudgetRefusal(double needBytes) const;
    bool LookupPays(const LookupPlan& plan) const;
    void BuildTailLookup(const LookupPlan& plan);
    void MergeDense(DenseCounts& x, const DenseCounts& y) const;
    double TailWeight(std::int64_t f) const;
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
    std::vector<CXAreaTbl> tables;     // the prebuilt half-path tables, if pairing is kept
    double total;
    double scale;
    int half;                // (m + n) / 2, the length of the first half
    std::int64_t largestSum; // (m + n) lcm^p, above every attainable S
    std::size_t budgetBytes;
    // upperTail[j]: the number of paths with S >= tailBase + j tailStep, when prebuilt as a
    // lookup; every attainable S lies on that grid.
    std::vector<double> upperTail;
    std::int64_t tailBase = 0;
    std::int64_t tailStep = 1;
    double pairingBytesBound = 0.0;
    double peakTableBytes = 0.0;
};
