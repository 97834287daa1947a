// CXSignedRankDist: the exact sign-flip distribution of the Wilcoxon signed-rank statistic given
// the ties of the absolute differences, every flip of the pairs counted run by run of tied values.
#pragma once

#include "XSide.h"

#include <cstdint>
#include <string>
#include <vector>

// U = sum of sgn(d_i) R_i over the nonzero differences d_i, R_i twice the mid-rank of |d_i| among
// them, over the 2^n' equally likely flips of the n' nonzero pairs; pairs whose difference is zero
// carry no sign, so flipping them changes nothing and leaves every share as it is. The runs of tied
// |d_i| hold runSizes pairs, in ascending order. Counts are 64-bit while 2^n' fits, multi-limb
// beyond.
struct CXSignedRankCounts {
    std::string reaching;
    std::string total;
};

class CXSignedRankDist final {
  public:
    // Throws CXException when a run is empty or the counts would outgrow kTiedCountBudgetBytes.
    // No runs at all (every difference zero) is the point mass at U = 0.
    explicit CXSignedRankDist(const std::vector<int>& runSizes);

    // The share of flips whose Oriented(U, side) reaches `observed`.
    double TailShare(ESide side, std::int64_t observed) const;
    // The two counts behind it, in decimal: the flips that reach and all of them.
    CXSignedRankCounts CountReaching(ESide side, std::int64_t observed) const;

  private:
    std::vector<std::uint64_t> Reaching(ESide side, std::int64_t observed) const;
    // U of the flips counted at cell v, v the sum of R_i over the positive pairs.
    std::int64_t UOf(std::int64_t v) const { return 2 * v - rankTotal; }

    int limbs = 1;
    std::int64_t rankTotal = 0;        // n' (n' + 1), the sum of every R_i
    std::vector<std::uint64_t> counts; // cells of `limbs` limbs, least significant first
    std::vector<std::uint64_t> total;
};
