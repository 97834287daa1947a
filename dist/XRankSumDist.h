// CXRankSumDist: the exact permutation distribution of the Wilcoxon rank sum given the ties,
// every split of the slides counted run by run of tied values.
#pragma once

#include "XSide.h"
#include "XTiedDist.h"

#include <cstdint>
#include <string>
#include <vector>

// D = 2 R_A - mA (N + 1), twice the rank sum of group A (mid-ranks for ties) less its mean, over
// the C(N, mA) equally likely splits of N slides whose runs of tied values hold runSizes slides,
// in ascending order of value. Counts are 64-bit while C(N, mA) fits, multi-limb beyond.
struct CXRankSumCounts {
    std::string reaching;
    std::string total;
};

class CXRankSumDist final {
  public:
    // Throws CXException when a group is empty, a run is empty, the runs do not hold mA + mB
    // slides or the counts would outgrow kTiedCountBudgetBytes.
    CXRankSumDist(const std::vector<int>& runSizes, int mA, int mB);

    // The share of splits whose Oriented(D, side) reaches `observed`.
    double TailShare(ESide side, std::int64_t observed) const;
    // The two counts behind it, in decimal: the splits that reach and all of them.
    CXRankSumCounts CountReaching(ESide side, std::int64_t observed) const;

  private:
    // The sum of the cells whose D reaches `observed` under the side, in `limbs` limbs.
    std::vector<std::uint64_t> Reaching(ESide side, std::int64_t observed) const;
    // D of the splits counted at cell v: the counts run over V, twice the rank sum of the smaller
    // group, whose rows are the fewest and whose partial counts never exceed the total.
    std::int64_t DOf(std::int64_t v) const { return smallerIsB ? centre - v : v - centre; }

    int limbs = 1;
    bool smallerIsB = false;
    std::int64_t centre = 0;           // mx (N + 1), the mean of V
    std::vector<std::uint64_t> counts; // cells of `limbs` limbs, least significant first
    std::vector<std::uint64_t> total;
};
