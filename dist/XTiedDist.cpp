// Exact tail probabilities of the rank statistics for tied samples: the splits that stay below the
// observed value, counted run by run in rows of fixed-width multi-limb integers.
#include "XTiedDist.h"

#include "XException.h"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <sstream>

static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == sizeof(std::uint64_t),
              "counts are held in 64-bit limbs without nail bits");

namespace {

using Limb = mp_limb_t;

[[noreturn]] void Refuse(const std::string& why) {
    const std::string message = "TiedTailProbability::" + why;
    throw CXException(message.c_str());
}

// The walk over the runs. Rows are indexed by j, the slides of the smaller group X so far: the
// fewest rows, and |S| does not depend on which group is called first.
struct Design {
    int mx;
    int my;
    std::int64_t rx; // a slide of Y lowers S by rx
    std::int64_t ry; // a slide of X raises S by ry

    Design(int mA, int mB) : mx(std::min(mA, mB)), my(std::max(mA, mB)) {
        const int g = std::gcd(mA, mB);
        rx = mx / g;
        ry = my / g;
    }
    int Rows() const { return mx + 1; }
    std::int64_t Position(std::int64_t n, std::int64_t j) const { return j * (rx + ry) - n * rx; }
    // The rows a split can be in after n slides.
    int Lo(std::int64_t n) const { return n > my ? static_cast<int>(n - my) : 0; }
    int Hi(std::int64_t n) const { return n < mx ? static_cast<int>(n) : mx; }
};

void CheckArguments(TiedStatistic kind, int power, const std::vector<int>& runSizes, int mA,
                    int mB) {
    std::ostringstream why;
    if (mA < 1 || mB < 1) {
        why << "group sizes must be at least 1, not mA = " << mA << ", mB = " << mB;
        Refuse(why.str());
    }
    if (kind == TiedStatistic::SumOfPowers && power < 1) {
        why << "the power must be at least 1, not " << power;
        Refuse(why.str());
    }
    std::int64_t slides = 0;
    for (std::size_t r = 0; r < runSizes.size(); ++r) {
        if (runSizes[r] < 1) {
            why << "run " << r + 1 << " has " << runSizes[r] << " slides; every run has at least 1";
            Refuse(why.str());
        }
        slides += runSizes[r];
    }
    if (slides != std::int64_t{mA} + mB) {
        why << "the runs hold " << slides << " slides, not mA + mB = " << mA << " + " << mB;
        Refuse(why.str());
    }
}

// c |s|^p, or cap once it reaches cap (cap > 0): every such term already reaches the observed sum.
std::int64_t CappedTerm(std::int64_t c, std::int64_t s, int p, std::int64_t cap) {
    const std::int64_t a = s < 0 ? -s : s;
    if (a == 0) return 0;
    if (c >= cap) return cap;
    if (a == 1) return c;
    std::int64_t t = c;
    for (int k = 0; k < p; ++k) {
        if (t >= cap / a + (cap % a != 0)) return cap;
        t *= a;
    }
    return t;
}

// a + b, held at cap (0 <= a, b <= cap).
std::int64_t CappedSum(std::int64_t a, std::int64_t b, std::int64_t cap) {
    return a >= cap - b ? cap : a + b;
}

// Per run end r and row j: the cell offset a split's partial sum moves by and the first cell it
// may not reach. A row outside the rows of run r is never read.
struct Plan {
    std::int64_t width = 1; // cells per row
    std::vector<std::int64_t> shift;
    std::vector<std::int64_t> limit;
};

enum class Verdict { Count, NoneReach, AllReach };

// Cumulative slides at the end of each run.
std::vector<std::int64_t> RunEnds(const std::vector<int>& runSizes) {
    std::vector<std::int64_t> ends(runSizes.size());
    std::int64_t n = 0;
    for (std::size_t r = 0; r < runSizes.size(); ++r)
        ends[r] = n += runSizes[r];
    return ends;
}

Verdict PlanBand(const Design& d, const std::vector<std::int64_t>& ends, std::int64_t observed,
                 Plan& plan) {
    if (observed <= 0) return Verdict::AllReach;
    const std::size_t rows = d.Rows();
    plan.width = 1;
    plan.shift.assign(ends.size() * rows, 0);
    plan.limit.assign(ends.size() * rows, 0);
    for (std::size_t r = 0; r < ends.size(); ++r)
        for (int j = d.Lo(ends[r]); j <= d.Hi(ends[r]); ++j) {
            const std::int64_t s = d.Position(ends[r], j);
            plan.limit[r * rows + j] = (s < 0 ? -s : s) < observed ? 1 : 0;
        }
    return Verdict::Count;
}

// The least (Extreme = min) or the largest (max) sum of the terms of the runs after r from each
// row, held at cap once it reaches it; rem[R - 1] is 0 in the one final row.
template <class Extreme>
void RemainingSums(const Design& d, const std::vector<int>& runSizes,
                   const std::vector<std::int64_t>& ends, const std::vector<std::int64_t>& terms,
                   std::int64_t cap, Extreme extreme, std::int64_t unreached,
                   std::vector<std::int64_t>& rem) {
    const std::size_t rows = d.Rows();
    const std::size_t runs = ends.size();
    rem.assign(runs * rows, unreached);
    rem[(runs - 1) * rows + d.mx] = 0;
    for (std::size_t r = runs - 1; r-- > 0;) {
        const int lo = d.Lo(ends[r + 1]);
        const int hi = d.Hi(ends[r + 1]);
        for (int j = d.Lo(ends[r]); j <= d.Hi(ends[r]); ++j) {
            std::int64_t best = unreached;
            for (int k = std::max(j, lo); k <= std::min(j + runSizes[r + 1], hi); ++k) {
                const std::size_t next = (r + 1) * rows + k;
                best = extreme(best, CappedSum(terms[next], rem[next], cap));
            }
            rem[r * rows + j] = best;
        }
    }
}

// The least or largest whole statistic, from the start through run 0.
template <class Extreme>
std::int64_t WholeSum(const Design& d, const std::vector<int>& runSizes,
                      const std::vector<std::int64_t>& terms, const std::vector<std::int64_t>& rem,
                      std::int64_t cap, Extreme extreme, std::int64_t unreached) {
    std::int64_t best = unreached;
    for (int k = d.Lo(runSizes[0]); k <= d.Hi(runSizes[0]); ++k)
        best = extreme(best, CappedSum(terms[k], rem[k], cap));
    return best;
}

struct Scratch {
    std::vector<std::int64_t> terms;
    std::vector<std::int64_t> least;
    std::vector<std::int64_t> most;
    std::vector<Limb> cells;
    std::vector<std::int64_t> lo;
    std::vector<std::int64_t> hi;
    std::vector<Limb> sum;
    Plan plan;
};

// Sums of powers. Partial sums are held in units of the greatest common divisor of all terms
// below the observed value, and a split is dropped as soon as its partial sum plus the least
// the runs after it can add reaches the observed value: it can only reach it.
Verdict PlanSums(const Design& d, int power, const std::vector<int>& runSizes,
                 const std::vector<std::int64_t>& ends, std::int64_t observed, Scratch& scratch,
                 Plan& plan) {
    if (observed <= 0) return Verdict::AllReach;
    const std::size_t rows = d.Rows();
    const std::size_t runs = ends.size();
    std::vector<std::int64_t>& terms = scratch.terms;
    terms.assign(runs * rows, observed);
    std::int64_t unit = 0;
    for (std::size_t r = 0; r < runs; ++r)
        for (int j = d.Lo(ends[r]); j <= d.Hi(ends[r]); ++j) {
            const std::int64_t t = CappedTerm(runSizes[r], d.Position(ends[r], j), power, observed);
            terms[r * rows + j] = t;
            if (t < observed) unit = std::gcd(unit, t);
        }
    if (unit == 0) unit = 1;

    const auto lower = [](std::int64_t a, std::int64_t b) { return std::min(a, b); };
    const auto upper = [](std::int64_t a, std::int64_t b) { return std::max(a, b); };
    RemainingSums(d, runSizes, ends, terms, observed, lower, observed, scratch.least);
    if (WholeSum(d, runSizes, terms, scratch.least, observed, lower, observed) >= observed)
        return Verdict::AllReach;
    RemainingSums(d, runSizes, ends, terms, observed, upper, 0, scratch.most);
    if (WholeSum(d, runSizes, terms, scratch.most, observed, upper, 0) < observed)
        return Verdict::NoneReach;

    // s unit + least < observed, with least a multiple of unit, is s + least / unit < cells.
    const std::int64_t cells = observed / unit + (observed % unit != 0);
    // No kept partial sum exceeds the largest terms below the observed value added up, which can
    // be far below it when the power sends most terms beyond it.
    std::int64_t largest = 0;
    for (std::size_t r = 0; r < runs; ++r) {
        std::int64_t term = 0;
        for (int j = d.Lo(ends[r]); j <= d.Hi(ends[r]); ++j)
            if (terms[r * rows + j] < observed) term = std::max(term, terms[r * rows + j]);
        largest = CappedSum(largest, term, observed);
    }
    plan.width = std::min(cells, largest / unit + 1);
    plan.shift.assign(runs * rows, 0);
    plan.limit.assign(runs * rows, 0);
    for (std::size_t i = 0; i < runs * rows; ++i) {
        if (terms[i] >= observed || scratch.least[i] >= observed) continue;
        plan.shift[i] = terms[i] / unit;
        plan.limit[i] = cells - scratch.least[i] / unit;
    }
    return Verdict::Count;
}

// Rows of cells, a count of `limbs` limbs per cell; every cell outside a row's range [lo, hi)
// is zero. Since no count exceeds the total, which fits in `limbs` limbs, adding whole ranges
// as one long number never carries from one cell into the next.
class Rows {
  public:
    Rows(Scratch& scratch, int rows, std::int64_t width, int limbs)
        : cells(scratch.cells), lo(scratch.lo), hi(scratch.hi), width(width), limbs(limbs) {
        cells.assign(static_cast<std::size_t>(rows) * width * limbs, 0);
        lo.assign(rows, 0);
        hi.assign(rows, 0);
        cells[0] = 1; // the empty split, before any slide
        hi[0] = 1;
    }

    // Row j receives the splits of row j - 1 that add a slide of X.
    void Add(int j) {
        const int from = j - 1;
        if (lo[from] >= hi[from]) return;
        if (lo[j] >= hi[j]) {
            lo[j] = lo[from];
            hi[j] = hi[from];
            std::memcpy(Cell(j, lo[j]), Cell(from, lo[j]), Bytes(hi[j] - lo[j]));
            return;
        }
        AddCells(Cell(j, lo[from]), Cell(from, lo[from]), (hi[from] - lo[from]) * limbs);
        lo[j] = std::min(lo[j], lo[from]);
        hi[j] = std::max(hi[j], hi[from]);
    }

    void Clear(int j) { Keep(j, 0, 0); }

    // Moves every cell of row j up by shift and keeps those below limit.
    void ShiftAndLimit(int j, std::int64_t shift, std::int64_t limit) {
        const std::int64_t from = lo[j];
        const std::int64_t newLo = from + shift;
        const std::int64_t newHi = std::min(hi[j] + shift, limit);
        if (newLo >= newHi) {
            Clear(j);
            return;
        }
        if (shift != 0) std::memmove(Cell(j, newLo), Cell(j, from), Bytes(newHi - newLo));
        Keep(j, newLo, newHi);
    }

    // The sum of the counts of row j into sum (limbs limbs).
    void SumRow(int j, std::vector<Limb>& sum) const {
        sum.assign(limbs, 0);
        for (std::int64_t s = lo[j]; s < hi[j]; ++s)
            AddCells(sum.data(), Cell(j, s), limbs);
    }

  private:
    Limb* Cell(int j, std::int64_t s) { return cells.data() + (j * width + s) * limbs; }
    const Limb* Cell(int j, std::int64_t s) const { return cells.data() + (j * width + s) * limbs; }
    std::size_t Bytes(std::int64_t count) const { return count * limbs * sizeof(Limb); }

    // The new range of row j is [newLo, newHi): the cells of the old range outside it are zeroed.
    void Keep(int j, std::int64_t newLo, std::int64_t newHi) {
        if (newLo >= newHi) newLo = newHi = hi[j];
        const std::int64_t lowEnd = std::min(hi[j], newLo);
        if (lo[j] < lowEnd) std::memset(Cell(j, lo[j]), 0, Bytes(lowEnd - lo[j]));
        const std::int64_t highStart = std::max(lo[j], newHi);
        if (highStart < hi[j]) std::memset(Cell(j, highStart), 0, Bytes(hi[j] - highStart));
        lo[j] = newLo;
        hi[j] = newHi;
    }

    void AddCells(Limb* to, const Limb* from, std::int64_t count) const {
        if (limbs == 1) {
            for (std::int64_t i = 0; i < count; ++i)
                to[i] += from[i];
            return;
        }
        mpn_add_n(to, to, from, count);
    }

    std::vector<Limb>& cells;
    std::vector<std::int64_t>& lo;
    std::vector<std::int64_t>& hi;
    const std::int64_t width;
    const int limbs;
};

// Walks the runs: within a run the slides are counted one by one (C(c, k) ways to send k of c
// slides to X, as Pascal's rule), and at its end every row moves by its term and loses what the
// plan drops. Returns the count of the last row, the splits that stay below.
void CountBelow(const Design& d, const std::vector<int>& runSizes, const Plan& plan, int limbs,
                Scratch& scratch) {
    Rows rows(scratch, d.Rows(), plan.width, limbs);
    std::int64_t n = 0;
    for (std::size_t r = 0; r < runSizes.size(); ++r) {
        for (int step = 0; step < runSizes[r]; ++step, ++n) {
            for (int j = d.Hi(n + 1); j >= std::max(1, d.Lo(n + 1)); --j)
                rows.Add(j);
            if (d.Lo(n + 1) > d.Lo(n)) rows.Clear(d.Lo(n));
        }
        const std::size_t at = r * d.Rows();
        for (int j = d.Lo(n); j <= d.Hi(n); ++j)
            rows.ShiftAndLimit(j, plan.shift[at + j], plan.limit[at + j]);
    }
    rows.SumRow(d.mx, scratch.sum);
}

Scratch& ThreadScratch() {
    // Each thread keeps its buffers from gene to gene, so the counts allocate only while they grow.
    thread_local Scratch scratch;
    return scratch;
}

// Owns an mpz_t for the length of one scope.
class Integer {
  public:
    Integer() { mpz_init(value); }
    ~Integer() { mpz_clear(value); }
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;
    mpz_ptr get() { return value; }
    mpz_srcptr get() const { return value; }
    std::string Decimal() const {
        std::string text(mpz_sizeinbase(value, 10) + 2, '\0');
        mpz_get_str(text.data(), 10, value);
        text.resize(std::strlen(text.c_str()));
        return text;
    }

  private:
    mpz_t value;
};

void CheckBudget(const Design& d, const Plan& plan, int limbs) {
    const double bytes =
        static_cast<double>(d.Rows()) * static_cast<double>(plan.width) * limbs * sizeof(Limb);
    if (bytes <= static_cast<double>(kTiedCountBudgetBytes)) return;
    std::ostringstream why;
    why << "counting the splits of " << d.mx << " + " << d.my << " slides below this value needs "
        << bytes << " bytes of counts, more than the " << kTiedCountBudgetBytes << " allowed";
    Refuse(why.str());
}

// Fills below and total with the two exact counts.
void Count(TiedStatistic kind, int power, const std::vector<int>& runSizes, int mA, int mB,
           std::int64_t observed, int countLimbs, Integer& below, Integer& total) {
    CheckArguments(kind, power, runSizes, mA, mB);
    const Design d(mA, mB);
    mpz_bin_uiui(total.get(), static_cast<unsigned long>(mA) + mB, d.mx);
    const int limbs = std::max({1, countLimbs, static_cast<int>(mpz_size(total.get()))});

    Scratch& scratch = ThreadScratch();
    const std::vector<std::int64_t> ends = RunEnds(runSizes);
    Plan& plan = scratch.plan;
    const Verdict verdict = kind == TiedStatistic::MaxAbs
                                ? PlanBand(d, ends, observed, plan)
                                : PlanSums(d, power, runSizes, ends, observed, scratch, plan);
    if (verdict == Verdict::AllReach) {
        mpz_set_ui(below.get(), 0);
        return;
    }
    if (verdict == Verdict::NoneReach) {
        mpz_set(below.get(), total.get());
        return;
    }
    CheckBudget(d, plan, limbs);
    CountBelow(d, runSizes, plan, limbs, scratch);
    mpz_import(below.get(), limbs, -1, sizeof(Limb), 0, 0, scratch.sum.data());
}

// Rounds num / den (0 <= num <= den) to nearest: a quotient of 63 or 64 bits whose last bit also
// records a non-zero remainder converts to double as the exact quotient would, since more than
// two bits lie below the 53 kept. Shares below the normal range (totals beyond 2^1000) may be
// rounded twice.
double NearestQuotient(mpz_srcptr num, mpz_srcptr den) {
    if (mpz_sgn(num) == 0) return 0.0;
    const long shift =
        63 + static_cast<long>(mpz_sizeinbase(den, 2)) - static_cast<long>(mpz_sizeinbase(num, 2));
    Integer scaled, quotient, remainder;
    mpz_mul_2exp(scaled.get(), num, shift);
    mpz_tdiv_qr(quotient.get(), remainder.get(), scaled.get(), den);
    std::uint64_t q = mpz_getlimbn(quotient.get(), 0);
    if (mpz_sgn(remainder.get()) != 0) q |= 1;
    return std::ldexp(static_cast<double>(q), static_cast<int>(-shift));
}

} // namespace

double TiedTailProbability(TiedStatistic kind, int power, const std::vector<int>& runSizes, int mA,
                           int mB, std::int64_t observed) {
    Integer below, total;
    Count(kind, power, runSizes, mA, mB, observed, 0, below, total);
    // The complement is formed exactly, so that small p-values keep their relative accuracy.
    mpz_sub(below.get(), total.get(), below.get());
    return NearestQuotient(below.get(), total.get());
}

TiedSplitCounts CountTiedSplitsBelow(TiedStatistic kind, int power,
                                     const std::vector<int>& runSizes, int mA, int mB,
                                     std::int64_t observed, int countLimbs) {
    Integer below, total;
    Count(kind, power, runSizes, mA, mB, observed, countLimbs, below, total);
    return {below.Decimal(), total.Decimal()};
}

double NearestShare(const std::string& numerator, const std::string& denominator) {
    Integer num, den;
    if (mpz_set_str(num.get(), numerator.c_str(), 10) != 0 ||
        mpz_set_str(den.get(), denominator.c_str(), 10) != 0 || mpz_sgn(den.get()) <= 0 ||
        mpz_sgn(num.get()) < 0 || mpz_cmp(num.get(), den.get()) > 0)
        Refuse("a share needs decimal counts 0 <= " + numerator + " <= " + denominator);
    return NearestQuotient(num.get(), den.get());
}

std::string DecimalOfLimbs(const std::vector<std::uint64_t>& limbs) {
    mpz_t value;
    mpz_init(value);
    mpz_import(value, limbs.size(), -1, sizeof(std::uint64_t), 0, 0, limbs.data());
    std::string text(mpz_sizeinbase(value, 10) + 2, '\0');
    mpz_get_str(text.data(), 10, value);
    mpz_clear(value);
    text.resize(std::strlen(text.c_str()));
    return text;
}
