// The batched statistics of the paired tests against their serial ones lane by lane: the paired t
// estimate within its bound (and decisive on ordinary genes), the signed-rank sums exact, and the
// AVX2 and plain copies of the kernel alike.
#include "GeneValues.h"
#include "XFlipEstimate.h"
#include "XPairedT.h"
#include "XSignedRank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {
// More than one group, so that the tests also cover finding a lane by its group: lane l of group g
// is assignment g * kLanes + l.
constexpr int kGroups = 4;

// kGroups * kLanes random flips of `pairs` pairs, and their assignments.
struct Flips {
    int pairs;
    std::vector<CXAssignment> lanes;
    CXNullBatch batch;

    // Fills the batch in the order its readers rely on: Reset, one StoreNullSample per lane, Pad,
    // then CountGroup for each group. The assignments are kept in the same order, so a batched
    // result can be compared with the serial one for the same lane.
    Flips(int n, const IXUTSTest& test, unsigned seed) : pairs(n) {
        std::mt19937 random(seed);
        batch.Reset(kGroups * kLanes, 2 * n, n, n, false, false, std::vector<int>(2 * n, 1));
        for (int l = 0; l < kGroups * kLanes; ++l) {
            std::vector<int> drawn(static_cast<std::size_t>(2 * n));
            // Entries i - 1 and n + i - 1 together hold the two slides of pair i, whichever way
            // round. With n = 3 and pair 2 swapped, entry 1 holds slide 5 and entry 4 holds slide
            // 2.
            for (int i = 1; i <= n; ++i) {
                const bool swap = l > 0 && (random() & 1u) != 0; // lane 0 as observed
                drawn[static_cast<std::size_t>(i - 1)] = swap ? n + i : i;
                drawn[static_cast<std::size_t>(n + i - 1)] = swap ? i : n + i;
            }
            lanes.emplace_back(2 * n, n, drawn);
            test.StoreNullSample(lanes.back(), batch);
        }
        batch.Pad();
        for (int g = 0; g < kGroups; ++g)
            batch.CountGroup(g);
    }
};

// Compares representations because == would call a NaN different from itself and +0 equal to -0.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Genes of 2 n values: pair i is slide i and slide n + i.
std::vector<std::vector<double>> Genes(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::vector<double>> genes;
    // Centre and spread of genes 0 to 5. Doubles near 1e8 are about 1.5e-8 apart, so the spread of
    // 1e-8 in gene 2 leaves only a few distinct values. The tests pick genes by index, so the
    // order here matters: equal differences, ties, constant and NaN follow as 6 to 9.
    const double scales[][2] = {{0, 1},        {1e8, 1e-3}, {1e8, 1e-8},
                                {0, 0x1p-150}, {0, 0x1p95}, {3, 1e-12}};
    for (const auto& s : scales) {
        std::vector<double> g;
        for (int k = 0; k < 2 * n; ++k)
            g.push_back(s[0] + s[1] * normal(random));
        genes.push_back(g);
    }
    std::vector<double> equal(static_cast<std::size_t>(2 * n)); // every difference 0.25
    std::vector<double> ties(static_cast<std::size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        equal[i] = normal(random);
        equal[n + i] = equal[i] - 0.25;
        ties[i] = static_cast<double>(random() % 3);
        ties[n + i] = static_cast<double>(random() % 3);
    }
    genes.push_back(equal);
    genes.push_back(ties);
    genes.push_back(std::vector<double>(static_cast<std::size_t>(2 * n), 4.0));
    std::vector<double> nan = genes[0];
    // Index 1 exists even for a single pair, where it is that pair's second slide.
    nan[1] = std::numeric_limits<double>::quiet_NaN();
    genes.push_back(nan);
    return genes;
}
} // namespace

TEST(FlipEstimateTest, PairedTEstimatesLieWithinTheirBounds) {
    // Starts at two pairs, since one difference alone has no spread to divide by; the signed-rank
    // test below also takes one pair.
    for (const int n : {2, 3, 7, 16, 41})
        for (const ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower}) {
            const CXPairedT test(n, n, 0, 0, side);
            const Flips flips(n, test, 100 + n);
            std::vector<double> scratch(static_cast<std::size_t>(2 * n));
            const std::vector<std::vector<double>> genes = Genes(n, 7 * n);
            for (std::size_t k = 0; k < genes.size(); ++k) {
                SCOPED_TRACE(::testing::Message()
                             << n << " pairs, gene " << k << " " << SideWord(side));
                const CXSVector gene = Gene(genes[k]);
                // Refers to the values in genes without owning them, so genes must outlive the
                // view. The serial path reads the same values through the CXSVector.
                const CXGeneView view{2 * n, genes[k].data()};
                int decided = 0;
                for (int g = 0; g < kGroups; ++g) {
                    const CXLaneGroup group = flips.batch.Group(g);
                    double value[kLanes], bound[kLanes], plain[kLanes], plainBound[kLanes];
                    // Runs the plain kernel first and then allows AVX2 again, so the switch is not
                    // left off for the code that follows.
                    AllowAvx2(false);
                    test.EstimateBatch(view, group, plain, plainBound, scratch.data());
                    AllowAvx2(true);
                    test.EstimateBatch(view, group, value, bound, scratch.data());
                    for (int l = 0; l < kLanes; ++l) {
                        const double exact =
                            test.ComputeStatistic(gene, flips.lanes[g * kLanes + l]);
                        EXPECT_TRUE(
                            SameBits(test.ExactStatistic(view, group, l, scratch.data()), exact));
                        // Compared for undecided lanes too, which is why this comes before the
                        // skip below.
                        EXPECT_TRUE(SameBits(value[l], plain[l]) &&
                                    SameBits(bound[l], plainBound[l]));
                        // Written as a negation so that a NaN bound is skipped along with an
                        // infinite one.
                        if (!(bound[l] < std::numeric_limits<double>::infinity())) continue;
                        ++decided;
                        EXPECT_LE(std::fabs(value[l] - exact), bound[l]) << "lane " << l;
                        // A bound that merely holds could be uselessly wide, so its size is
                        // limited as well: for a statistic of 2 with 41 pairs it may be at most
                        // 4.3e-11.
                        EXPECT_LE(bound[l], 1e-12 * (std::fabs(exact) + n));
                    }
                }
                // Ordinary genes are settled by the estimate; a constant gene and a NaN ask for
                // the serial statistic, and so do equal differences unflipped (lane 0).
                if (k <= 1 || k == 4 || k == 7) {
                    EXPECT_EQ(decided, kGroups * kLanes);
                }
                if (k == 8 || k == 9) {
                    EXPECT_EQ(decided, 0);
                }
                // Only some lanes need to stay open: a flip turns 0.25 into -0.25, so a lane with
                // both signs has spread and may be decided.
                if (k == 6) {
                    EXPECT_LT(decided, kGroups * kLanes);
                }
            }
        }
}

TEST(FlipEstimateTest, SignedRankSumsAreExact) {
    for (const int n : {1, 2, 5, 16, 41})
        for (const ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower}) {
            const CXSignedRank test(n, n, 0, 0, side);
            const Flips flips(n, test, 200 + n);
            std::vector<double> scratch(static_cast<std::size_t>(2 * n));
            for (const std::vector<double>& values : Genes(n, 11 * n)) {
                const CXSVector gene = Gene(values);
                const CXGeneView view{2 * n, values.data()};
                for (int g = 0; g < kGroups; ++g) {
                    const CXLaneGroup group = flips.batch.Group(g);
                    double value[kLanes], bound[kLanes];
                    test.EstimateBatch(view, group, value, bound, scratch.data());
                    for (int l = 0; l < kLanes; ++l) {
                        SCOPED_TRACE(::testing::Message() << n << " pairs, lane " << l);
                        // A bound of 0 claims that the value is the statistic itself, so this must
                        // hold for every gene, the constant one and the one with a NaN included.
                        EXPECT_EQ(bound[l], 0);
                        EXPECT_TRUE(SameBits(
                            value[l], test.ComputeStatistic(gene, flips.lanes[g * kLanes + l])));
                    }
                }
            }
        }
}

// A null sample that does not flip the pairs, as a sampler of two independent groups would draw,
// is refused rather than read as flips.
TEST(FlipEstimateTest, RefusesAssignmentsThatDoNotFlipThePairs) {
    const CXSignedRank test(3, 3, 0, 0);
    CXNullBatch batch;
    batch.Reset(kLanes, 6, 3, 3, false, false, std::vector<int>(6, 1));
    // Positions 1 and 4 hold slides 4 and 1, 2 and 5 hold 2 and 5, 3 and 6 hold 6 and 3: pairs 1
    // and 3 are swapped and each pair stays together. Accepting it shows that the refusal below
    // comes from the assignment and not from the batch setup.
    EXPECT_NO_THROW(test.StoreNullSample(CXAssignment(6, 3, {4, 2, 6, 1, 5, 3}), batch));
    // Slides 1 and 4 form pair 1, yet both are in the first group here, so no set of flips gives
    // this assignment.
    EXPECT_THROW(test.StoreNullSample(CXAssignment(6, 3, {1, 2, 4, 3, 5, 6}), batch),
                 std::logic_error);
}
