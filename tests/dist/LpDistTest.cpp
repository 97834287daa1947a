// Exact Lp distribution: both table modes against all orders (also where the sums need 64 bits),
// the prebuilt tail lookup against the pairing of half tables, the exact Cramer-von Mises
// distribution, group order, the cache, the 64-bit limit and the memory budget.
#include "XLpDist.h"

#include "LatticeOrders.h"
#include "XCMDist.h"
#include "XException.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {

using lattice_orders::EnumerateOrders;
using lattice_orders::Order;
using lattice_orders::PowerStatistic;
using lattice_orders::UpperShares;

// The statistic of a lattice sum S on the lcm scale.
double StatisticOnLcmScale(int m, int n, int p, std::int64_t s) {
    const int g = std::gcd(m, n);
    std::int64_t factor = 1;
    for (int i = 0; i < p; ++i)
        factor *= g;
    return PowerStatistic(m, n, p, s * factor);
}

std::vector<std::int64_t> AttainableSums(int m, int n, int p) {
    CXLpDist dist(m, n, p, 0);
    CXAreaTbl table;
    dist.GetFreqTable(table);
    std::vector<std::int64_t> sums;
    for (int i = 1; i <= table.GetAreas(); ++i)
        sums.push_back(table[i].GetArea());
    return sums;
}

void ExpectSharesOfAllOrders(int m, int n, int maxPower, int fromPower) {
    const std::vector<Order> orders = EnumerateOrders(m, n, maxPower);
    for (int p = fromPower; p <= maxPower; ++p) {
        const auto shares = UpperShares(orders, [p](const Order& o) { return o.sums[p]; });
        for (int prebuild = 0; prebuild <= 1; ++prebuild) {
            CXLpDist dist(m, n, p, prebuild);
            for (const auto& [s, share] : shares) {
                EXPECT_NEAR(dist.GetTailProb(PowerStatistic(m, n, p, s)), share, 1e-13 * share)
                    << "m=" << m << " n=" << n << " p=" << p << " prebuild=" << prebuild
                    << " S=" << s;
            }
        }
    }
}

TEST(LpDist, TailEqualsShareOfAllOrders) {
    for (int m = 1; m <= 7; ++m) {
        for (int n = 1; n <= 7; ++n)
            ExpectSharesOfAllOrders(m, n, 3, 1);
    }
}

// 77^4 and 77^5 times 18 positions are beyond 32 bits.
TEST(LpDist, TailEqualsShareOfAllOrdersWhereSumsNeed64Bits) {
    ExpectSharesOfAllOrders(7, 11, 5, 4);
    ExpectSharesOfAllOrders(10, 8, 5, 5);
}

TEST(LpDist, FreqTableCountsAllOrders) {
    const int sizes[][2] = {{4, 6}, {5, 5}, {3, 7}, {1, 1}};
    for (const auto& size : sizes) {
        const int m = size[0], n = size[1];
        const int g = std::gcd(m, n);
        const std::vector<Order> orders = EnumerateOrders(m, n, 3);
        for (int p = 1; p <= 3; ++p) {
            std::map<std::int64_t, double> expected;
            std::int64_t unit = 1;
            for (int i = 0; i < p; ++i)
                unit *= g;
            for (const Order& o : orders)
                expected[o.sums[p] / unit] += 1.0;
            CXLpDist dist(n, m, p, 1);
            CXAreaTbl table;
            dist.GetFreqTable(table);
            std::map<std::int64_t, double> got;
            for (int i = 1; i <= table.GetAreas(); ++i)
                got[table[i].GetArea()] = table[i].GetFrequency();
            EXPECT_EQ(got, expected) << "m=" << m << " n=" << n << " p=" << p;
        }
    }
}

// Equal, odd and even sizes and both parities of m + n; every few attainable values.
TEST(LpDist, PerCallTablesGiveThePrebuiltResultsExactly) {
    const int sizes[][2] = {{10, 13}, {12, 12}, {11, 14}, {9, 16}, {13, 13}, {8, 11}};
    for (const auto& size : sizes) {
        for (int p = 1; p <= 3; ++p) {
            const int m = size[0], n = size[1];
            CXLpDist prebuilt(m, n, p, 1), perCall(m, n, p, 0);
            const std::vector<std::int64_t> sums = AttainableSums(m, n, p);
            const std::size_t stride = std::max<std::size_t>(1, sums.size() / 40);
            for (std::size_t i = 0; i < sums.size(); i += stride) {
                const double t = StatisticOnLcmScale(m, n, p, sums[i]);
                EXPECT_EQ(perCall.GetTailProb(t), prebuilt.GetTailProb(t))
                    << "m=" << m << " n=" << n << " p=" << p << " S=" << sums[i];
            }
        }
    }
}

// The whole upper tail summed once gives what pairing the half tables gives for each value:
// bit for bit while the path counts are whole numbers in a double, within rounding beyond that
// (43 + 43: C(86, 43) ~ 6.6e24). Also one above each attainable value, which falls between the
// cells of the lookup whenever the attainable sums lie a step apart.
TEST(LpDist, TailLookupAgreesWithPairingAtEveryAttainableValue) {
    struct Case {
        int m, n, p;
        double relTol;
    };
    const Case cases[] = {{12, 12, 3, 0.0}, {9, 16, 2, 0.0}, {10, 13, 1, 0.0}, {43, 43, 1, 1e-14}};
    for (const Case& c : cases) {
        CXLpDist lookup(c.m, c.n, c.p, 1), perCall(c.m, c.n, c.p, 0);
        ASSERT_TRUE(lookup.HasTailLookup()) << c.m << "+" << c.n << " p=" << c.p;
        for (const std::int64_t s : AttainableSums(c.m, c.n, c.p)) {
            for (const std::int64_t at : {s, s + 1}) {
                const double t = StatisticOnLcmScale(c.m, c.n, c.p, at);
                const double expected = perCall.GetTailProb(t);
                EXPECT_NEAR(lookup.GetTailProb(t), expected, c.relTol * expected)
                    << c.m << "+" << c.n << " p=" << c.p << " S=" << at;
            }
        }
    }
}

// Sparse sums make the lookup cost far more than the pairing it saves (10 + 13 with p = 3: the
// dense walk would write some 6e8 cells for 292383 attainable sums, while one pairing sweeps a
// few thousand nodes); such designs keep the half tables.
TEST(LpDist, SparseSumsKeepThePairing) {
    EXPECT_FALSE(CXLpDist(10, 13, 3, 1).HasTailLookup());
    EXPECT_FALSE(CXLpDist(5, 7, 3, 1).HasTailLookup());
}

// 96 KiB holds the half tables of these designs (and the bound on them) but not their lookup,
// so the prebuilt distribution pairs its half tables, with the same results.
TEST(LpDist, BudgetTooSmallForTheLookupKeepsThePairing) {
    const int sizes[][3] = {{12, 12, 3}, {9, 16, 2}};
    for (const auto& size : sizes) {
        const int m = size[0], n = size[1], p = size[2];
        CXLpDist lookup(m, n, p, 1), paired(m, n, p, 1, 96 << 10);
        ASSERT_TRUE(lookup.HasTailLookup());
        ASSERT_FALSE(paired.HasTailLookup());
        for (const std::int64_t s : AttainableSums(m, n, p)) {
            const double t = StatisticOnLcmScale(m, n, p, s);
            EXPECT_EQ(paired.GetTailProb(t), lookup.GetTailProb(t))
                << m << "+" << n << " p=" << p << " S=" << s;
        }
    }
}

// 1 KiB cannot hold the half tables of 12 + 12 with p = 3 (about 6 KiB, and more than 1 KiB at
// once even in a per-call p-value, which frees each table after its last use): construction
// (from a census of the sums, before any table), each p-value without prebuilt tables and the
// full table (from the walk's own check) refuse instead of growing past it.
TEST(LpDist, RefusesTablesBeyondTheMemoryBudget) {
    const std::size_t budget = 1 << 10;
    const char* const message = "CXLpDist::Exact L3 tables for 12 and 12 arrays need more than the "
                                "1 KiB budget; the L2 test (Test method: B) gives a large-sample "
                                "Cramer-von Mises p-value.";
    const double t = StatisticOnLcmScale(12, 12, 3, AttainableSums(12, 12, 3)[100]);
    try {
        CXLpDist dist(12, 12, 3, 1, budget);
        ADD_FAILURE() << "prebuilt: no exception";
    } catch (const CXException& e) {
        EXPECT_STREQ(e.GetMessage(), message);
    }
    CXLpDist perCall(12, 12, 3, 0, budget);
    try {
        perCall.GetTailProb(t);
        ADD_FAILURE() << "per call: no exception";
    } catch (const CXException& e) {
        EXPECT_STREQ(e.GetMessage(), message);
    }
    try {
        CXAreaTbl table;
        perCall.GetFreqTable(table);
        ADD_FAILURE() << "full table: no exception";
    } catch (const CXException& e) {
        EXPECT_STREQ(e.GetMessage(), message);
    }
}

// The bound a prebuilt distribution checks before pairing, against the most its half-path tables
// held at once: never below it, and within a small factor, wider for p = 3, whose sums leave gaps
// in their range. The budgets lie between the bound and the lookup, so these designs pair.
TEST(LpDist, PairingBoundCoversThePeakOfTheHalfTables) {
    const std::size_t whole = CXLpDist::kTableBudgetBytes;
    struct Case {
        int m, n, p;
        std::size_t budget;
        double slack;
    };
    const Case cases[] = {
        {5, 7, 3, whole, 1.2},      {10, 13, 3, whole, 1.2},    {15, 21, 3, whole, 2.5},
        {12, 12, 3, 96 << 10, 4.7}, {25, 25, 3, 3000000, 2.7},  {9, 16, 2, 96 << 10, 2.0},
        {20, 30, 2, 1100000, 1.4},  {40, 40, 2, 800000, 1.16},  {60, 60, 2, 4000000, 1.1},
        {30, 45, 1, 500000, 1.24},  {50, 60, 1, 3700000, 1.27},
    };
    for (const Case& c : cases) {
        const CXLpDist dist(c.m, c.n, c.p, 1, c.budget);
        ASSERT_FALSE(dist.HasTailLookup()) << c.m << "+" << c.n << " p=" << c.p;
        EXPECT_GE(dist.PairingBytesBound(), dist.PeakTableBytes())
            << c.m << "+" << c.n << " p=" << c.p;
        EXPECT_LE(dist.PairingBytesBound(), c.slack * dist.PeakTableBytes())
            << c.m << "+" << c.n << " p=" << c.p;
    }
}

// Refused before any table is made (such designs took from 10 s to minutes and 4 GiB before the
// walk found the budget): for p <= 2 from the bound, within a few percent of the tables at such
// sizes, which names the memory; for p >= 3 from a census of the sums of every half table, or,
// where that would cost too much (25 + 47), from a bound beyond 32 budgets. At 8 KiB the bound on
// 12 + 12 with p = 3 is 28 KiB, yet the census finds 6 KiB, and the tables are built.
TEST(LpDist, BudgetRefusesBeforeBuilding) {
    const std::string over = "more than the 4 GiB budget; the L2 test (Test method: B) gives a "
                             "large-sample Cramer-von Mises p-value.";
    const std::size_t whole = CXLpDist::kTableBudgetBytes;
    struct Case {
        int m, n, p;
        std::size_t budget;
        std::string message; // empty: built
    };
    const Case cases[] = {
        {1000, 1000, 2, whole,
         "CXLpDist::Exact L2 tables for 1000 and 1000 arrays need about 273 GiB, " + over},
        {200, 200, 3, whole, "CXLpDist::Exact L3 tables for 200 and 200 arrays need " + over},
        {110, 110, 3, whole, "CXLpDist::Exact L3 tables for 110 and 110 arrays need " + over},
        {47, 25, 3, whole, "CXLpDist::Exact L3 tables for 25 and 47 arrays need " + over},
        {12, 12, 3, 8 << 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << "+" << c.n << " p=" << c.p);
        try {
            const CXLpDist dist(c.m, c.n, c.p, 1, c.budget);
            EXPECT_EQ(c.message, "") << "no exception";
            EXPECT_LE(dist.PeakTableBytes(), static_cast<double>(c.budget));
        } catch (const CXException& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
        }
    }
}

// Where the bound on p >= 3 is loose, the census counts what the walk will hold: a budget of the
// tables' own peak is enough, one node less is refused, although the bound exceeds both. The
// first budget of each case makes the design pair rather than sum its upper tail.
TEST(LpDist, CensusDecidesExactlyWhereTheBoundIsLoose) {
    struct Case {
        int m, n, p;
        std::size_t pairing;
    };
    const Case cases[] = {
        {12, 12, 3, 96 << 10}, {25, 25, 3, 3000000}, {15, 21, 3, 3000000}, {10, 13, 4, 96 << 10}};
    for (const Case& c : cases) {
        const int m = c.m, n = c.n, p = c.p;
        SCOPED_TRACE(testing::Message() << m << "+" << n << " p=" << p);
        const std::size_t peak =
            static_cast<std::size_t>(CXLpDist(m, n, p, 1, c.pairing).PeakTableBytes());
        const CXLpDist fits(m, n, p, 1, peak);
        ASSERT_FALSE(fits.HasTailLookup());
        EXPECT_GT(fits.PairingBytesBound(), static_cast<double>(peak));
        EXPECT_EQ(fits.PeakTableBytes(), static_cast<double>(peak));
        EXPECT_THROW(CXLpDist(m, n, p, 1, peak - sizeof(CXAreaTbl::CXNodeArea)), CXException);
    }
}

TEST(LpDist, PowerTwoAgreesWithCramerVonMises) {
    const int sizes[][2] = {{10, 12}, {9, 9}, {8, 13}, {15, 21}, {14, 4}};
    for (const auto& size : sizes) {
        const int m = size[0], n = size[1];
        const CXCMDist cm(m, n);
        CXLpDist lp(m, n, 2, 1);
        for (const std::int64_t s : AttainableSums(m, n, 2)) {
            const double t = StatisticOnLcmScale(m, n, 2, s);
            const double expected = cm.GetTailProb(t);
            EXPECT_NEAR(lp.GetTailProb(t), expected, 1e-12 * expected)
                << "m=" << m << " n=" << n << " S=" << s;
        }
    }
}

TEST(LpDist, SmallerGroupIsAlwaysFirst) {
    for (int p = 1; p <= 3; ++p) {
        for (int prebuild = 0; prebuild <= 1; ++prebuild) {
            CXLpDist a(5, 3, p, prebuild), b(3, 5, p, prebuild);
            for (const std::int64_t s : AttainableSums(3, 5, p)) {
                const double t = StatisticOnLcmScale(3, 5, p, s);
                EXPECT_EQ(a.GetTailProb(t), b.GetTailProb(t)) << "p=" << p << " S=" << s;
            }
        }
    }
}

struct WorkedCase {
    int m, n, p;
    double t, expected;
};

TEST(LpDist, WorkedCasesAndEnds) {
    const double scale34 = 12.0 / 49.0 / 144.0; // one lattice unit of S at 3 + 4, p = 2
    const WorkedCase cases[] = {
        {2, 2, 2, 0.125, 1.0},
        {2, 2, 2, 0.375, 1.0 / 3.0},
        {3, 4, 2, 0.1666667, 3.0 / 7.0},
        {3, 4, 2, 0.3928571, 4.0 / 35.0},
        {3, 4, 2, 0.0, 1.0},
        {3, 4, 2, 0.7, 0.0},
        {3, 4, 2, 1e300, 0.0},
        {4, 6, 3, 0.0, 1.0},
        // A negative statistic one unit below 0 once met the free-slot mark of the cache.
        {3, 4, 2, -scale34, 1.0},
    };
    for (const WorkedCase& c : cases) {
        for (int prebuild = 0; prebuild <= 1; ++prebuild) {
            CXLpDist dist(c.m, c.n, c.p, prebuild);
            EXPECT_NEAR(dist.GetTailProb(c.t), c.expected, 1e-15)
                << c.m << "+" << c.n << " p=" << c.p << " t=" << c.t;
        }
    }
}

// Eleven distinct statistics fill the ten slots and one more; asked again in any order, every
// value is still the one a fresh distribution gives.
TEST(LpDist, CacheKeepsItsFirstTenValues) {
    const int m = 6, n = 9, p = 2;
    const std::vector<std::int64_t> sums = AttainableSums(m, n, p);
    ASSERT_GE(sums.size(), 30u);
    std::vector<double> ts;
    for (int i = 0; i < 11; ++i)
        ts.push_back(StatisticOnLcmScale(m, n, p, sums[3 * i + 1]));
    std::vector<double> fresh;
    for (const double t : ts)
        fresh.push_back(CXLpDist(m, n, p, 1).GetTailProb(t));
    for (int prebuild = 0; prebuild <= 1; ++prebuild) {
        CXLpDist dist(m, n, p, prebuild);
        for (std::size_t i = 0; i < ts.size(); ++i)
            EXPECT_EQ(dist.GetTailProb(ts[i]), fresh[i]);
        for (std::size_t i = ts.size(); i-- > 0;) {
            EXPECT_EQ(dist.GetTailProb(ts[i]), fresh[i]) << i;
            EXPECT_EQ(dist.GetTailProb(ts[i] * (1.0 + 1e-12)), fresh[i]) << i;
        }
    }
}

TEST(LpDist, RefusesSizesAndPowersBeyond64BitSums) {
    // 74 * 1175^5 fits in 64 bits, 74 * 1175^6 does not.
    EXPECT_NO_THROW(CXLpDist(25, 47, 5, 0));
    try {
        CXLpDist dist(25, 47, 6, 0);
        FAIL() << "no exception";
    } catch (const CXException& e) {
        EXPECT_STREQ(e.GetMessage(),
                     "CXLpDist::Group sizes and power too large for 64-bit lattice sums!");
    }
}

} // namespace
