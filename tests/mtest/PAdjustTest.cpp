// Holm, BH and BY against tables worked out independently of this code by make_padjust_cases.py (a
// transcription of R's p.adjust, itself checked against the procedures' definitions in exact
// rational arithmetic). Paste its output here when a case changes.
#include "XPAdjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// got is want or at most `ulps` representable steps away from it; NaN matches only NaN.
bool WithinUlps(double got, double want, int ulps) {
    if (std::isnan(want) || std::isnan(got)) return std::isnan(want) && std::isnan(got);
    for (int step = 0; step < ulps && got != want; ++step)
        want = std::nextafter(want, got);
    return got == want;
}

std::string Show(double x) {
    std::ostringstream out;
    out.precision(17);
    out << x;
    return out.str();
}

void ExpectAdjusted(const std::vector<double>& got, const std::vector<double>& want, int ulps,
                    const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_TRUE(WithinUlps(got[k], want[k], ulps))
            << what << " [" << k << "]: got " << Show(got[k]) << ", want " << Show(want[k]);
}

struct SmallCase {
    const char* name;
    std::vector<double> p;
    std::vector<double> holm;
    std::vector<double> bh;
    std::vector<double> by;
    int ulps;
};

// BY's q = sum(1 / (1:m)) is accumulated in an x87 long double in the tables, as R's sum() does on
// x86-64; a double sum is an ulp off at m = 4 and 6 ("NaN out of m", "ties"). Where long double
// has another width, R's q rounds differently too, and BY is allowed a few ulps.
constexpr int kQUlps = std::numeric_limits<long double>::digits == 64 ? 0 : 4;

// "NaN out of m" also tells BH's (m / i) * p from p * m / i, and BY's ((q * m) / i) * p from
// q * (m / i) * p.
const SmallCase kSmallCases[] = {
    {"sorted",
     {0.001, 0.008, 0.039, 0.041, 0.042, 0.06, 0.074, 0.205, 0.212, 0.216},
     {0.01, 0.07200000000000001, 0.312, 0.312, 0.312, 0.312, 0.312, 0.615, 0.615, 0.615},
     {0.01, 0.04, 0.084, 0.084, 0.084, 0.1, 0.1057142857142857, 0.216, 0.216, 0.216},
     {0.02928968253968254, 0.11715873015873016, 0.24603333333333333, 0.24603333333333333,
      0.24603333333333333, 0.2928968253968254, 0.3096337868480725, 0.6326571428571428,
      0.6326571428571428, 0.6326571428571428},
     0},
    {"unsorted",
     {0.205, 0.041, 0.001, 0.216, 0.06, 0.039, 0.212, 0.008, 0.074, 0.042},
     {0.615, 0.312, 0.01, 0.615, 0.312, 0.312, 0.615, 0.07200000000000001, 0.312, 0.312},
     {0.216, 0.084, 0.01, 0.216, 0.1, 0.084, 0.216, 0.04, 0.1057142857142857, 0.084},
     {0.6326571428571428, 0.24603333333333333, 0.02928968253968254, 0.6326571428571428,
      0.2928968253968254, 0.24603333333333333, 0.6326571428571428, 0.11715873015873016,
      0.3096337868480725, 0.24603333333333333},
     0},
    {"ties",
     {0.02, 0.01, 0.02, 0.04, 0.01, 0.02},
     {0.08, 0.06, 0.08, 0.08, 0.06, 0.08},
     {0.024, 0.024, 0.024, 0.04, 0.024, 0.024},
     {0.05880000000000001, 0.05880000000000001, 0.05880000000000001, 0.098, 0.05880000000000001,
      0.05880000000000001},
     0},
    {"zeros and ones",
     {0.0, 1.0, 0.0, 0.5, 1.0},
     {0.0, 1.0, 0.0, 1.0, 1.0},
     {0.0, 1.0, 0.0, 0.8333333333333334, 1.0},
     {0.0, 1.0, 0.0, 1.0, 1.0},
     0},
    {"NaN out of m",
     {0.03, kNaN, 0.01, kNaN, 0.04, 0.02},
     {0.06, kNaN, 0.04, kNaN, 0.06, 0.06},
     {0.039999999999999994, kNaN, 0.039999999999999994, kNaN, 0.04, 0.039999999999999994},
     {0.08333333333333334, kNaN, 0.08333333333333334, kNaN, 0.08333333333333334,
      0.08333333333333334},
     0},
    {"all NaN", {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, 0},
    {"empty", {}, {}, {}, {}, 0},
    {"one value", {0.3}, {0.3}, {0.3}, {0.3}, 0},
    {"one defined value", {kNaN, 0.7}, {kNaN, 0.7}, {kNaN, 0.7}, {kNaN, 0.7}, 0},
    {"one value above 1", {1.5}, {1.5}, {1.5}, {1.5}, 0},
    {"capped at 1", {0.6, 0.7, 0.8}, {1.0, 1.0, 1.0}, {0.8, 0.8, 0.8}, {1.0, 1.0, 1.0}, 0},
    {"running max and min",
     {0.045, 0.01, 0.04, 0.5, 0.49},
     {0.16, 0.05, 0.16, 0.98, 0.98},
     {0.075, 0.05, 0.075, 0.5, 0.5},
     {0.17124999999999999, 0.11416666666666667, 0.17124999999999999, 1.0, 1.0},
     0},
    {"extremes",
     {5e-324, 1e-300, 1e-16, 1.0},
     {2e-323, 3e-300, 2e-16, 1.0},
     {2e-323, 2e-300, 1.3333333333333331e-16, 1.0},
     {4e-323, 4.166666666666667e-300, 2.777777777777778e-16, 1.0},
     0},
};

// The large case's p_k = u_k^6, u_k = ((k * 7919) mod 100003 + 1) / 100003: values from 1e-30 to
// 1, each four or five times (k and k + 100003 tie).
constexpr std::size_t kLargeM = 450000;

std::vector<double> LargeCase() {
    std::vector<double> p(kLargeM);
    for (std::size_t k = 0; k < kLargeM; ++k) {
        const double u =
            static_cast<double>((static_cast<std::uint64_t>(k) * 7919) % 100003 + 1) / 100003.0;
        p[k] = u * u * u * u * u * u;
    }
    return p;
}

struct Spot {
    std::size_t index;
    double holm;
    double bh;
    double by;
    int ulps;
};

// Spread over the ranks, with ties and the cap. At this m a double sum for q is 23 ulps below R's,
// which is one ulp below the correctly rounded sum.
const Spot kLargeSpots[] = {
    {0, 4.499190085043197e-25, 8.998380170086393e-26, 1.2232595641620723e-24, 0},
    {12345, 1.0, 0.06082220849750719, 0.8268304611686684, 0},
    {47318, 2.8794496601870414e-23, 2.879481654427646e-24, 3.9144306053186314e-23, 0},
    {100003, 4.499190085043197e-25, 8.998380170086393e-26, 1.2232595641620723e-24, 0},
    {112348, 1.0, 0.06082220849750719, 0.8268304611686684, 0},
    {115119, 3.3872372089488567e-18, 5.2932521431524686e-20, 7.19576322320518e-19, 0},
    {165810, 0.40517112508570613, 1.0003533706781158e-05, 0.00013599023436370586, 0},
    {176347, 1.0, 0.03125145830451376, 0.4248391881918192, 0},
    {234533, 0.7529001563678093, 1.6939152468283524e-05, 0.00023027455913132922, 0},
    {269060, 1.0, 0.0005419282287049853, 0.007367091368917117, 0},
    {274892, 0.0033160639367354064, 1.7349681670952406e-07, 2.35855383280124e-06, 0},
    {308571, 3.478266197850928e-09, 1.7451402478331815e-12, 2.3723819827736983e-11, 0},
    {352694, 1.0, 1.0, 1.0, 0},
    {400012, 4.499190085043197e-25, 8.998380170086393e-26, 1.2232595641620723e-24, 0},
};
} // namespace

TEST(PAdjustTest, SmallCasesMatchTheTables) {
    for (const SmallCase& c : kSmallCases) {
        ExpectAdjusted(HolmAdjust(c.p), c.holm, c.ulps, std::string("Holm, ") + c.name);
        ExpectAdjusted(BHAdjust(c.p), c.bh, c.ulps, std::string("BH, ") + c.name);
        ExpectAdjusted(BYAdjust(c.p), c.by, c.ulps + kQUlps, std::string("BY, ") + c.name);
    }
}

TEST(PAdjustTest, LargeCaseMatchesTheTableAtItsSpots) {
    const std::vector<double> p = LargeCase();
    const std::vector<double> holm = HolmAdjust(p);
    const std::vector<double> bh = BHAdjust(p);
    const std::vector<double> by = BYAdjust(p);
    for (const Spot& s : kLargeSpots) {
        const std::string at = " at " + std::to_string(s.index);
        EXPECT_TRUE(WithinUlps(holm[s.index], s.holm, s.ulps))
            << "Holm" << at << ": got " << Show(holm[s.index]) << ", want " << Show(s.holm);
        EXPECT_TRUE(WithinUlps(bh[s.index], s.bh, s.ulps))
            << "BH" << at << ": got " << Show(bh[s.index]) << ", want " << Show(s.bh);
        EXPECT_TRUE(WithinUlps(by[s.index], s.by, s.ulps + kQUlps))
            << "BY" << at << ": got " << Show(by[s.index]) << ", want " << Show(s.by);
    }
}
