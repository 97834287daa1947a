// CXLpDist: half-path area tables of the exact Lp distribution, their pairing into upper tail
// counts, the ten-entry cache of p-values and the full distribution by the plain lattice walk.
#include "XLpDist.h"

#include "XException.h"
#include "XKSDist.h"
#include "XSpecialFuncts.h"

#include <algorithm>
#include <utility>

CXLpDist::CXLpDist(int a, int b, int p, int prebuild)
    : m(std::min(a, b)), n(std::max(a, b)), p(p), cachedValues(kCacheSize), cachedKeys(kCacheSize),
      prebuild(prebuild) {
    gcd = GCD(m, n);
    lcm = LCM(m, n);
    mstep = m / gcd;
    nstep = n / gcd;
    half = (m + n) / 2;
    // The thresholds reach S plus one power of a middle position; S stays below (m + n) lcm^p.
    if (!LatticeSumFits(std::int64_t{m} + n + 2, lcm, p))
        throw CXException("CXLpDist::Group sizes and power too large for 64-bit lattice sums!");
    largestSum = (m + n) * nPPowerOf(lcm);
    if (prebuild) ConstructTables();
    total = Bico(m + n, m);
    scale = static_cast<double>(m * n) / (m + n) / (m + n) / nPPowerOf(lcm);
    for (int i = 1; i <= kCacheSize; ++i)
        cachedKeys[i] = -1;
}

int CXLpDist::GCD(int a, int b) const {
    return LatticeGCD(a, b);
}

std::int64_t CXLpDist::nPPowerOf(std::int64_t a) const {
    const std::int64_t base = a < 0 ? -a : a;
    std::int64_t power = base;
    for (int k = 2; k <= p; ++k)
        power *= base;
    return power;
}

double CXLpDist::GetTailProb(double t) {
    // S lies in [0, largestSum), so the clamp changes no result; it also keeps every key off the
    // free-slot mark -1, which a negative statistic would otherwise hit.
    const std::int64_t f = NearestLatticeValue(t / scale, 0, largestSum + 1);
    for (int i = 1; i <= kCacheSize; ++i) {
        if (cachedKeys[i] == f) return cachedValues[i];
    }
    const double result = (tables.empty() ? PairCountPerCall(f) : PairCount(f)) / total;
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
    RunHalfRows(tables, [](int) {});
}

void CXLpDist::FirstRow(std::vector<CXAreaTbl>& t) const {
    std::int64_t sum = 0;
    for (int a = 1; a < static_cast<int>(t.size()); ++a) {
        sum += nPPowerOf(std::int64_t{a} * nstep);
        t[a] += sum;
    }
}

void CXLpDist::AdvanceRow(std::vector<CXAreaTbl>& t, int b, int aMax) const {
    // Before the row t[a] holds state (a, b - 1); t[a - 1] has already become (a - 1, b).
    t[0] += nPPowerOf(std::int64_t{b} * mstep);
    for (int a = 1; a <= aMax; ++a) {
        t[a] += t[a - 1];
        t[a] += nPPowerOf(std::int64_t{a} * nstep - std::int64_t{b} * mstep);
    }
}

template <class RowDone>
void CXLpDist::RunHalfRows(std::vector<CXAreaTbl>& t, RowDone rowDone) const {
    t.assign(TableCount(), CXAreaTbl());
    if (m < n) FirstRow(t);
    rowDone(0);
    for (int b = 1; b <= half; ++b) {
        if (m < n) {
            AdvanceRow(t, b, std::min(m, half - b));
        } else if (b <= m / 2) {
            // Equal sizes keep only a <= m / 2, since (a, m - a) mirrors (m - a, a). The diagonal
            // state (b, b) is reached from (b, b - 1) and from its mirror (b - 1, b) alike, and
            // position 0 adds nothing.
            AdvanceRow(t, b, b - 1);
            t[b] = t[b - 1];
            t[b] *= 2;
        } else {
            AdvanceRow(t, b, m - b);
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
    std::vector<CXAreaTbl> t;
    const auto release = [&](int a) {
        if (--uses[a] == 0) t[a].ReSetAreas(0);
    };
    RunHalfRows(t, [&](int row) {
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const PairTerm& term = terms[i];
            if (done[i] || FinalRow(std::min(term.first, term.second)) > row) continue;
            values[i] = TermValue(t, term, f);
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
    std::vector<CXAreaTbl> t(m + 1);
    FirstRow(t);
    for (int b = 1; b <= n; ++b)
        AdvanceRow(t, b, m);
    out = std::move(t[m]);
}
