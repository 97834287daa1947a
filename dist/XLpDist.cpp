// CXLpDist: half-path area tables of the exact Lp distribution and their pairing into upper tail
// counts, the dense whole-path walk behind the prebuilt tail lookup, the memory budget of both
// (checked against a bound, or a census of the sums, before the half tables are built), the
// ten-entry cache of p-values and the full distribution by the plain lattice walk.
#include "XLpDist.h"

#include "XException.h"
#include "XKSDist.h"
#include "XSpecialFuncts.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

namespace {
// The census gives up: it would cost more than it can save.
struct CensusTooCostly {};

// What a census may still make: 64-bit words of sets of sums, and the step between sums.
struct CensusBudget {
    std::int64_t step;
    std::int64_t wordsLeft;
};

// The set bits of x. Inline arithmetic: for the generic x86-64 target the builtin is a library
// call, which took most of the time of a census.
int SetBits(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// The attainable sums of one table of the walk, one bit for each multiple of the step from lo.
// Walked in place of the area tables, the sets count the nodes of every table exactly, without
// the frequencies, at a small part of the cost wherever the sums fill much of their range.
class SumSet {
  public:
    explicit SumSet(CensusBudget* budget) : budget(budget), bits(1, 1) {}

    int GetAreas() const { return static_cast<int>(count); }
    SumSet& operator+=(std::int64_t a) {
        lo += a;
        return *this;
    }
    // Scales frequencies only.
    SumSet& operator*=(int) { return *this; }
    // The union with other, and whether it holds at most maxAreas sums. Unlike
    // CXAreaTbl::MergeWithin the set is changed either way: the walk stops at a refusal.
    bool MergeWithin(const SumSet& other, std::int64_t maxAreas) {
        // Both sides reach the same state, so their sums lie on one grid of the step.
        const std::int64_t step = budget->step;
        const std::int64_t from = std::min(lo, other.lo);
        const std::int64_t span = (std::max(Top(), other.Top()) - from) / step + 1;
        const std::int64_t words = span / 64 + 1;
        const std::int64_t held = static_cast<std::int64_t>(bits.size());
        // Words made, words moved and words read: a sparse range is given up before it is made.
        Spend(words - held + (other.lo < lo ? words : 0) +
              static_cast<std::int64_t>(other.bits.size()));
        if (other.lo < lo) MoveUp((lo - other.lo) / step);
        bits.resize(static_cast<std::size_t>(words), 0);
        OrCounted(other.bits, (other.lo - lo) / step);
        cells = span;
        if (count > INT_MAX) throw CensusTooCostly();
        return count <= maxAreas;
    }

  private:
    void Spend(std::int64_t words) {
        if (words > budget->wordsLeft) throw CensusTooCostly();
        budget->wordsLeft -= words;
    }
    std::int64_t Top() const { return lo + (cells - 1) * budget->step; }
    // The sums stay, lo goes down by shift steps: every bit moves up by shift.
    void MoveUp(std::int64_t shift) {
        const std::size_t q = static_cast<std::size_t>(shift / 64);
        const int r = static_cast<int>(shift % 64);
        const std::size_t size = static_cast<std::size_t>((cells + shift) / 64 + 1);
        const std::size_t old = bits.size();
        bits.resize(size, 0);
        for (std::size_t j = size; j-- > q;) {
            const std::size_t i = j - q;
            std::uint64_t word = i < old ? bits[i] << r : 0;
            if (r != 0 && i >= 1 && i - 1 < old) word |= bits[i - 1] >> (64 - r);
            bits[j] = word;
        }
        std::fill(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(q), 0);
        lo -= shift * budget->step;
        cells += shift;
    }
    // bits |= src moved up by shift bits, counting the sums that are new.
    void OrCounted(const std::vector<std::uint64_t>& src, std::int64_t shift) {
        const std::size_t q = static_cast<std::size_t>(shift / 64);
        const int r = static_cast<int>(shift % 64);
        for (std::size_t i = 0; i <= src.size() && q + i < bits.size(); ++i) {
            std::uint64_t part = i < src.size() ? src[i] << r : 0;
            if (r != 0 && i >= 1) part |= src[i - 1] >> (64 - r);
            const std::uint64_t added = part & ~bits[q + i];
            if (added == 0) continue;
            bits[q + i] |= added;
            count += SetBits(added);
        }
    }

    CensusBudget* budget;
    std::vector<std::uint64_t> bits;
    std::int64_t lo = 0;
    std::int64_t cells = 1;
    std::int64_t count = 1;
};
} // namespace

CXLpDist::CXLpDist(int a, int b, int p, int prebuild, std::size_t tableBudgetBytes)
    : m(std::min(a, b)), n(std::max(a, b)), p(p), cachedValues(kCacheSize), cachedKeys(kCacheSize),
      budgetBytes(tableBudgetBytes) {
    gcd = GCD(m, n);
    lcm = LCM(m, n);
    mstep = m / gcd;
    nstep = n / gcd;
    half = (m + n) / 2;
    // The thresholds reach S plus one power of a middle position; S stays below (m + n) lcm^p.
    if (!LatticeSumFits(std::int64_t{m} + n + 2, lcm, p))
        throw CXException("CXLpDist::Group sizes and power too large for 64-bit lattice sums!");
    largestSum = (m + n) * nPPowerOf(lcm);
    if (prebuild) {
        const LookupPlan plan = PlanLookup();
        pairingBytesBound = plan.pairingBytes;
        if (LookupPays(plan)) {
            BuildTailLookup(plan);
        } else {
            RefuseBeyondBudget(plan);
            ConstructTables();
        }
    }
    total = Bico(m + n, m);
    scale = static_cast<double>(m * n) / (m + n) / (m + n) / nPPowerOf(lcm);
    for (int i = 1; i <= kCacheSize; ++i)
        cachedKeys[i] = -1;
}

int CXLpDist::GCD(int a, int b) const {
    return LatticeGCD(a, b);
}

std::int64_t CXLpDist::nPPowerOf(std::int64_t a) const {
    return latticebound::Power(a, p);
}

double CXLpDist::GetTailProb(double t) {
    // S lies in [0, largestSum), so the clamp changes no result; it also keeps every key off the
    // free-slot mark -1, which a negative statistic would otherwise hit.
    const std::int64_t f = NearestLatticeValue(t / scale, 0, largestSum + 1);
    for (int i = 1; i <= kCacheSize; ++i) {
        if (cachedKeys[i] == f) return cachedValues[i];
    }
    double weight;
    if (HasTailLookup()) {
        weight = TailWeight(f);
    } else {
        weight = tables.empty() ? PairCountPerCall(f) : PairCount(f);
    }
    const double result = weight / total;
    Remember(f, result);
    return result;
}

void CXLpDist::Remember(std::int64_t key, double value) {
    // Filled slots are never overwritten: once ten statistics are held, later ones are not kept.
    for (int i = 1; i <= kCacheSize; ++i) {
        if (cachedKeys[i] != -1) continue;
        cachedKeys[i] = key;
        cachedValues[i] = value;
        return;
    }
}

void CXLpDist::ConstructTables() {
    Walk w = StartWalk(TableCount(), CXAreaTbl());
    RunHalfRows(w, [](int) {});
    tables = std::move(w.t);
    peakTableBytes = static_cast<double>(w.peakNodes) * sizeof(CXAreaTbl::CXNodeArea);
}

std::string CXLpDist::BudgetRefusal(double needBytes) const {
    const std::string what = "CXLpDist::Exact L" + std::to_string(std::max(p, 1)) + " tables";
    return latticebound::BudgetRefusal(
        what, true, m, n, needBytes, budgetBytes,
        "the L2 test (Test method: B) gives a large-sample Cramer-von Mises p-value.");
}

void CXLpDist::RefuseBeyondBudget(const LookupPlan& plan) const {
    const double budget = static_cast<double>(budgetBytes);
    if (plan.pairingBytes <= budget) return;
    // For p <= 2 the sums fill their range and the bound is within a few percent of the tables
    // built, so it decides, and names the memory.
    if (p <= 2) throw CXException(BudgetRefusal(plan.pairingBytes).c_str());
    // For p >= 3 the census decides where it can; where it gives up, only a bound far beyond the
    // budget refuses, and below that the walk's own check decides.
    if (HalfTablesCounted(plan.step)) return;
    if (plan.pairingBytes > kLooseBoundSlack * budget)
        throw CXException(BudgetRefusal(0.0).c_str());
}

bool CXLpDist::HalfTablesCounted(std::int64_t step) const {
    // The walk of ConstructTables on the sets of sums: its own checks against the budget refuse
    // exactly where the tables would. False when the census gives up before the end.
    CensusBudget spend{step, kCensusWords};
    try {
        WalkOf<SumSet> w = StartWalk(TableCount(), SumSet(&spend));
        RunHalfRows(w, [](int) {});
    } catch (const CensusTooCostly&) {
        return false;
    }
    return true;
}

template <class Table>
CXLpDist::WalkOf<Table> CXLpDist::StartWalk(int count, const Table& start) const {
    const std::int64_t maxNodes =
        static_cast<std::int64_t>(budgetBytes / sizeof(CXAreaTbl::CXNodeArea));
    if (count > maxNodes) throw CXException(BudgetRefusal(0.0).c_str());
    return WalkOf<Table>{std::vector<Table>(count, start), count, maxNodes, count};
}

template <class Table> void CXLpDist::MergeWithinBudget(WalkOf<Table>& w, int a) const {
    // The old table lives until the merged one exists, so both count against the budget.
    Table& x = w.t[a];
    const int before = x.GetAreas();
    if (!x.MergeWithin(w.t[a - 1], w.maxNodes - w.liveNodes))
        throw CXException(BudgetRefusal(0.0).c_str());
    w.peakNodes = std::max(w.peakNodes, w.liveNodes + x.GetAreas());
    w.liveNodes += x.GetAreas() - before;
}

template <class Table> void CXLpDist::CopyWithinBudget(WalkOf<Table>& w, int to, int from) const {
    const int added = w.t[from].GetAreas() - w.t[to].GetAreas();
    if (added > w.maxNodes - w.liveNodes) throw CXException(BudgetRefusal(0.0).c_str());
    // A copy of another size is made before the old nodes go.
    if (added != 0) w.peakNodes = std::max(w.peakNodes, w.liveNodes + w.t[from].GetAreas());
    w.t[to] = w.t[from];
    w.liveNodes += added;
}

void CXLpDist::Release(Walk& w, int a) const {
    w.liveNodes -= w.t[a].GetAreas();
    w.t[a].ReSetAreas(0);
}

template <class Table> void CXLpDist::FirstRow(WalkOf<Table>& w) const {
    std::int64_t sum = 0;
    for (int a = 1; a < static_cast<int>(w.t.size()); ++a) {
        sum += nPPowerOf(std::int64_t{a} * nstep);
        w.t[a] += sum;
    }
}

template <class Table> void CXLpDist::AdvanceRow(WalkOf<Table>& w, int b, int aMax) const {
    // Before the row t[a] holds state (a, b - 1); t[a - 1] has already become (a - 1, b).
    w.t[0] += nPPowerOf(std::int64_t{b} * mstep);
    for (int a = 1; a <= aMax; ++a) {
        MergeWithinBudget(w, a);
        w.t[a] += nPPowerOf(Position(a, b));
    }
}

template <class Table, class RowDone>
void CXLpDist::RunHalfRows(WalkOf<Table>& w, RowDone rowDone) const {
    if (m < n) FirstRow(w);
    rowDone(0);
    for (int b = 1; b <= half; ++b) {
        if (m < n) {
            AdvanceRow(w, b, std::min(m, half - b));
        } else if (b <= m / 2) {
            // Equal sizes keep only a <= m / 2, since (a, m - a) mirrors (m - a, a). The diagonal
            // state (b, b) is reached from (b, b - 1) and from its mirror (b - 1, b) alike, and
            // position 0 adds nothing.
            AdvanceRow(w, b, b - 1);
            CopyWithinBudget(w, b, b - 1);
            w.t[b] *= 2;
        } else {
            AdvanceRow(w, b, m - b);
        }
        rowDone(b);
    }
}

std::vector<CXLpDist::PairTerm> CXLpDist::PairTerms() const {
    // The first half ends in (a, half - a); the reversed second half has passed m - a smaller-group
    // elements, or m - 1 - a when m + n is odd and the step after the middle is from the smaller
    // group. A pair and its mirror count alike, so each is listed once and marked mirrored.
    std::vector<PairTerm> terms;
    if ((m + n) % 2 == 0) {
        // Both halves hold the middle position, so its power is added to the threshold.
        if (m == n) {
            // T[m - a] is the mirror of T[a], so the pair is one table with itself.
            for (int a = 0; a <= (m + 1) / 2 - 1; ++a)
                terms.push_back({a, a, nPPowerOf(2 * a - m), true});
        } else {
            for (int a = m / 2 + 1; a <= m; ++a) {
                const std::int64_t middle =
                    std::int64_t{a} * nstep - std::int64_t{half - a} * mstep;
                terms.push_back({a, m - a, nPPowerOf(middle), true});
            }
        }
        if (m % 2 == 0) terms.push_back({m / 2, m / 2, 0, false});
    } else if (m % 2 == 1) {
        terms.push_back({m, 0, 0, true});
        for (int a = (m + 1) / 2; a <= m - 1; ++a) {
            terms.push_back({a, m - 1 - a, 0, true});
            terms.push_back({a, m - a, 0, true});
        }
        terms.push_back({(m - 1) / 2, (m - 1) / 2, 0, false});
    } else {
        for (int a = m / 2; a <= m - 1; ++a) {
            terms.push_back({a + 1, m - 1 - a, 0, true});
            terms.push_back({a, m - 1 - a, 0, true});
        }
        terms.push_back({m / 2, m / 2, 0, false});
    }
    return terms;
}

double CXLpDist::TermValue(const std::vector<CXAreaTbl>& t, const PairTerm& term,
                           std::int64_t f) const {
    const std::int64_t s = f + term.offset;
    if (term.first == term.second) return ConvoluteUpper(t[term.first], s);
    return ConvoluteUpper(t[term.first], t[term.second], s);
}

double CXLpDist::SumTerms(const std::vector<PairTerm>& terms,
                          const std::vector<double>& values) const {
    // One order of summation for both modes, so that they agree to the last bit.
    double sum = 0.0;
    for (std::size_t i = 0; i < terms.size(); ++i)
        sum += terms[i].mirrored ? 2.0 * values[i] : values[i];
    return sum;
}

double CXLpDist::PairCount(std::int64_t f) const {
    const std::vector<PairTerm> terms = PairTerms();
    std::vector<double> values(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i)
        values[i] = TermValue(tables, terms[i], f);
    return SumTerms(terms, values);
}

double CXLpDist::PairCountPerCall(std::int64_t f) const {
    // Each term is evaluated as soon as both its tables are final, and each table is emptied
    // right after its last term, so the tables never all exist at full size at once.
    const std::vector<PairTerm> terms = PairTerms();
    std::vector<double> values(terms.size());
    std::vector<bool> done(terms.size(), false);
    std::vector<int> uses(TableCount(), 0);
    for (const PairTerm& term : terms) {
        ++uses[term.first];
        if (term.second != term.first) ++uses[term.second];
    }
    Walk w = StartWalk(TableCount(), CXAreaTbl());
    const auto release = [&](int a) {
        if (--uses[a] == 0) Release(w, a);
    };
    RunHalfRows(w, [&](int row) {
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const PairTerm& term = terms[i];
            if (done[i] || FinalRow(std::min(term.first, term.second)) > row) continue;
            values[i] = TermValue(w.t, term, f);
            done[i] = true;
            release(term.first);
            if (term.second != term.first) release(term.second);
        }
    });
    return SumTerms(terms, values);
}

double CXLpDist::ConvoluteUpper(const CXAreaTbl& t, std::int64_t s) const {
    // Nodes below lo cannot reach s even with the largest partner.
    const int lo = SmallestIndexNotLessThan(t, s - t[t.GetAreas()].GetArea());
    return SweepUpper(t, lo, t, lo, s);
}

double CXLpDist::ConvoluteUpper(const CXAreaTbl& t1, const CXAreaTbl& t2, std::int64_t s) const {
    const int i1 = SmallestIndexNotLessThan(t1, s - t2[t2.GetAreas()].GetArea());
    const int i2 = SmallestIndexNotLessThan(t2, s - t1[t1.GetAreas()].GetArea());
    if (i2 < i1) return SweepUpper(t1, i1, t2, i2, s);
    return SweepUpper(t2, i2, t1, i1, s);
}

double CXLpDist::SweepUpper(const CXAreaTbl& outer, int from, const CXAreaTbl& inner, int floor,
                            std::int64_t s) const {
    // As the outer area grows, the partners it needs start lower in inner: the boundary c only
    // moves down, and w is the weight of the partners from c up.
    const int outerCount = outer.GetAreas();
    const int innerCount = inner.GetAreas();
    if (from > outerCount || floor > innerCount) return 0.0;
    double sum = 0.0;
    double w = 0.0;
    int c = innerCount + 1;
    for (int i = from; i <= outerCount; ++i) {
        // The smallest index in floor .. c - 1 with an area >= s - area(i) (c if none), found by
        // stepping down from c: the nodes passed are summed anyway, so this costs no more than
        // the sum, where a bisection would add a logarithm per outer node.
        const std::int64_t needed = s - outer[i].GetArea();
        int e = c;
        while (e > floor && inner[e - 1] >= needed)
            --e;
        w += SumFreq(inner, e, c - 1);
        sum += outer[i].GetFrequency() * w;
        // From here on every outer node pairs with all useful partners.
        if (e == floor) return sum + w * SumFreq(outer, i + 1, outerCount);
        c = e;
    }
    return sum;
}

double CXLpDist::SumFreq(const CXAreaTbl& t, int i, int j) const {
    double sum = 0.0;
    for (int k = i; k <= j; ++k)
        sum += t[k].GetFrequency();
    return sum;
}

int CXLpDist::SmallestIndexNotLessThan(const CXAreaTbl& t, int first, int last,
                                       std::int64_t s) const {
    if (t[first] >= s) return first;
    while (last - first > 1) {
        const int mid = first + (last - first) / 2;
        if (t[mid] >= s) {
            last = mid;
        } else {
            first = mid;
        }
    }
    return t[last] >= s ? last : last + 1;
}

int CXLpDist::SmallestIndexNotLessThan(const CXAreaTbl& t, std::int64_t s) const {
    return SmallestIndexNotLessThan(t, 1, t.GetAreas(), s);
}

void CXLpDist::GetFreqTable(CXAreaTbl& out) {
    Walk w = StartWalk(m + 1, CXAreaTbl());
    FirstRow(w);
    for (int b = 1; b <= n; ++b)
        AdvanceRow(w, b, m);
    out = std::move(w.t[m]);
}

std::int64_t CXLpDist::AreaStep() const {
    // Two paths to the same state differ by corner flips, and a flip at state (a, b) only
    // replaces the position of (a + 1, b) by that of (a, b + 1). So all sums of one state are
    // congruent modulo the gcd of these changes, and a dense table needs a cell per step only
    // (144 for 25 + 47 with p = 2).
    std::int64_t step = 0;
    for (int a = 0; a < m; ++a) {
        for (int b = 0; b < n; ++b)
            step = std::gcd(step, nPPowerOf(Position(a + 1, b)) - nPPowerOf(Position(a, b + 1)));
    }
    return step == 0 ? 1 : step;
}

CXLpDist::LookupPlan CXLpDist::PlanLookup() const {
    LookupPlan plan{AreaStep(), std::vector<std::int64_t>(m + 1, 1), 0.0, 0.0, 0.0, 0.0};
    // One pass over the rows of the lattice: every state's sum range gives the cells of its
    // dense table, and the bound on its sums that of its half-path table, whose final states
    // are those with a + b = half.
    std::vector<double> halfCells(m + 1, 0.0);
    double pairingSum = 0.0;
    double pairingLargest = 0.0;
    latticebound::VisitStates(m, n, p, [&](int a, int b, const latticebound::SumBound& s) {
        const std::int64_t cells = (s.hi - s.lo) / plan.step + 1;
        // The dense walk of BuildTailLookup: with equal sizes only the states a >= b, the others
        // being their mirrors.
        if (b >= 1 && a >= (m == n ? b : 1)) {
            plan.capacity[a] = std::max(plan.capacity[a], cells);
            plan.cells += static_cast<double>(cells);
        }
        if (a + b == half) {
            halfCells[a] = static_cast<double>(cells);
            if (a < TableCount()) {
                pairingSum += s.count;
                pairingLargest = std::max(pairingLargest, s.count);
            }
        }
        return true;
    });
    for (const std::int64_t c : plan.capacity)
        plan.bytes += static_cast<double>(c) * sizeof(double);
    // A half table holds at most one node per path and one per attainable sum; one p-value
    // sweeps each table of each pair term at most once.
    const auto halfNodes = [&](int a) { return std::min(Bico(half, a), halfCells[a]); };
    for (const PairTerm& term : PairTerms())
        plan.pairingNodes += halfNodes(term.first) + halfNodes(term.second);
    // Every table at its final size, and the last one made while its predecessor still lives.
    plan.pairingBytes = (pairingSum + pairingLargest) * sizeof(CXAreaTbl::CXNodeArea);
    return plan;
}

bool CXLpDist::LookupPays(const LookupPlan& plan) const {
    return plan.bytes <= static_cast<double>(budgetBytes) &&
           plan.cells <= kLookupPaysAfter * plan.pairingNodes;
}

void CXLpDist::BuildTailLookup(const LookupPlan& plan) {
    // The plain walk over all states, with each table a dense array of path counts on the
    // attainable sums: merging two tables is then one pass of additions without comparisons,
    // and shifting one is a change of its lowest sum.
    tailStep = plan.step;
    peakTableBytes = plan.bytes;
    std::vector<DenseCounts> t(m + 1);
    std::int64_t sum = 0;
    for (int a = 0; a <= m; ++a) {
        if (a > 0) sum += nPPowerOf(std::int64_t{a} * nstep);
        t[a].cells.assign(static_cast<std::size_t>(plan.capacity[a]), 0.0);
        t[a].cells[0] = 1.0;
        t[a].count = 1;
        t[a].lo = sum;
    }
    for (int b = 1; b <= n; ++b) {
        int from = 1;
        if (m == n) {
            // (b, b) is reached from (b, b - 1) and from its mirror (b - 1, b) alike, and
            // position 0 adds nothing; (b - 1, b - 1) is not needed any more.
            std::vector<double>().swap(t[b - 1].cells);
            for (std::size_t j = 0; j < t[b].count; ++j)
                t[b].cells[j] *= 2.0;
            from = b + 1;
        } else {
            t[0].lo += nPPowerOf(std::int64_t{b} * mstep);
        }
        for (int a = from; a <= m; ++a) {
            MergeDense(t[a], t[a - 1]);
            t[a].lo += nPPowerOf(Position(a, b));
        }
    }
    DenseCounts& whole = t[m];
    // From the largest sum down, with the rounding error of the running sum carried along
    // (Neumaier), so that even a tail over a million cells keeps the accuracy of the counts.
    double running = 0.0, lost = 0.0;
    for (std::size_t j = whole.count; j-- > 0;) {
        const double x = whole.cells[j];
        const double next = running + x;
        lost += running >= x ? (running - next) + x : (x - next) + running;
        running = next;
        whole.cells[j] = running + lost;
    }
    tailBase = whole.lo;
    whole.cells.resize(whole.count);
    whole.cells.shrink_to_fit();
    upperTail = std::move(whole.cells);
}

void CXLpDist::MergeDense(DenseCounts& x, const DenseCounts& y) const {
    // x is state (a, b - 1) and y state (a - 1, b) before the shift of (a, b); the union of their
    // sums is that state's range, which the plan sized x's buffer for.
    const std::int64_t lo = std::min(x.lo, y.lo);
    const std::size_t dx = static_cast<std::size_t>((x.lo - lo) / tailStep);
    const std::size_t dy = static_cast<std::size_t>((y.lo - lo) / tailStep);
    const std::size_t count = std::max(dx + x.count, dy + y.count);
    double* c = x.cells.data();
    if (dx > 0) {
        std::copy_backward(c, c + x.count, c + dx + x.count);
        std::fill(c, c + dx, 0.0);
    }
    std::fill(c + dx + x.count, c + count, 0.0);
    const double* add = y.cells.data();
    for (std::size_t j = 0; j < y.count; ++j)
        c[dy + j] += add[j];
    x.lo = lo;
    x.count = count;
}

double CXLpDist::TailWeight(std::int64_t f) const {
    if (f <= tailBase) return upperTail.front();
    const std::size_t j = static_cast<std::size_t>((f - tailBase + tailStep - 1) / tailStep);
    return j < upperTail.size() ? upperTail[j] : 0.0;
}
