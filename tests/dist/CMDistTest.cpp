// Exact Cramer-von Mises distribution: against all orders for small sizes, against exact 128-bit
// counts beyond them, the worked cases, the 64-bit limit and the table memory budget.
#include "XCMDist.h"

#include "LatticeOrders.h"
#include "XException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using lattice_orders::EnumerateOrders;
using lattice_orders::Order;
using lattice_orders::PowerStatistic;
using lattice_orders::UpperShares;

TEST(CMDist, TailEqualsShareOfAllOrders) {
    for (int m = 1; m <= 7; ++m) {
        for (int n = 1; n <= 7; ++n) {
            const CXCMDist dist(m, n);
            const auto shares =
                UpperShares(EnumerateOrders(m, n, 2), [](const Order& o) { return o.sums[2]; });
            for (const auto& [s, share] : shares) {
                const double t = PowerStatistic(m, n, 2, s);
                EXPECT_NEAR(dist.GetTailProb(t), share, 1e-14 * share)
                    << "m=" << m << " n=" << n << " S=" << s;
                // A caller's rounding error maps back onto the attainable value.
                EXPECT_EQ(dist.GetTailProb(t * (1.0 - 1e-12)), dist.GetTailProb(t));
                EXPECT_EQ(dist.GetTailProb(t * (1.0 + 1e-12)), dist.GetTailProb(t));
            }
        }
    }
}

TEST(CMDist, TailEqualsExactCountsBeyondEnumeration) {
    const int sizes[][2] = {{10, 12}, {9, 9}, {8, 13}, {1, 20}, {14, 4}};
    for (const auto& size : sizes) {
        const int m = size[0], n = size[1];
        const CXCMDist dist(m, n);
        const auto shares =
            lattice_orders::UpperShares(lattice_orders::ExactPowerSumCounts(m, n, 2));
        for (const auto& [s, share] : shares) {
            const double expected = static_cast<double>(share);
            EXPECT_NEAR(dist.GetTailProb(PowerStatistic(m, n, 2, s)), expected, 1e-12 * expected)
                << "m=" << m << " n=" << n << " S=" << s;
        }
    }
}

struct WorkedCase {
    int m, n;
    double t, expected, tolerance;
};

TEST(CMDist, WorkedCases) {
    const WorkedCase cases[] = {
        {2, 2, 0.125, 1.0, 1e-15},
        {2, 2, 0.375, 1.0 / 3.0, 1e-15},
        {3, 4, 0.1666667, 3.0 / 7.0, 1e-15},
        {3, 4, 0.3928571, 4.0 / 35.0, 1e-15},
        {3, 4, 0.0, 1.0, 0.0},
        {3, 4, -2.0, 1.0, 0.0},
        {3, 4, 0.7, 0.0, 0.0}, // above the largest attainable value
        {3, 4, 1e300, 0.0, 0.0},
    };
    for (const WorkedCase& c : cases)
        EXPECT_NEAR(CXCMDist(c.m, c.n).GetTailProb(c.t), c.expected, c.tolerance)
            << c.m << "+" << c.n << " t=" << c.t;
}

TEST(CMDist, RefusesSizesBeyond64BitSums) {
    // 40000 + 40001 overflows the sums; 50000 + 50001 already the int lcm of 2.5e9.
    const int sizes[][2] = {{40000, 40001}, {50000, 50001}};
    for (const auto& size : sizes) {
        try {
            CXCMDist dist(size[0], size[1]);
            ADD_FAILURE() << size[0] << "+" << size[1] << ": no exception";
        } catch (const CXException& e) {
            EXPECT_STREQ(e.GetMessage(), "CXCMDist::Group sizes too large for 64-bit lattice sums!")
                << size[0] << "+" << size[1];
        }
    }
}

// The bound on the table memory never falls below the most the build holds at once, and stays
// close to it: within a few percent for the sizes that approach a budget, with more room for the
// smallest and most unequal designs, whose few sums leave gaps in their range.
TEST(CMDist, TableBoundCoversThePeakOfTheBuild) {
    struct Case {
        int m, n;
        double slack;
    };
    const Case cases[] = {{1, 1, 1.7},    {1, 20, 2.0},  {3, 50, 2.6},   {10, 10, 1.4},
                          {17, 23, 1.35}, {30, 20, 1.2}, {12, 40, 1.35}, {23, 29, 1.25},
                          {40, 40, 1.07}, {60, 60, 1.04}};
    for (const Case& c : cases) {
        const CXCMDist dist(c.m, c.n);
        const double bound = CXCMDist::TableBytesBound(c.m, c.n, HUGE_VAL);
        EXPECT_GE(bound, dist.PeakTableBytes()) << c.m << "+" << c.n;
        EXPECT_LE(bound, c.slack * dist.PeakTableBytes()) << c.m << "+" << c.n;
    }
}

// Under the default budget the bound alone decides, before any table is made, so these designs
// are refused at once: the tables of 1000 + 1000 would take close to a TiB. Beyond about 4000 +
// 4000 the bound stops as soon as it passes the budget and names no figure. The designs within
// it are still built: their bound is what the constructor checks.
TEST(CMDist, BudgetRefusesOnlyDesignsBeyondIt) {
    const std::string table = "CXCMDist::An exact Cramer-von Mises table for ";
    const std::string over =
        "more than the 4 GiB budget; the L2 test (Test method: B) gives its large-sample p-value.";
    struct Case {
        int m, n;
        std::string message; // empty: within the budget
    };
    const Case cases[] = {
        {1000, 1000, table + "1000 and 1000 arrays needs about 879 GiB, " + over},
        {260, 260, table + "260 and 260 arrays needs about 4.09 GiB, " + over},
        {73, 74, table + "73 and 74 arrays needs about 4.06 GiB, " + over},
        {30000, 30000, table + "30000 and 30000 arrays needs " + over},
        {250, 250, ""},
        {200, 200, ""},
        {72, 73, ""},
        {25, 47, ""},
    };
    for (const Case& c : cases) {
        if (c.message.empty()) {
            EXPECT_LE(CXCMDist::TableBytesBound(c.m, c.n, HUGE_VAL), CXCMDist::kTableBudgetBytes)
                << c.m << "+" << c.n;
            continue;
        }
        try {
            CXCMDist dist(c.m, c.n);
            ADD_FAILURE() << c.m << "+" << c.n << ": no exception";
        } catch (const CXException& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
        }
    }
}

// A budget of exactly the bound is enough; one byte less is refused, with the figure.
TEST(CMDist, BudgetOfTheBoundIsEnough) {
    const int sizes[][2] = {{20, 30}, {9, 9}, {1, 5}};
    for (const auto& size : sizes) {
        const int m = size[0], n = size[1];
        const double bound = CXCMDist::TableBytesBound(m, n, HUGE_VAL);
        const std::size_t budget = static_cast<std::size_t>(std::ceil(bound));
        const CXCMDist fits(m, n, budget);
        EXPECT_LE(fits.PeakTableBytes(), static_cast<double>(budget));
        EXPECT_EQ(fits.GetTailProb(0.0), 1.0);
        try {
            CXCMDist dist(m, n, budget - 1);
            ADD_FAILURE() << m << "+" << n << ": no exception";
        } catch (const CXException& e) {
            EXPECT_NE(std::strstr(e.GetMessage(), "needs about"), nullptr) << e.GetMessage();
        }
    }
}

} // namespace
