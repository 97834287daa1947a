// Special functions: log-gamma, factorials with their tables, incomplete gamma and
// beta functions, and the distribution functions built on them.
#include "XSpecialFuncts.h"

#include "XException.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// Shared by the iterative evaluations.
constexpr int ITMAX = 100;
constexpr double EPS = 1e-14;
constexpr double FPMIN = 1e-30;

constexpr int FACTRL_CACHED = 32;
constexpr int LNFACTRL_CACHED = 100;

// Keeps a Lentz partial value away from zero so that the next division stays finite.
double AwayFromZero(double v) {
    return std::fabs(v) < FPMIN ? FPMIN : v;
}

// exp(-x + a ln x - ln Gamma(a)), the common prefactor of the incomplete gamma evaluations.
double GammaPrefactor(double a, double x, double gln) {
    return std::exp(-x + a * std::log(x) - gln);
}

// How far a Lentz evaluation of the incomplete beta fraction goes, in its own precision.
template <typename Real> struct FractionLimits {
    int steps;
    Real tolerance;
    Real floor; // partial values are kept at least this far from 0
    const char* failure;
};

// The continued fraction of I_x(a, b) by the modified Lentz method, from its first denominator
// 1 - (a + b) x / (a + 1), which the caller forms as its precision allows.
template <typename Real>
Real BetaFraction(Real a, Real b, Real x, Real first, const FractionLimits<Real>& limits) {
    const auto away = [&](Real v) { return std::fabs(v) < limits.floor ? limits.floor : v; };
    const Real qab = a + b;
    const Real qap = a + 1;
    const Real qam = a - 1;
    Real c = 1;
    Real d = 1 / away(first);
    Real h = d;
    for (int m = 1; m <= limits.steps; ++m) {
        const int m2 = 2 * m;
        Real aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 / away(1 + aa * d);
        c = away(1 + aa / c);
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 / away(1 + aa * d);
        c = away(1 + aa / c);
        const Real del = d * c;
        h *= del;
        if (std::fabs(del - 1) < limits.tolerance) return h;
    }
    throw CXException(limits.failure);
}

bool OutsideGammaDomain(double a, double x) {
    return x < 0.0 || a <= 0.0;
}

} // namespace

double LnGamma(double x) {
    static const double cof[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                  -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
    double y = x;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (double c : cof)
        ser += c / ++y;
    return -tmp + std::log(2.5066282746310005 * ser / x);
}

namespace {

// The tables are built whole on first use: a function-local static is initialised once, so
// worker threads that reach it first all see it complete.
const std::array<double, FACTRL_CACHED + 1>& FactorialTable() {
    static const std::array<double, FACTRL_CACHED + 1> table = [] {
        std::array<double, FACTRL_CACHED + 1> t{};
        t[0] = 1.0;
        for (int k = 1; k <= FACTRL_CACHED; ++k)
            t[k] = t[k - 1] * k;
        return t;
    }();
    return table;
}

// Entries 0 and 1 are never read: ln 0! = ln 1! = 0 is returned directly.
const std::array<double, LNFACTRL_CACHED + 1>& LnFactorialTable() {
    static const std::array<double, LNFACTRL_CACHED + 1> table = [] {
        std::array<double, LNFACTRL_CACHED + 1> t{};
        for (int n = 2; n <= LNFACTRL_CACHED; ++n)
            t[n] = LnGamma(n + 1.0);
        return t;
    }();
    return table;
}

} // namespace

double Factrl(int n) {
    if (n < 0) throw CXException("Funtion Factrl::Invalid arguement!");
    if (n > FACTRL_CACHED) return std::exp(LnGamma(n + 1.0));
    return FactorialTable()[n];
}

double LnFactrl(int n) {
    if (n < 0) throw CXException("Function LnFactrl::Invalid arguement!");
    if (n <= 1) return 0.0;
    if (n > LNFACTRL_CACHED) return LnGamma(n + 1.0);
    return LnFactorialTable()[n];
}

double Bico(int n, int k) {
    return std::floor(0.5 + std::exp(LnFactrl(n) - LnFactrl(k) - LnFactrl(n - k)));
}

double Betax(double z, double w) {
    return std::exp(LnGamma(z) + LnGamma(w) - LnGamma(z + w));
}

double GammaP(double a, double x) {
    if (OutsideGammaDomain(a, x)) throw CXException("Function GammaP::Invalid arguement!");
    double gln;
    if (x < a + 1.0) {
        double gamser;
        GammaPSeries(gamser, a, x, gln);
        return gamser;
    }
    double gammcf;
    GammaQCF(gammcf, a, x, gln);
    return 1.0 - gammcf;
}

double GammaQ(double a, double x) {
    if (OutsideGammaDomain(a, x)) throw CXException("Function GammaQ::Invalid arguement!");
    double gln;
    if (x < a + 1.0) {
        double gamser;
        GammaPSeries(gamser, a, x, gln);
        return 1.0 - gamser;
    }
    double gammcf;
    GammaQCF(gammcf, a, x, gln);
    return gammcf;
}

void GammaPSeries(double& gamser, double a, double x, double& gln) {
    if (x <= 0.0) {
        gamser = 0.0;
        return;
    }
    gln = LnGamma(a);
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    for (int n = 1; n <= ITMAX; ++n) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * EPS) {
            gamser = sum * GammaPrefactor(a, x, gln);
            return;
        }
    }
    // A partial sum would be a silently wrong probability (very large a near x).
    throw CXException("Function GammaPSeries::Not convergent!");
}

void GammaQCF(double& gammcf, double a, double x, double& gln) {
    if (x <= 0.0) {
        gammcf = 0.0;
        return;
    }
    gln = LnGamma(a);
    double b = x + 1.0 - a;
    double c = 1.0 / FPMIN;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= ITMAX; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = AwayFromZero(an * d + b);
        c = AwayFromZero(b + an / c);
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < EPS) {
            gammcf = GammaPrefactor(a, x, gln) * h;
            return;
        }
    }
    throw CXException("Function GammaQCF::Not convergent!");
}

double BetaI(double a, double b, double x) {
    if (x < 0.0 || x > 1.0) throw CXException("Function BetaI::bad arguements!");
    // At both ends the prefactor is 0 and no logarithm of 0 is taken.
    const double bt = (x == 0.0 || x == 1.0) ? 0.0
                                             : std::exp(LnGamma(a + b) - LnGamma(a) - LnGamma(b) +
                                                        a * std::log(x) + b * std::log(1.0 - x));
    if (x < (a + 1.0) / (a + b + 2.0)) return bt * BetaICF(a, b, x) / a;
    return 1.0 - bt * BetaICF(b, a, 1.0 - x) / b;
}

double BetaICF(double a, double b, double x) {
    return BetaFraction<double>(a, b, x, 1.0 - (a + b) * x / (a + 1.0),
                                {ITMAX, EPS, FPMIN, "Function BetaICF::Not convergent!"});
}

double Erfx(double x) {
    return x < 0.0 ? -GammaP(0.5, x * x) : GammaP(0.5, x * x);
}

double Erfcx(double x) {
    return x < 0.0 ? 1.0 + GammaP(0.5, x * x) : GammaQ(0.5, x * x);
}

double NormalP(double x) {
    const double sqrt2 = std::sqrt(2.0);
    if (x >= 0.0) return 0.5 + 0.5 * Erfx(x / sqrt2);
    // 0.5 - 0.5 erf(|x|/sqrt2) would cancel to nothing in the lower tail (0 at x = -10).
    return 0.5 * Erfcx(-x / sqrt2);
}

double ChiSquareP(int df, double x) {
    return GammaP(0.5 * df, 0.5 * x);
}

double ChiSquarePC(int df, double x) {
    return GammaQ(0.5 * df, 0.5 * x);
}

double StudentsTP(int df, double t) {
    const double h = StudentsTPC(df, t);
    return t >= 0.0 ? 1.0 - 0.5 * h : 0.5 * h;
}

namespace {
// The Student tail in the form I_x(a, 1/2), a = df / 2, x = df / (df + t^2), y = 1 - x, with the
// logarithms of x and y taken without forming 1 - x and without overflow of t^2.
struct TailArguments {
    double x = 0;
    double y = 0;
    double logX = 0;
    double logY = 0;
};

TailArguments StudentsTailArguments(double df, double t) {
    TailArguments g;
    // Beyond 2^500, t^2 / df would overflow; its inverse r = df / t^2 is then below 2^-969.
    if (t < 0x1p500) {
        const double q = t * t / df;
        g.logX = -std::log1p(q);
        g.logY = -std::log1p(1 / q);
        g.x = 1 / (1 + q);
        g.y = q / (1 + q);
        return g;
    }
    const double r = df / t / t;
    g.logY = -std::log1p(r);
    g.logX = std::log(df) - 2 * std::log(t) + g.logY;
    g.x = std::exp(g.logX);
    g.y = 1 / (1 + r);
    return g;
}

// 1 / (a B(a, 1/2)) = Gamma(a + 1/2) / (Gamma(a + 1) sqrt(pi)) for a = df / 2. Up to a = 20 by the
// ratio of successive values, (a + 1/2) / (a + 1), from a = 1/2 or 1 (at most 40 roundings);
// above, by the asymptotic series of ln Gamma(a + 1/2) - ln Gamma(a), whose first omitted term
// is below 1e-19 there. The difference of two log-gamma values would lose digits for large a.
double InverseBetaHalf(int df) {
    constexpr double kPi = 3.14159265358979323846;
    if (df <= 40) {
        double c = df % 2 == 1 ? 2 / kPi : 0.5;
        for (int k = 2 - df % 2; k < df; k += 2) {
            const double a = 0.5 * k;
            c = c * (a + 0.5) / (a + 1);
        }
        return c;
    }
    const double a = 0.5 * df;
    const double w = 1 / (a * a);
    // (2^(1-k) - 2) B_k / (k (k - 1)) for k = 2, 4, ..., 12, each over a^(k-1).
    const double series =
        (-1.0 / 8 +
         w * (1.0 / 192 +
              w * (-1.0 / 640 + w * (17.0 / 14336 + w * (-31.0 / 18432 + w * (691.0 / 180224)))))) /
        a;
    return std::exp(series - 0.5 * std::log(a * kPi));
}

// The continued fraction of I_x(a, b) (modified Lentz), to 1e-15. For large a and x near 1 the
// steps 1 + aa d cancel to about 1 - x, so in double they would cost up to 1e-10 at a = 5e5: the
// 64-bit significand of x86's long double keeps the error below 1e-12 for df up to 10^6 (a
// platform whose long double is double keeps about 1e-11 there, and 1e-12 up to df = 10^4).
double TailFraction(double a, double b, double x, double y) {
    const long double A = a, B = b, X = x;
    // For x near 1, 1 - (a + b) x / (a + 1) is (1 - b + (a + b) y) / (a + 1), which does not
    // cancel.
    const long double first = x > 0.5 ? (1 - B + (A + B) * y) / (A + 1) : 1 - (A + B) * X / (A + 1);
    return static_cast<double>(BetaFraction<long double>(
        A, B, X, first, {1000000, 1e-15L, 1e-300L, "Function StudentsTPC::Not convergent!"}));
}
} // namespace

double StudentsTPC(int df, double t) {
    t = std::fabs(t);
    if (std::isnan(t) || df <= 0) return std::numeric_limits<double>::quiet_NaN();
    if (t == 0) return 1.0;
    if (std::isinf(t)) return 0.0;
    const double a = 0.5 * df;
    const TailArguments g = StudentsTailArguments(df, t);
    // x^a y^(1/2) / (a B(a, 1/2)), in one exponential so that no factor underflows on its own.
    const double front = std::exp(a * g.logX + 0.5 * g.logY) * InverseBetaHalf(df);
    if (g.x < (a + 1.0) / (a + 2.5)) return front * TailFraction(a, 0.5, g.x, g.y);
    // 1 - I_y(1/2, a): near 1, where the subtraction keeps the relative precision.
    return 1.0 - front * (a / 0.5) * TailFraction(0.5, a, g.y, g.x);
}

double FDistP(int df1, int df2, double f) {
    return BetaI(0.5 * df2, 0.5 * df1, df2 / (df2 + df1 * f));
}

double BinomialP(int n, int k, double p) {
    return 1.0 - BetaI(k, n - k + 1, p);
}

double PercNormal(double p) {
    const double q = p > 0.5 ? 1.0 - p : p;
    const double t = std::sqrt(-2.0 * std::log(q));
    // Abramowitz and Stegun 26.2.23 as the starting value.
    double x = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                       (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    if (p < 0.5) x = -x;
    const double s = std::sqrt(8.0 * std::atan(1.0));
    for (int i = 0; i < 10; ++i) {
        const double f = (NormalP(x) - p) / std::exp(-x * x / 2.0) * s;
        x -= f;
        if (std::fabs(f) <= 1e-20) break;
    }
    return x;
}
