// CXRankSumDist: the splits counted slide by slide over rows of the smaller group's count, each
// run's slides adding twice their mid-rank, in rows of fixed-width multi-limb integers.
#include "XRankSumDist.h"

#include "XException.h"

#include <gmp.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

// The limb buffers are allocated as std::uint64_t and reinterpreted as mp_limb_t for the mpn
// calls, so both types must have the same size and use all their bits.
static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == sizeof(std::uint64_t),
              "counts are held in 64-bit limbs without nail bits");

namespace {
[[noreturn]] void Refuse(const std::string& why) {
    const std::string message = "CXRankSumDist::" + why;
    throw CXException(message.c_str());
}

void CheckArguments(const std::vector<int>& runSizes, int mA, int mB) {
    std::ostringstream why;
    if (mA < 1 || mB < 1) {
        why << "group sizes must be at least 1, not mA = " << mA << ", mB = " << mB;
        Refuse(why.str());
    }
    // Both sides of the comparison are formed in 64 bits, so neither large runs nor large group
    // sizes can overflow an int here.
    std::int64_t slides = 0;
    for (const int size : runSizes) {
        if (size < 1) Refuse("every run of tied values holds at least one slide");
        slides += size;
    }
    if (slides != std::int64_t{mA} + mB) {
        why << "the runs hold " << slides << " slides, not mA + mB = " << mA << " + " << mB;
        Refuse(why.str());
    }
}

// Adds `count` limbs of from into to; no carry leaves a cell, since no count exceeds the total.
void AddCells(mp_limb_t* to, const mp_limb_t* from, std::size_t count, int limbs) {
    // mpn_add_n requires at least one limb.
    if (count == 0) return;
    if (limbs == 1) {
        for (std::size_t i = 0; i < count; ++i)
            to[i] += from[i];
        return;
    }
    // The whole span is added as one long number. This equals adding cell by cell only because no
    // cell carries into its neighbour.
    mpn_add_n(to, to, from, static_cast<mp_size_t>(count));
}

} // namespace

// Row j, cell v counts the ways to choose j of the slides placed so far with doubled ranks summing
// to v. With runs {1, 2} and mx = 1, the first slide adds 2 and the other two add 5 each, so row 1
// ends with one way at 2 and two at 5.
CXRankSumDist::CXRankSumDist(const std::vector<int>& runSizes, int mA, int mB) {
    CheckArguments(runSizes, mA, mB);
    const int n = mA + mB;
    const int mx = std::min(mA, mB);
    smallerIsB = mB < mA;
    // The mean of V over all splits: in the example above, (2 + 5 + 5) / 3 = 4 = 1 * (3 + 1).
    centre = static_cast<std::int64_t>(mx) * (n + 1);

    // The number of all splits, C(n, mx), bounds every cell, so its length in limbs sets the width
    // of each cell.
    mpz_t all;
    mpz_init(all);
    mpz_bin_uiui(all, static_cast<unsigned long>(n), static_cast<unsigned long>(mx));
    limbs = std::max(1, static_cast<int>(mpz_size(all)));
    total.assign(static_cast<std::size_t>(limbs), 0);
    // Least significant limb first and native byte order, the layout the mpn functions use.
    mpz_export(total.data(), nullptr, -1, sizeof(std::uint64_t), 0, 0, all);
    mpz_clear(all);

    // V of a split is at most mx times the largest coefficient, 2N.
    const std::size_t width = static_cast<std::size_t>(2 * n) * mx + 1;
    const std::size_t rows = static_cast<std::size_t>(mx) + 1;
    // Multiplied in double, so that a huge product cannot wrap round and slip under the budget.
    const double bytes = static_cast<double>(rows) * width * limbs * sizeof(std::uint64_t);
    if (bytes > static_cast<double>(kTiedCountBudgetBytes)) {
        std::ostringstream why;
        why << "the counts of " << mA << " + " << mB << " slides need " << bytes
            << " bytes, more than the " << kTiedCountBudgetBytes << " allowed";
        Refuse(why.str());
    }
    const std::size_t cellLimbs = static_cast<std::size_t>(limbs);
    std::vector<std::uint64_t> cells(rows * width * cellLimbs, 0);
    // Row j holds nonzero cells in [lo[j], hi[j]) only.
    std::vector<std::size_t> lo(rows, 0);
    std::vector<std::size_t> hi(rows, 0);
    cells[0] = 1; // the empty split
    hi[0] = 1;
    const auto cell = [&](std::size_t j, std::size_t v) {
        return reinterpret_cast<mp_limb_t*>(cells.data() + (j * width + v) * cellLimbs);
    };

    int placed = 0;
    for (const int size : runSizes) {
        // Twice the mid-rank of the run's slides.
        const std::size_t c = static_cast<std::size_t>(2 * placed + size + 1);
        // j runs downwards so that row j - 1 still excludes the current slide; upwards, one slide
        // could be chosen twice. With placed + 1 slides no row beyond that is reachable.
        for (int s = 0; s < size; ++s, ++placed)
            for (std::size_t j = std::min<std::size_t>(placed + 1, mx); j >= 1; --j) {
                const std::size_t from = j - 1;
                if (lo[from] >= hi[from]) continue;
                AddCells(cell(j, lo[from] + c), cell(from, lo[from]),
                         (hi[from] - lo[from]) * cellLimbs, limbs);
                // An empty row has lo = hi = 0, and taking the minimum with that 0 would widen its
                // range for nothing, so it adopts the shifted bound.
                lo[j] = lo[j] < hi[j] ? std::min(lo[j], lo[from] + c) : lo[from] + c;
                hi[j] = std::max(hi[j], hi[from] + c);
            }
    }
    // Only row mx, the complete splits, is kept. Its leading zero cells stay, so that the index of
    // a cell is still its V.
    counts.assign(cells.begin() + static_cast<std::ptrdiff_t>(mx * width * cellLimbs),
                  cells.begin() + static_cast<std::ptrdiff_t>((mx * width + hi[mx]) * cellLimbs));
}

// Ties with observed are included. The sum is a part of the total and so fits the same limbs; it
// is zero if no cell reaches observed.
std::vector<std::uint64_t> CXRankSumDist::Reaching(ESide side, std::int64_t observed) const {
    const std::size_t cellLimbs = static_cast<std::size_t>(limbs);
    std::vector<std::uint64_t> sum(cellLimbs, 0);
    const std::size_t cellCount = counts.size() / cellLimbs;
    for (std::size_t v = 0; v < cellCount; ++v)
        if (Oriented(DOf(static_cast<std::int64_t>(v)), side) >= observed)
            AddCells(reinterpret_cast<mp_limb_t*>(sum.data()),
                     reinterpret_cast<const mp_limb_t*>(counts.data() + v * cellLimbs), cellLimbs,
                     limbs);
    return sum;
}

CXRankSumCounts CXRankSumDist::CountReaching(ESide side, std::int64_t observed) const {
    return {DecimalOfLimbs(Reaching(side, observed)), DecimalOfLimbs(total)};
}

double CXRankSumDist::TailShare(ESide side, std::int64_t observed) const {
    const CXRankSumCounts c = CountReaching(side, observed);
    return NearestShare(c.reaching, c.total);
}
