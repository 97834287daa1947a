// Exact Kolmogorov-Smirnov distribution: against all orders for small sizes, against exact
// 128-bit path counts for large ones, and the worked cases.
#include "XKSDist.h"

#include "LatticeOrders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using lattice_orders::EnumerateOrders;
using lattice_orders::ExactBandExitShare;
using lattice_orders::Order;
using lattice_orders::UpperShares;

TEST(KSDist, TailEqualsShareOfAllOrders) {
    for (int m = 1; m <= 7; ++m) {
        for (int n = 1; n <= 7; ++n) {
            const CXKSDist dist(m, n);
            const auto shares =
                UpperShares(EnumerateOrders(m, n, 1), [](const Order& o) { return o.maxAbs; });
            for (const auto& [v, share] : shares) {
                const double d = static_cast<double>(v) / (m * n);
                EXPECT_NEAR(dist.GetTailProb(d), share, 1e-14 * share)
                    << "m=" << m << " n=" << n << " mnD=" << v;
            }
        }
    }
}

// Beyond enumeration the oracle counts the paths that stay inside the band exactly; small
// p-values must keep their relative accuracy (no 1 - inside / total cancellation).
TEST(KSDist, TailEqualsExactCountsForLargeSizes) {
    const int sizes[][2] = {{43, 43}, {25, 47}, {20, 30}, {10, 12}, {43, 44}, {1, 40}};
    for (const auto& size : sizes) {
        const int m = size[0], n = size[1];
        const CXKSDist dist(m, n);
        const int lcm = std::lcm(m, n);
        for (int r = 1; r <= lcm; ++r) {
            const long double exact = ExactBandExitShare(m, n, std::int64_t{r} * (m * n / lcm));
            const double got = dist.GetTailProb(static_cast<double>(r) / lcm);
            EXPECT_NEAR(got, static_cast<double>(exact), 1e-12 * static_cast<double>(exact))
                << "m=" << m << " n=" << n << " lcm D=" << r;
        }
    }
}

TEST(KSDist, BothExtremeOrdersAtFullSeparation) {
    // 2 / C(86, 43), formed as a product of ratios.
    double inverse = 1.0;
    for (int k = 1; k <= 43; ++k)
        inverse *= static_cast<double>(k) / (43 + k);
    EXPECT_NEAR(CXKSDist(43, 43).GetTailProb(1.0), 2.0 * inverse, 1e-13 * inverse);
}

struct WorkedCase {
    int m, n;
    double d, expected;
};

TEST(KSDist, WorkedCases) {
    const WorkedCase cases[] = {
        {1, 1, 1.0, 1.0},
        {2, 2, 1.0, 1.0 / 3.0},
        {2, 2, 0.5, 1.0},
        {3, 4, 0.5, 1.0 - 12.0 / 35.0},
        {3, 4, 0.75, 8.0 / 35.0},
        {3, 4, 5.9999999 / 12.0, 1.0 - 12.0 / 35.0}, // rounds onto the lattice value 6
        {3, 4, 6.0000001 / 12.0, 1.0 - 12.0 / 35.0},
        {3, 4, 0.0, 1.0}, // d * lcm below 1/2: every order has D >= 0
        {3, 4, 0.04, 1.0},
        {3, 4, -0.5, 1.0},
        {3, 4, 1.2, 0.0}, // beyond the largest attainable D
        {3, 4, 1e300, 0.0},
    };
    for (const WorkedCase& c : cases)
        EXPECT_NEAR(CXKSDist(c.m, c.n).GetTailProb(c.d), c.expected, 1e-15)
            << c.m << "+" << c.n << " d=" << c.d;
}

TEST(KSDist, SameForEitherGroupFirst) {
    const CXKSDist a(13, 29), b(29, 13);
    for (int r = 1; r <= 13 * 29; ++r) {
        const double d = r / (13.0 * 29.0);
        EXPECT_NEAR(a.GetTailProb(d), b.GetTailProb(d), 1e-14 * b.GetTailProb(d)) << r;
    }
}

} // namespace

// The one greatest common divisor of the lattice code and the rank tests, of either sign.
TEST(KSDist, LatticeGCDOfEitherSign) {
    const struct {
        int a, b, gcd;
    } cases[] = {{12, 18, 6}, {18, 12, 6},  {-4, 6, 2}, {4, -6, 2}, {0, 5, 5}, {7, 7, 7},
                 {1, 9, 1},   {43, 43, 43}, {17, 5, 1}, {5, 0, 5},  {-3, 0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(LatticeGCD(c.a, c.b), c.gcd) << c.a << ", " << c.b;
}
