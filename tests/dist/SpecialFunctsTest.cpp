// Special functions against reference values from independent sources, exactness of the
// factorials and binomial coefficients, symmetries and failure messages.
//
// Reference values, one line per case with its relative tolerance (absolute where the value is 0):
//   lgamma, erf:    python3's math module (math.lgamma, math.erf, math.erfc, math.asin).
//   exact:          whole numbers and rationals from python3's math.factorial, math.comb and
//                   fractions (incomplete beta and binomial sums for whole arguments).
//   closed form:    80-digit decimal arithmetic: Q(n, x) = e^-x sum_{k<n} x^k / k! for whole n,
//                   the Student t sums of Abramowitz and Stegun 26.7.3 and 26.7.4 (checked
//                   against Simpson integration of the density), and for F with df1 = 2
//                   P(F > f) = (d2 / (d2 + 2f))^(d2/2).
//   inverse normal: python3's statistics.NormalDist().inv_cdf.
//   Student tail:   students_t_tail.txt, written by make_students_t_tail.py with mpmath.
// The tolerances reflect the Lanczos log-gamma (about 1e-10 absolute for large arguments), which
// every incomplete gamma and beta value inherits through its prefactor.
#include "XException.h"
#include "XSpecialFuncts.h"

#include "ReferenceCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Real1 {
    double x, ref, tol;
};
struct Real2 {
    double a, x, ref, tol;
};
struct Real3 {
    double a, b, x, ref, tol;
};
struct Int1 {
    int n;
    double ref, tol;
};
struct IntReal {
    int n;
    double x, ref, tol;
};
struct IntIntReal {
    int n, k;
    double x, ref, tol;
};

} // namespace

TEST(SpecialFunctsTest, LnGammaAgainstLgamma) {
    // lgamma
    const Real1 cases[] = {
        {0.1, 2.2527126517342055, 1e-13},
        {0.5, 0.5723649429247004, 3e-13},
        {1.0, 0.0, 1e-14},
        {1.5, -0.12078223763524543, 3e-13},
        {2.0, 0.0, 1e-14},
        {3.7, 1.4280723266653883, 1e-14},
        {10.0, 12.801827480081467, 3e-13},
        {33.25, 82.42923834590904, 3e-12},
        {100.0, 359.1342053695754, 1e-12},
        {1000.0, 5905.220423209181, 1e-13},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Close(LnGamma(c.x), c.ref, c.tol)) << "LnGamma(" << c.x << ")";
}

TEST(SpecialFunctsTest, FactorialsAgainstExactValues) {
    // exact (32! and above rounded to double); from 33 on the value is exp(LnGamma(n + 1))
    const Int1 factrl[] = {
        {0, 1.0, 1e-14},
        {1, 1.0, 1e-14},
        {2, 2.0, 1e-14},
        {4, 24.0, 1e-14},
        {5, 120.0, 1e-14},
        {10, 3628800.0, 1e-14},
        {20, 2.43290200817664e+18, 1e-14},
        {32, 2.631308369336935e+35, 1e-14},
        {33, 8.683317618811886e+36, 1e-10},
        {50, 3.0414093201713376e+64, 3e-10},
    };
    for (const auto& c : factrl)
        EXPECT_TRUE(Close(Factrl(c.n), c.ref, c.tol)) << "Factrl(" << c.n << ")";
    // The table holds whole numbers exactly as long as they fit a 64-bit integer.
    std::uint64_t exact = 1;
    for (int n = 1; n <= 20; ++n) {
        exact *= static_cast<std::uint64_t>(n);
        EXPECT_EQ(Factrl(n), static_cast<double>(exact)) << "Factrl(" << n << ")";
    }
    // lgamma
    const Int1 lnFactrl[] = {
        {0, 0.0, 1e-14},
        {1, 0.0, 1e-14},
        {2, 0.6931471805599453, 1e-14},
        {10, 15.104412573075516, 3e-13},
        {50, 148.47776695177302, 3e-12},
        {100, 363.73937555556347, 1e-12},
        {101, 368.35449607240474, 1e-12},
        {170, 706.5730622457874, 1e-12},
    };
    for (const auto& c : lnFactrl)
        EXPECT_TRUE(Close(LnFactrl(c.n), c.ref, c.tol)) << "LnFactrl(" << c.n << ")";
}

TEST(SpecialFunctsTest, BicoAgainstPascalsTriangle) {
    // Pascal's triangle in doubles is exact up to 2^53 and correctly rounded sums beyond.
    constexpr int N = 100;
    std::vector<std::vector<double>> pascal(N + 1);
    for (int n = 0; n <= N; ++n) {
        pascal[n].assign(n + 1, 1.0);
        for (int k = 1; k < n; ++k)
            pascal[n][k] = pascal[n - 1][k - 1] + pascal[n - 1][k];
    }
    for (int n = 0; n <= N; ++n) {
        for (int k = 0; k <= n; ++k) {
            // Rounded to whole numbers, exact while the log-gamma error stays below one half.
            if (n <= 37)
                EXPECT_EQ(Bico(n, k), pascal[n][k]) << n << " choose " << k;
            else
                EXPECT_TRUE(Close(Bico(n, k), pascal[n][k], 1e-10)) << n << " choose " << k;
        }
    }
}

// Each test runs in a fresh process, so the worker threads here are the first to reach the
// factorial tables: under ThreadSanitizer a fill that is not safe fails, and every thread must
// read the values the step-by-step products and ln Gamma(n + 1) give.
TEST(SpecialFunctsTest, FactorialTablesFromManyThreadsAtColdStart) {
    constexpr int kThreads = 8;
    constexpr int kTop = 110;
    std::vector<std::vector<double>> factorials(kThreads), lnFactorials(kThreads);
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            // Half the threads go down the range, so that both tables are met first at either end.
            for (int i = 0; i <= kTop; ++i) {
                const int n = t % 2 == 0 ? i : kTop - i;
                factorials[t].push_back(Factrl(n));
                lnFactorials[t].push_back(LnFactrl(n));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The references come without the tables: products step by step up to 32!, then
    // exp(ln Gamma(n + 1)) as beyond the table.
    std::vector<double> factorial(kTop + 1, 1.0), lnFactorial(kTop + 1, 0.0);
    for (int n = 1; n <= kTop; ++n)
        factorial[n] = n <= 32 ? factorial[n - 1] * n : std::exp(LnGamma(n + 1.0));
    for (int n = 2; n <= kTop; ++n)
        lnFactorial[n] = LnGamma(n + 1.0);
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i <= kTop; ++i) {
            const int n = t % 2 == 0 ? i : kTop - i;
            EXPECT_TRUE(same(factorials[t][i], factorial[n])) << "thread " << t << ", " << n << "!";
            EXPECT_TRUE(same(lnFactorials[t][i], lnFactorial[n]))
                << "thread " << t << ", ln " << n << "!";
        }
    }
}

TEST(SpecialFunctsTest, BetaxAgainstClosedForms) {
    // exact: B(2, 3) = 1/12, B(1/2, 1/2) = pi, B(1/2, 3/2) = pi/2, B(5, 7) = 1/2310
    const Real2 cases[] = {
        {2.0, 3.0, 0.08333333333333333, 1e-14},
        {0.5, 0.5, 3.141592653589793, 3e-13},
        {0.5, 1.5, 1.5707963267948966, 3e-13},
        {5.0, 7.0, 0.0004329004329004329, 1e-11},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Close(Betax(c.a, c.x), c.ref, c.tol)) << "Betax(" << c.a << ", " << c.x << ")";
}

TEST(SpecialFunctsTest, IncompleteGammaOnBothBranches) {
    // closed form for whole a; erf(sqrt x) for a = 1/2; for a = 5/2:
    // erf(sqrt x) - 2 sqrt(x/pi) e^-x (1 + 2x/3). Cases on both sides of x = a + 1.
    const Real2 p[] = {
        {1.0, 0.5, 0.3934693402873666, 1e-14},    {1.0, 3.0, 0.950212931632136, 1e-14},
        {3.0, 1.0, 0.08030139707139419, 1e-14},   {3.0, 2.5, 0.45618688411667047, 1e-14},
        {3.0, 10.0, 0.9972306042844884, 1e-14},   {10.0, 5.0, 0.03182805730620481, 3e-12},
        {10.0, 10.5, 0.6028674006491893, 3e-12},  {10.0, 25.0, 0.9997785233617512, 1e-14},
        {30.0, 20.0, 0.02181821752555739, 1e-10}, {30.0, 45.0, 0.9926628007022035, 1e-12},
        {0.5, 0.01, 0.1124629160182849, 3e-13},   {0.5, 0.25, 0.5204998778130465, 3e-13},
        {0.5, 1.0, 0.8427007929497149, 3e-13},    {0.5, 1.5, 0.9167354833364496, 3e-14},
        {0.5, 4.0, 0.9953222650189527, 1e-14},    {0.5, 16.0, 0.9999999845827421, 1e-14},
        {2.5, 0.5, 0.03743422675270369, 1e-14},   {2.5, 1.0, 0.15085496391539044, 1e-14},
        {2.5, 2.0, 0.4505840486472197, 1e-14},
    };
    for (const auto& c : p)
        EXPECT_TRUE(Close(GammaP(c.a, c.x), c.ref, c.tol))
            << "GammaP(" << c.a << ", " << c.x << ")";
    const Real2 q[] = {
        {1.0, 0.5, 0.6065306597126334, 1e-14},    {1.0, 3.0, 0.049787068367863944, 1e-14},
        {3.0, 1.0, 0.9196986029286058, 1e-14},    {3.0, 2.5, 0.5438131158833295, 1e-14},
        {3.0, 10.0, 0.002769395715511576, 1e-14}, {10.0, 5.0, 0.9681719426937951, 1e-13},
        {10.0, 10.5, 0.39713259935081063, 3e-12}, {10.0, 25.0, 0.00022147663824878357, 3e-12},
        {30.0, 20.0, 0.9781817824744427, 3e-12},  {30.0, 45.0, 0.007337199297796504, 1e-10},
        {0.5, 0.01, 0.8875370839817152, 3e-14},   {0.5, 0.25, 0.4795001221869535, 3e-13},
        {0.5, 1.0, 0.15729920705028513, 1e-12},   {0.5, 1.5, 0.08326451666355043, 3e-13},
        {0.5, 4.0, 0.004677734981047265, 3e-13},  {0.5, 16.0, 1.541725790028002e-08, 3e-13},
    };
    for (const auto& c : q)
        EXPECT_TRUE(Close(GammaQ(c.a, c.x), c.ref, c.tol))
            << "GammaQ(" << c.a << ", " << c.x << ")";
    for (double a : {0.5, 1.0, 7.5}) {
        EXPECT_EQ(GammaP(a, 0.0), 0.0);
        EXPECT_EQ(GammaQ(a, 0.0), 1.0);
    }
}

TEST(SpecialFunctsTest, SeriesAndContinuedFractionReportLnGammaOfA) {
    double gamser = -1.0, gammcf = -1.0, gln = -1.0;
    GammaPSeries(gamser, 2.5, 1.0, gln);
    EXPECT_TRUE(Close(gamser, 0.15085496391539044, 1e-14));
    EXPECT_EQ(gln, LnGamma(2.5));
    GammaQCF(gammcf, 3.0, 10.0, gln);
    EXPECT_TRUE(Close(gammcf, 0.002769395715511576, 1e-14));
    EXPECT_EQ(gln, LnGamma(3.0));
    // At x = 0 both give 0 and leave gln alone.
    gln = 42.0;
    GammaPSeries(gamser, 2.5, 0.0, gln);
    GammaQCF(gammcf, 2.5, 0.0, gln);
    EXPECT_EQ(gamser, 0.0);
    EXPECT_EQ(gammcf, 0.0);
    EXPECT_EQ(gln, 42.0);
}

TEST(SpecialFunctsTest, IncompleteBetaAgainstBinomialSumsAndArcsine) {
    // exact binomial sums for whole a, b; (2/pi) asin(sqrt x) for a = b = 1/2 (math)
    const Real3 cases[] = {
        {1.0, 1.0, 0.3, 0.3, 1e-14},
        {2.0, 3.0, 0.25, 0.26171875, 1e-14},
        {2.0, 3.0, 0.75, 0.94921875, 1e-14},
        {5.0, 5.0, 0.5, 0.5, 3e-12},
        {10.0, 3.0, 0.8, 0.5583457484800002, 1e-11},
        {3.0, 10.0, 0.1, 0.11086997774500001, 1e-11},
        {20.0, 30.0, 0.375, 0.36599630383627557, 1e-10},
        {1.0, 40.0, 0.0625, 0.924342662105164, 1e-12},
        {0.5, 0.5, 0.1, 0.20483276469913345, 3e-13},
        {0.5, 0.5, 0.5, 0.5000000000000001, 3e-13},
        {0.5, 0.5, 0.9, 0.7951672353008666, 1e-13},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Close(BetaI(c.a, c.b, c.x), c.ref, c.tol))
            << "BetaI(" << c.a << ", " << c.b << ", " << c.x << ")";
    // The prefactor is 0 at both ends: no logarithm of 0 is taken.
    for (double a : {0.5, 2.0, 30.0}) {
        EXPECT_EQ(BetaI(a, 3.0, 0.0), 0.0);
        EXPECT_EQ(BetaI(a, 3.0, 1.0), 1.0);
    }
}

TEST(SpecialFunctsTest, ErrorFunctionsAgainstMathErf) {
    // erf
    const Real1 erf[] = {
        {0.0, 0.0, 1e-14},
        {0.1, 0.1124629160182849, 3e-13},
        {0.5, 0.5204998778130465, 3e-13},
        {1.0, 0.8427007929497149, 3e-13},
        {-1.0, -0.8427007929497149, 3e-13},
        {2.0, 0.9953222650189527, 1e-14},
        {-2.5, -0.999593047982555, 1e-14},
        {4.0, 0.9999999845827421, 1e-14},
    };
    for (const auto& c : erf)
        EXPECT_TRUE(Close(Erfx(c.x), c.ref, c.tol)) << "Erfx(" << c.x << ")";
    const Real1 erfc[] = {
        {0.0, 1.0, 1e-14},
        {0.1, 0.8875370839817152, 3e-14},
        {0.5, 0.4795001221869535, 3e-13},
        {1.0, 0.15729920705028513, 1e-12},
        {-1.0, 1.842700792949715, 1e-13},
        {2.0, 0.004677734981047265, 3e-13},
        {-2.5, 1.999593047982555, 1e-14},
        {4.0, 1.541725790028002e-08, 3e-13},
        {5.0, 1.5374597944280351e-12, 3e-13},
    };
    for (const auto& c : erfc)
        EXPECT_TRUE(Close(Erfcx(c.x), c.ref, c.tol)) << "Erfcx(" << c.x << ")";
}

TEST(SpecialFunctsTest, NormalDistributionAgainstErfcIncludingTheLowerTail) {
    // erf: 0.5 erfc(-x / sqrt 2), accurate in both tails
    const Real1 cases[] = {
        {0.0, 0.5, 1e-14},
        {0.5, 0.6914624612740131, 1e-13},
        {-0.5, 0.3085375387259869, 1e-13},
        {1.0, 0.8413447460685429, 1e-13},
        {-1.0, 0.15865525393145707, 3e-13},
        {1.959963984540054, 0.975, 1e-14},
        {-3.0, 0.0013498980316300957, 3e-13},
        {5.0, 0.9999997133484281, 1e-14},
        {-5.0, 2.866515718791946e-07, 3e-13},
        {-8.0, 6.220960574271819e-16, 3e-13},
        {-10.0, 7.619853024160593e-24, 3e-13},
        {-20.0, 2.7536241186063314e-89, 3e-13},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Close(NormalP(c.x), c.ref, c.tol)) << "NormalP(" << c.x << ")";
}

TEST(SpecialFunctsTest, ChiSquareAgainstClosedForms) {
    // closed form: e^(-x/2) sums for even df, erfc(sqrt(x/2)) for df = 1,
    // erfc(sqrt(x/2)) + sqrt(2x/pi) e^(-x/2) for df = 3
    const IntReal p[] = {
        {1, 0.5, 0.5204998778130465, 3e-13},   {1, 3.84, 0.9499564787512949, 1e-14},
        {2, 1.0, 0.3934693402873666, 1e-14},   {2, 5.991, 0.9499883849734209, 1e-14},
        {4, 9.488, 0.9500055944220054, 1e-14}, {10, 20.0, 0.970747311923039, 1e-14},
        {3, 0.1, 0.008162576268123556, 1e-14},
    };
    for (const auto& c : p)
        EXPECT_TRUE(Close(ChiSquareP(c.n, c.x), c.ref, c.tol))
            << "ChiSquareP(" << c.n << ", " << c.x << ")";
    const IntReal q[] = {
        {1, 0.5, 0.4795001221869535, 3e-13},    {1, 3.84, 0.05004352124870509, 3e-13},
        {2, 1.0, 0.6065306597126334, 1e-14},    {2, 5.991, 0.05001161502657909, 1e-14},
        {4, 9.488, 0.04999440557799464, 1e-14}, {10, 20.0, 0.029252688076961072, 1e-14},
        {3, 0.1, 0.9918374237318764, 1e-14},
    };
    for (const auto& c : q)
        EXPECT_TRUE(Close(ChiSquarePC(c.n, c.x), c.ref, c.tol))
            << "ChiSquarePC(" << c.n << ", " << c.x << ")";
}

TEST(SpecialFunctsTest, StudentsTAgainstFiniteSums) {
    // closed form (Abramowitz and Stegun 26.7.3, 26.7.4); t = 2.228138851986 is the tabled
    // two-sided 5% point for 10 degrees of freedom
    const IntReal p[] = {
        {1, 0.0, 0.5, 1e-14},
        {1, 1.0, 0.75, 1e-13},
        {1, -3.0, 0.10241638234956672, 3e-13},
        {2, 0.5, 0.6666666666666666, 1e-13},
        {2, 2.0, 0.908248290463863, 3e-14},
        {3, 1.5, 0.8847080673775884, 3e-14},
        {4, -2.5, 0.03338327240599407, 3e-13},
        {5, 2.0, 0.9490302605850708, 1e-14},
        {10, 2.228138851986, 0.9749999999999883, 1e-14},
        {10, -1.0, 0.17044656615102993, 3e-13},
        {29, 3.5, 0.9992377768426727, 1e-14},
        {30, 0.25, 0.5978542954597125, 3e-13},
        {60, 4.0, 0.9999118388064681, 1e-14},
    };
    for (const auto& c : p)
        EXPECT_TRUE(Close(StudentsTP(c.n, c.x), c.ref, c.tol))
            << "StudentsTP(" << c.n << ", " << c.x << ")";
    const IntReal pc[] = {
        {1, 0.0, 1.0, 1e-14},
        {1, 1.0, 0.5, 3e-13},
        {1, -3.0, 0.20483276469913345, 3e-13},
        {2, 0.5, 0.6666666666666666, 1e-13},
        {2, 2.0, 0.18350341907227397, 3e-13},
        {3, 1.5, 0.23058386524482305, 3e-13},
        {4, -2.5, 0.06676654481198814, 3e-13},
        {5, 2.0, 0.10193947882985836, 3e-13},
        {10, 2.228138851986, 0.0500000000000233, 3e-13},
        {10, -1.0, 0.34089313230205986, 3e-13},
        {29, 3.5, 0.0015244463146546054, 3e-12},
        {30, 0.25, 0.8042914090805751, 1e-12},
        {60, 4.0, 0.00017632238706397413, 3e-12},
    };
    for (const auto& c : pc)
        EXPECT_TRUE(Close(StudentsTPC(c.n, c.x), c.ref, c.tol))
            << "StudentsTPC(" << c.n << ", " << c.x << ")";
}

TEST(SpecialFunctsTest, StudentsTwoSidedTailAgainstMpmathTable) {
    // The tail is taken directly, never as 1 - P(T <= t): 1e-12 relative from 1 down to 1e-300,
    // for 1 to 10^6 degrees of freedom, t from 1e-300 to 6e299 (where t^2 overflows).
    std::ifstream in(ORVANEL_SOURCE_DIR "/tests/dist/students_t_tail.txt");
    ASSERT_TRUE(in) << "students_t_tail.txt";
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int df = 0;
        double t = 0, p = 0;
        ASSERT_TRUE(fields >> df >> t >> p) << line;
        EXPECT_TRUE(Close(StudentsTPC(df, t), p, 1e-12))
            << "StudentsTPC(" << df << ", " << t << ")";
        EXPECT_TRUE(Close(StudentsTPC(df, -t), p, 1e-12))
            << "StudentsTPC(" << df << ", " << -t << ")";
        ++rows;
    }
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(std::isnan(StudentsTPC(5, std::nan(""))));
    EXPECT_TRUE(std::isnan(StudentsTPC(0, 1.0)));
    EXPECT_EQ(StudentsTPC(5, std::numeric_limits<double>::infinity()), 0.0);
}

TEST(SpecialFunctsTest, FAndBinomialAgainstClosedForms) {
    // closed form (d2 / (d2 + 2f))^(d2/2) for df1 = 2; the Student t two-sided tail for df1 = 1
    const IntIntReal f[] = {
        {2, 2, 1.0, 0.5, 1e-14},
        {2, 4, 3.0, 0.16, 1e-14},
        {2, 10, 0.5, 0.6209213230591552, 1e-14},
        {2, 7, 4.5, 0.055388958721628086, 1e-14},
        {1, 5, 4.0, 0.10193947882985836, 3e-13},
        {1, 10, 2.25, 0.1645073264454402, 1e-12},
    };
    for (const auto& c : f)
        EXPECT_TRUE(Close(FDistP(c.n, c.k, c.x), c.ref, c.tol))
            << "FDistP(" << c.n << ", " << c.k << ", " << c.x << ")";
    // exact: sum_{j < k} C(n, j) p^j (1 - p)^(n - j)
    const IntIntReal binomial[] = {
        {10, 1, 0.25, 0.056313514709472656, 3e-12}, {10, 3, 0.25, 0.5255928039550781, 3e-12},
        {10, 10, 0.5, 0.9990234375, 1e-14},         {20, 12, 0.625, 0.3171288417157319, 3e-11},
        {40, 5, 0.0625, 0.8977481033777063, 3e-12},
    };
    for (const auto& c : binomial)
        EXPECT_TRUE(Close(BinomialP(c.n, c.k, c.x), c.ref, c.tol))
            << "BinomialP(" << c.n << ", " << c.k << ", " << c.x << ")";
}

TEST(SpecialFunctsTest, PercNormalAgainstInverseCdfAndInvertsNormalP) {
    // inverse normal
    const Real1 cases[] = {
        {0.5, 0.0, 1e-14},
        {0.975, 1.9599639845400536, 1e-13},
        {0.025, -1.9599639845400538, 1e-13},
        {0.9, 1.2815515655446008, 3e-13},
        {0.001, -3.090232306167813, 3e-14},
        {0.999, 3.090232306167813, 3e-14},
        {1e-06, -4.753424308822899, 1e-14},
        {0.999999, 4.753424308817089, 3e-12},
        {0.3, -0.5244005127080407, 3e-13},
        {1e-12, -7.034483825301132, 1e-14},
        {1e-20, -9.262340089798405, 1e-14},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Close(PercNormal(c.x), c.ref, c.tol)) << "PercNormal(" << c.x << ")";
    // Upper tails are limited by the rounding of p close to 1; lower tails are not.
    for (double x : {-8.0, -5.0, -1.96, -1.0, -0.25, 0.3, 1.0, 1.96, 3.0})
        EXPECT_TRUE(Close(PercNormal(NormalP(x)), x, 1e-13)) << x;
}

TEST(SpecialFunctsTest, SymmetriesOfTheDistributionFunctions) {
    // Complements are compared absolutely: 1 - P loses the relative precision of a small tail.
    for (double x : {0.1, 0.7, 1.5, 3.0}) {
        EXPECT_NEAR(NormalP(-x) + NormalP(x), 1.0, 1e-15) << x;
        EXPECT_EQ(Erfx(-x), -Erfx(x)) << x;
        EXPECT_NEAR(Erfcx(-x) + Erfcx(x), 2.0, 1e-15) << x;
    }
    for (int df : {1, 4, 17}) {
        EXPECT_EQ(StudentsTP(df, 0.0), 0.5);
        for (double t : {0.3, 1.0, 2.5}) {
            EXPECT_NEAR(StudentsTP(df, t) + StudentsTP(df, -t), 1.0, 1e-15) << df << " " << t;
            EXPECT_NEAR(StudentsTPC(df, -t), 2.0 * (1.0 - StudentsTP(df, t)), 1e-15)
                << df << " " << t;
        }
    }
}

TEST(SpecialFunctsTest, DomainErrorsAndNonConvergenceThrowTheirMessages) {
    double out = 0.0, gln = 0.0;
    const struct {
        const char* call;
        std::function<void()> f;
        const char* message;
    } cases[] = {
        {"Factrl(-1)", [] { Factrl(-1); }, "Funtion Factrl::Invalid arguement!"},
        {"LnFactrl(-1)", [] { LnFactrl(-1); }, "Function LnFactrl::Invalid arguement!"},
        {"Bico(3, 5)", [] { Bico(3, 5); }, "Function LnFactrl::Invalid arguement!"},
        {"Bico(3, -1)", [] { Bico(3, -1); }, "Function LnFactrl::Invalid arguement!"},
        {"GammaP(1, -1)", [] { GammaP(1.0, -1.0); }, "Function GammaP::Invalid arguement!"},
        {"GammaP(0, 1)", [] { GammaP(0.0, 1.0); }, "Function GammaP::Invalid arguement!"},
        {"GammaQ(1, -1)", [] { GammaQ(1.0, -1.0); }, "Function GammaQ::Invalid arguement!"},
        {"GammaQ(-2, 1)", [] { GammaQ(-2.0, 1.0); }, "Function GammaQ::Invalid arguement!"},
        {"ChiSquareP(0, 1)", [] { ChiSquareP(0, 1.0); }, "Function GammaP::Invalid arguement!"},
        {"BetaI(2, 3, 1.5)", [] { BetaI(2.0, 3.0, 1.5); }, "Function BetaI::bad arguements!"},
        {"BetaI(2, 3, -0.1)", [] { BetaI(2.0, 3.0, -0.1); }, "Function BetaI::bad arguements!"},
        // Very large parameters exhaust the 100 iterations of each expansion.
        {"GammaP(200, 200)", [] { GammaP(200.0, 200.0); },
         "Function GammaPSeries::Not convergent!"},
        {"GammaPSeries(1000, 900)", [&] { GammaPSeries(out, 1000.0, 900.0, gln); },
         "Function GammaPSeries::Not convergent!"},
        {"GammaQ(3e4, 30002)", [] { GammaQ(3e4, 30002.0); }, "Function GammaQCF::Not convergent!"},
        {"GammaQCF(1e5, 100002)", [&] { GammaQCF(out, 1e5, 100002.0, gln); },
         "Function GammaQCF::Not convergent!"},
        {"BetaI(2e4, 2e4, 0.5)", [] { BetaI(2e4, 2e4, 0.5); }, "Function BetaICF::Not convergent!"},
        {"BetaICF(2e4, 2e4, 0.5)", [] { BetaICF(2e4, 2e4, 0.5); },
         "Function BetaICF::Not convergent!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.f), c.message) << c.call;
}
