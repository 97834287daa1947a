// Exact Cramer-von Mises distribution: against all orders for small sizes, against exact 128-bit
// counts beyond them, the worked cases and the 64-bit limit.
#include "XCMDist.h"

#include "LatticeOrders.h"
#include "XException.h"

#include <gtest/gtest.h>

#include <cstring>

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

} // namespace
