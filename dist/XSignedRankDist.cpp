// CXSignedRankDist: the flips counted pair by pair over the sum of the positive pairs' doubled
// mid-ranks, in one row of fixed-width multi-limb integers.
#include "XSignedRankDist.h"

#include "XException.h"
#include "XTiedDist.h"

#include <gmp.h>

#include <cstring>
#include <sstream>

static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == sizeof(std::uint64_t),
              "counts are held in 64-bit limbs without nail bits");

namespace {
[[noreturn]] void Refuse(const std::string& why) {
    const std::string message = "CXSignedRankDist::" + why;
    throw CXException(message.c_str());
}

// Adds one cell of from into to; no carry leaves a cell, since no count exceeds the total.
void AddCell(mp_limb_t* to, const mp_limb_t* from, int limbs) {
    if (limbs == 1) {
        *to += *from;
        return;
    }
    mpn_add_n(to, to, from, static_cast<mp_size_t>(limbs));
}

} // namespace

CXSignedRankDist::CXSignedRankDist(const std::vector<int>& runSizes) {
    std::int64_t pairs = 0;
    for (const int size : runSizes) {
        if (size < 1) Refuse("every run of tied differences holds at least one pair");
        pairs += size;
    }
    rankTotal = pairs * (pairs + 1);
    // 2^pairs needs pairs + 1 bits.
    limbs = static_cast<int>(pairs / 64 + 1);
    total.assign(static_cast<std::size_t>(limbs), 0);
    total[static_cast<std::size_t>(pairs / 64)] = std::uint64_t{1} << (pairs % 64);

    const std::size_t width = static_cast<std::size_t>(rankTotal) + 1;
    const std::size_t cellLimbs = static_cast<std::size_t>(limbs);
    const double bytes = static_cast<double>(width) * limbs * sizeof(std::uint64_t);
    if (bytes > static_cast<double>(kTiedCountBudgetBytes)) {
        std::ostringstream why;
        why << "the counts of " << pairs << " pairs need " << bytes << " bytes, more than the "
            << kTiedCountBudgetBytes << " allowed";
        Refuse(why.str());
    }
    counts.assign(width * cellLimbs, 0);
    const auto cell = [&](std::size_t v) {
        return reinterpret_cast<mp_limb_t*>(counts.data() + v * cellLimbs);
    };
    counts[0] = 1;           // no pair placed yet, none positive
    std::size_t reached = 0; // the largest sum counted so far
    std::int64_t placed = 0;
    for (const int size : runSizes) {
        const std::size_t r = static_cast<std::size_t>(2 * placed + size + 1);
        // Each pair of the run is positive (adds r) or negative; from the top down, so that a
        // cell adds the counts that precede this pair.
        for (int s = 0; s < size; ++s, ++placed) {
            for (std::size_t v = reached + r; v >= r; --v)
                AddCell(cell(v), cell(v - r), limbs);
            reached += r;
        }
    }
}

std::vector<std::uint64_t> CXSignedRankDist::Reaching(ESide side, std::int64_t observed) const {
    const std::size_t cellLimbs = static_cast<std::size_t>(limbs);
    std::vector<std::uint64_t> sum(cellLimbs, 0);
    const std::size_t cellCount = counts.size() / cellLimbs;
    for (std::size_t v = 0; v < cellCount; ++v)
        if (Oriented(UOf(static_cast<std::int64_t>(v)), side) >= observed)
            AddCell(reinterpret_cast<mp_limb_t*>(sum.data()),
                    reinterpret_cast<const mp_limb_t*>(counts.data() + v * cellLimbs), limbs);
    return sum;
}

CXSignedRankCounts CXSignedRankDist::CountReaching(ESide side, std::int64_t observed) const {
    return {DecimalOfLimbs(Reaching(side, observed)), DecimalOfLimbs(total)};
}

double CXSignedRankDist::TailShare(ESide side, std::int64_t observed) const {
    const CXSignedRankCounts c = CountReaching(side, observed);
    return NearestShare(c.reaching, c.total);
}
