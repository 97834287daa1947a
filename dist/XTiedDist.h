// Exact permutation tail probabilities of the rank statistics for samples whose values contain
// ties: every split of the slides in use counted over the runs of tied values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TiedStatistic {
    MaxAbs,      // Kolmogorov-Smirnov: the largest |S_r| over the ends of the runs
    SumOfPowers, // Cramer-von Mises (power 2), Lp (power p): the sum over runs of c_r |S_r|^power
};

// runSizes: c_1, ..., c_R, the number of slides in use in each run of tied values, in ascending
// order of value; they sum to mA + mB. S_r is the running sum at the end of run r, +rB for each
// slide of group A and -rA for each slide of group B, with rA = mA / g, rB = mB / g and
// g = gcd(mA, mB). Returns the share of the C(mA + mB, mA) equally likely splits of those slides
// whose statistic is at least `observed` (an exact integer), from the two exact counts divided
// once and rounded to nearest. Throws CXException with a message that says why when a count
// cannot be formed exactly.
double TiedTailProbability(TiedStatistic kind, int power, const std::vector<int>& runSizes, int mA,
                           int mB, std::int64_t observed);

// The table memory one count may take; a design and observed value that need more are refused.
constexpr std::size_t kTiedCountBudgetBytes = std::size_t{1} << 30;

// The two exact counts behind TiedTailProbability, in decimal: the splits whose statistic stays
// below `observed`, and all C(mA + mB, mA) splits. countLimbs > 0 holds every count in that many
// 64-bit limbs (at least the narrowest width that holds the total), so that the multi-limb path
// can be checked against the single-limb one on small designs; 0 takes the narrowest width.
struct TiedSplitCounts {
    std::string below;
    std::string total;
};
TiedSplitCounts CountTiedSplitsBelow(TiedStatistic kind, int power,
                                     const std::vector<int>& runSizes, int mA, int mB,
                                     std::int64_t observed, int countLimbs = 0);

// numerator / denominator (decimal integers, 0 <= numerator <= denominator, denominator > 0)
// rounded to the nearest double, ties to even.
double NearestShare(const std::string& numerator, const std::string& denominator);
// A count held in 64-bit limbs, least significant first, in decimal.
std::string DecimalOfLimbs(const std::vector<std::uint64_t>& limbs);
