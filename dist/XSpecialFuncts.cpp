// Special functions: log-gamma, factorials with their process-wide caches, incomplete gamma and
// beta functions, and the distribution functions built on them.
#include "XSpecialFuncts.h"

#include "XException.h"

#include <cmath>

namespace {

// Shared by the iterative evaluations.
constexpr int ITMAX = 100;
constexpr double EPS = 1e-14;
constexpr double FPMIN = 1e-30;

constexpr int FACTRL_CACHED = 32;
constexpr int LNFACTRL_CACHED = 100;

// Factorials are filled on demand; the count marks the highest entry filled so far.
double g_factrl[FACTRL_CACHED + 1] = {1.0, 1.0, 2.0, 6.0, 24.0};
int g_factrlTop = 4;

// An entry of 0 has not been computed yet (ln 0! and ln 1! are never read from here).
double g_lnFactrl[LNFACTRL_CACHED + 1] = {};

// Keeps a Lentz partial value away from zero so that the next division stays finite.
double AwayFromZero(double v) {
    return std::fabs(v) < FPMIN ? FPMIN : v;
}

// exp(-x + a ln x - ln Gamma(a)), the common prefactor of the incomplete gamma evaluations.
double GammaPrefactor(double a, double x, double gln) {
    return std::exp(-x + a * std::log(x) - gln);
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

double Factrl(int n) {
    if (n < 0) throw CXException("Funtion Factrl::Invalid arguement!");
    if (n > FACTRL_CACHED) return std::exp(LnGamma(n + 1.0));
    while (g_factrlTop < n) {
        const int k = g_factrlTop + 1;
        g_factrl[k] = g_factrl[k - 1] * k;
        g_factrlTop = k;
    }
    return g_factrl[n];
}

double LnFactrl(int n) {
    if (n < 0) throw CXException("Function LnFactrl::Invalid arguement!");
    if (n <= 1) return 0.0;
    if (n > LNFACTRL_CACHED) return LnGamma(n + 1.0);
    if (g_lnFactrl[n] == 0.0) g_lnFactrl[n] = LnGamma(n + 1.0);
    return g_lnFactrl[n];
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
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 / AwayFromZero(1.0 - qab * x / qap);
    double h = d;
    for (int m = 1; m <= ITMAX; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 / AwayFromZero(1.0 + aa * d);
        c = AwayFromZero(1.0 + aa / c);
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 / AwayFromZero(1.0 + aa * d);
        c = AwayFromZero(1.0 + aa / c);
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < EPS) return h;
    }
    throw CXException("Function BetaICF::Not convergent!");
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

double StudentsTPC(int df, double t) {
    return BetaI(0.5 * df, 0.5, df / (df + t * t));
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
