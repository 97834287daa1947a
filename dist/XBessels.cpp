// Bessel functions of fractional order by Steed's method and Temme's series, of integer order by
// rational approximations and recurrences, and the limiting Cramer-von Mises distribution.
#include "XBessels.h"

#include "XException.h"
#include "XSpecialFuncts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;

// Fractional-order routines.
constexpr double EPS = 1e-16;
// Stands in for a denominator that comes out as zero in the continued fractions, and is the
// arbitrary small start of the downward recurrences, where it cancels when the values are
// rescaled.
constexpr double FPMIN = 1e-30;
// Bounds the loops below, and keeps their i * i at 10^8 or less, inside a 32-bit int.
constexpr int MAXIT = 10000;
// Below this argument the Temme series converge quickly. From it on Steed's second continued
// fraction does, and it would slow down badly towards x = 0.
constexpr double XMIN = 2.0;

// Miller's downward recurrence: start order and rescaling bounds.
constexpr int ACC = 40;
constexpr double BIGNO = 1e10;
constexpr double BIGNI = 1e-10;

// Coefficients a0, a1, ... of a polynomial in y, evaluated as a0 + y(a1 + y(a2 + ...)).
template <int N> double Poly(const double (&a)[N], double y) {
    double r = a[N - 1];
    // Horner's rule from the highest coefficient down: {1, 2, 3} at y = 2 gives 3, then 2 + 2*3 =
    // 8, then 1 + 2*8 = 17. N comes from the array itself, so the loop follows a change in the
    // table's length.
    for (int i = N - 2; i >= 0; --i)
        r = a[i] + y * r;
    return r;
}

double Sign(double magnitude, double sign) {
    return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// sin(v)/v, sinh(v)/v and the like, with the limit 1 where v is too small to divide by.
double Ratio(double num, double v) {
    // The limit is returned without a look at num, so num has to be a function that behaves like v
    // near 0. This is the case xmu = 0, that is, a whole-numbered order.
    return std::fabs(v) < EPS ? 1.0 : num / v;
}

// v/sin(v), with the limit 1 where v itself is too small.
double OverSin(double v) {
    // The callers pass v = pi xmu with |xmu| <= 1/2, where the sine has its single zero at v = 0.
    return std::fabs(v) < EPS ? 1.0 : v / std::sin(v);
}

// Asymptotic amplitudes of J0/Y0 and J1/Y1 for arguments of 8 and more.
const double A0[] = {1.0, -0.1098628627e-2, 0.2734510407e-4, -0.2073370639e-5, 0.2093887211e-6};
const double B0[] = {-0.1562499995e-1, 0.1430488765e-3, -0.6911147651e-5, 0.7621095161e-6,
                     -0.934945152e-7};
const double A1[] = {1.0, 0.183105e-2, -0.3516396496e-4, 0.2457520174e-5, -0.240337019e-6};
const double B1[] = {0.04687499995, -0.2002690873e-3, 0.8449199096e-5, -0.88228987e-6,
                     0.105787412e-6};

// Rounded to nine digits like the coefficients it is used with: the approximations of orders 0 and
// 1 reach about eight digits, not full double precision.
constexpr double TWO_OVER_PI = 0.636619772;

// Terms of the large-argument form of orders 0 and 1 (|x| >= 8): z = 8/|x|, y = z^2, the
// phase-shifted argument and the amplitude sqrt(2/(pi |x|)).
struct Asymptotic {
    // Members are initialised in the order of this declaration, and y is computed from z, so z has
    // to stay in front of y.
    double z, y, xx, amplitude;
    Asymptotic(double ax, double shift)
        : z(8.0 / ax), y(z * z), xx(ax - shift), amplitude(std::sqrt(TWO_OVER_PI / ax)) {}
};

// Miller's downward recurrence for J_n, n >= 2, 0 < ax <= n.
double BesselJMiller(int n, double ax) {
    const double tox = 2.0 / ax;
    // The start order is even and well above n: for n = 2, sqrt(80) truncates to 8 and m = 2 * (10
    // / 2) = 10. It must be even because evenOrder starts as false, which fits the odd order m - 1
    // reached by the first step.
    const int m = 2 * ((n + static_cast<int>(std::sqrt(static_cast<double>(ACC * n)))) / 2);
    bool evenOrder = false;
    // Order m + 1 is taken as 0 and order m as 1. Going down, J outgrows the other solution of the
    // recurrence, so the error of this start dies out and a common factor remains, which the sum
    // removes.
    double bjp = 0.0, ans = 0.0, sum = 0.0, bj = 1.0;
    for (int j = m; j > 0; --j) {
        const double bjm = j * tox * bj - bjp;
        bjp = bj;
        bj = bjm;
        // All four values carry the same unknown factor, so they have to be scaled together;
        // leaving out ans or sum would spoil the quotient at the end.
        if (std::fabs(bj) > BIGNO) {
            bj *= BIGNI;
            bjp *= BIGNI;
            ans *= BIGNI;
            sum *= BIGNI;
        }
        // bj now holds order j - 1: the even orders enter the normalisation sum.
        if (evenOrder) sum += bj;
        evenOrder = !evenOrder;
        // After the shift bjp holds order j, so this picks up the unscaled J_n.
        if (j == n) ans = bjp;
    }
    // J_0 + 2 (J_2 + J_4 + ...) = 1 gives the scale. The sum already contains order 0 once and bj
    // now holds it, so 2 sum - bj counts it once and the other even orders twice.
    return ans / (2.0 * sum - bj);
}

// J_n and I_n are odd functions of x for odd n and even ones for even n, so callers compute with
// |x| and restore the sign here.
double OddSign(int n, double x, double v) {
    return (x < 0.0 && (n & 1)) ? -v : v;
}

// CF1 for I'_nu/I_nu by the modified Lentz method.
double BesselIKCF1(double x, double xnu) {
    const double xi = 1.0 / x;
    const double xi2 = 2.0 * xi;
    double h = xnu * xi;
    // At order 0 the leading term is 0, and 1 / c in the first pass would divide by it.
    if (h < FPMIN) h = FPMIN;
    double b = xi2 * xnu;
    double d = 0.0;
    double c = h;
    for (int i = 1; i <= MAXIT; ++i) {
        b += xi2;
        // With x > 0 and xnu >= 0 the terms here are positive, so neither denominator can vanish
        // and the guards of BesselJYCF1 are not needed.
        d = 1.0 / (b + d);
        c = b + 1.0 / c;
        const double del = c * d;
        h *= del;
        // EPS is smaller than the spacing of doubles next to 1 (1.1e-16 below it), so the loop
        // ends when del rounds to exactly 1.
        if (std::fabs(del - 1.0) < EPS) return h;
    }
    throw CXException("Bessel IK::x too large in bessik; try asymptotic expansion");
}

// The quantities both Temme series start from, in the order the series form them.
struct TemmeTerms {
    double xmu2, x2, pimu, fact, d, e, fact2, gam1, gam2, gampl, gammi;
};

// Needs x > 0 for the logarithm and |xmu| <= 1/2 for beschb. d is ln(2/x) and e is xmu ln(2/x);
// fact and fact2 become 1 at xmu = 0, so whole-numbered orders need no case of their own.
TemmeTerms StartTemme(double x, double xmu) {
    TemmeTerms t;
    t.xmu2 = xmu * xmu;
    t.x2 = 0.5 * x;
    t.pimu = PI * xmu;
    t.fact = OverSin(t.pimu);
    t.d = -std::log(t.x2);
    t.e = xmu * t.d;
    t.fact2 = Ratio(std::sinh(t.e), t.e);
    beschb(xmu, t.gam1, t.gam2, t.gampl, t.gammi);
    return t;
}

// K_mu and K_mu+1 by Temme's series, for x < XMIN.
void BesselKTemme(double x, double xmu, double& rkmu, double& rk1) {
    const double xi2 = 2.0 * (1.0 / x); // 2 (1/x), the factor BesselIK recurs with
    const TemmeTerms t = StartTemme(x, xmu);
    const double xmu2 = t.xmu2, x2 = t.x2, fact = t.fact, fact2 = t.fact2;
    const double gam1 = t.gam1, gam2 = t.gam2, gampl = t.gampl, gammi = t.gammi;
    double d = t.d;
    double e = t.e;
    double ff = fact * (gam1 * std::cosh(e) + gam2 * fact2 * d);
    double sum = ff;
    // From here on e is (2/x)^xmu. gampl and gammi are the reciprocals of Gamma(1 + xmu) and
    // Gamma(1 - xmu), hence the divisions by them in the first p and q.
    e = std::exp(e);
    double p = 0.5 * e / gampl;
    double q = 0.5 / (e * gammi);
    double c = 1.0;
    // d is reused as well: it is now (x/2)^2, and c runs through d^i / i!.
    d = x2 * x2;
    double sum1 = p;
    for (int i = 1; i <= MAXIT; ++i) {
        // ff needs p and q of the preceding term, so it is updated before they are divided. With
        // |xmu| <= 1/2 and i >= 1 the three divisors are at least 1/2.
        ff = (i * ff + p + q) / (i * i - xmu2);
        c = c * d / i;
        p /= i - xmu;
        q /= i + xmu;
        const double del = c * ff;
        sum += del;
        sum1 += c * (p - i * ff);
        if (std::fabs(del) < std::fabs(sum) * EPS) {
            rkmu = sum;
            rk1 = sum1 * xi2;
            return;
        }
    }
    throw CXException("BesselIK::bessk series failed to converge");
}

// K_mu and K_mu+1 by Steed's continued fraction CF2, for x >= XMIN.
void BesselKSteed(double x, double xmu, double& rkmu, double& rk1) {
    const double xi = 1.0 / x;
    double b = 2.0 * (1.0 + x);
    double d = 1.0 / b;
    double h = d;
    double delh = d;
    double q1 = 0.0;
    double q2 = 1.0;
    // For order 0.5, xmu is -0.5 and a1 is 0: q and c stay 0, s stays 1 and the first pass ends
    // the loop. Then rkmu = sqrt(pi/(2x)) e^-x, and rk1 = rkmu (-0.5 + x + 0.5) / x is the same
    // value, as K_-1/2 = K_1/2 demands.
    const double a1 = 0.25 - xmu * xmu;
    double q = a1;
    double c = a1;
    double a = -a1;
    double s = 1.0 + q * delh;
    for (int i = 2; i <= MAXIT; ++i) {
        a -= 2 * (i - 1);
        c = -a * c / i;
        const double qnew = (q1 - b * q2) / a;
        q1 = q2;
        q2 = qnew;
        q += c * qnew;
        b += 2.0;
        d = 1.0 / (b + a * d);
        delh = (b * d - 1.0) * delh;
        h += delh;
        const double dels = q * delh;
        s += dels;
        // The test is on the sum s, which settles later than the fraction h.
        if (std::fabs(dels / s) < EPS) {
            // The fraction was built up without its leading numerator a1, which is multiplied in
            // here.
            h *= a1;
            rkmu = std::sqrt(PI / (2.0 * x)) * std::exp(-x) / s;
            rk1 = rkmu * (xmu + x + 0.5 - h) * xi;
            return;
        }
    }
    throw CXException("Bessel IK::failure to converge in cf2");
}

// CF1 for J'_nu/J_nu; sign receives the sign of the ratio's denominator product.
double BesselJYCF1(double x, double xnu, int& sign) {
    const double xi = 1.0 / x;
    const double xi2 = 2.0 * xi;
    sign = 1;
    double h = xnu * xi;
    if (h < FPMIN) h = FPMIN;
    double b = xi2 * xnu;
    double d = 0.0;
    double c = h;
    for (int i = 1; i <= MAXIT; ++i) {
        b += xi2;
        d = b - d;
        // Unlike in the fraction for I, terms are subtracted, so d and c can pass through zero; a
        // tiny value in place of zero lets the next steps recover.
        if (std::fabs(d) < FPMIN) d = FPMIN;
        c = b - 1.0 / c;
        if (std::fabs(c) < FPMIN) c = FPMIN;
        d = 1.0 / d;
        const double del = c * d;
        h *= del;
        // The sign flips with each negative denominator and ends as the sign of J_nu, which the
        // ratio h alone can't tell. BesselJY gives it to its start value. For x well above the
        // order the loop takes roughly x passes, so MAXIT limits the argument.
        if (d < 0.0) sign = -sign;
        if (std::fabs(del - 1.0) < EPS) return h;
    }
    throw CXException("Bessel JY::x too large in bessjy; try asymptotic expansion");
}

// Y_mu and Y_mu+1 by Temme's series, for x < XMIN.
void BesselYTemme(double x, double xmu, double& rymu, double& ry1) {
    const TemmeTerms t = StartTemme(x, xmu);
    const double xmu2 = t.xmu2, x2 = t.x2, pimu = t.pimu, fact = t.fact, fact2 = t.fact2;
    const double gam1 = t.gam1, gam2 = t.gam2, gampl = t.gampl, gammi = t.gammi;
    double d = t.d;
    double e = t.e;
    double ff = 2.0 / PI * fact * (gam1 * std::cosh(e) + gam2 * fact2 * d);
    e = std::exp(e);
    double p = e / (gampl * PI);
    double q = 1.0 / (e * PI * gammi);
    const double pimu2 = 0.5 * pimu;
    const double fact3 = Ratio(std::sin(pimu2), pimu2);
    // This equals 2 sin^2(pi xmu / 2) / xmu, written with fact3 so that xmu = 0 gives 0 instead of
    // 0/0.
    const double r = PI * pimu2 * fact3 * fact3;
    double c = 1.0;
    // The minus sign makes the terms alternate, the difference from the series for K.
    d = -x2 * x2;
    double sum = ff + r * q;
    double sum1 = p;
    for (int i = 1; i <= MAXIT; ++i) {
        ff = (i * ff + p + q) / (i * i - xmu2);
        c *= d / i;
        p /= i - xmu;
        q /= i + xmu;
        const double del = c * (ff + r * q);
        sum += del;
        sum1 += c * p - i * del;
        // Y_mu can be zero for x below 2, so the 1 added to |sum| keeps the test reachable where a
        // purely relative one would not be.
        if (std::fabs(del) < (1.0 + std::fabs(sum)) * EPS) {
            rymu = -sum;
            ry1 = -sum1 * 2.0 / x;
            return;
        }
    }
    throw CXException("Bessel JY::failed to converge!");
}

// p + iq = (J'_mu + iY'_mu)/(J_mu + iY_mu) by Steed's complex continued fraction, x >= XMIN.
void BesselJYCF2(double x, double xmu, double& p, double& q) {
    const double xi = 1.0 / x;
    double a = 0.25 - xmu * xmu;
    p = -0.5 * xi;
    q = 1.0;
    const double br = 2.0 * x;
    double bi = 2.0;
    // The first step stands apart from the loop because its numerator carries the factor i/x.
    // Complex numbers are kept as pairs: c in cr, ci, d in dr, di, and their product in dlr, dli.
    double fact = a * xi / (p * p + q * q);
    double cr = br + q * fact;
    double ci = bi + p * fact;
    double den = br * br + bi * bi;
    double dr = br / den;
    double di = -bi / den;
    double dlr = cr * dr - ci * di;
    double dli = cr * di + ci * dr;
    // The new q still needs the old p, so the real part waits in temp.
    double temp = p * dlr - q * dli;
    q = p * dli + q * dlr;
    p = temp;
    for (int i = 2; i <= MAXIT; ++i) {
        // The numerators are (i - 1/2)^2 - xmu^2: for xmu = 0 they run 0.25, 2.25, 6.25.
        a += 2 * (i - 1);
        bi += 2.0;
        dr = a * dr + br;
        di = a * di + bi;
        if (std::fabs(dr) + std::fabs(di) < FPMIN) dr = FPMIN;
        fact = a / (cr * cr + ci * ci);
        cr = br + cr * fact;
        ci = bi - ci * fact;
        if (std::fabs(cr) + std::fabs(ci) < FPMIN) cr = FPMIN;
        den = dr * dr + di * di;
        dr /= den;
        di /= -den;
        dlr = cr * dr - ci * di;
        dli = cr * di + ci * dr;
        temp = p * dlr - q * dli;
        q = p * dli + q * dlr;
        p = temp;
        if (std::fabs(dlr - 1.0) + std::fabs(dli) < EPS) return;
    }
    throw CXException("Bessel JY::cf2 failed in bessjy");
}

} // namespace

// Sums 41 terms of the series in K_1/4. Both the weight and K fall off like e^-z, so few terms
// count for moderate x: at x = 1, z is 0.0625, 1.5625, 5.0625 and reaches 1620 at j = 40. x has to
// be positive; a negative one makes z negative, which BesselIK refuses.
double CVMP(double x) {
    double sum = 0.0;
    for (int j = 0; j <= 40; ++j) {
        const double z = (j + 0.25) * (j + 0.25) / x;
        const double weight = std::exp(LnGamma(j + 0.5) - z);
        // A term whose weight underflows is exactly 0 whatever K is. Skipping it spares a
        // K_{1/4} whose CF1 would not converge for the huge z of small x (about x < 6e-4);
        // z = inf (x = 0) still goes to BesselIK, which reports it.
        if (weight == 0.0 && std::isfinite(z)) continue;
        double ri, rk, rip, rkp;
        BesselIK(z, 0.25, ri, rk, rip, rkp);
        sum += weight / Factrl(j) * std::sqrt(4.0 * j + 1.0) * rk;
    }
    sum /= std::sqrt(x);
    return sum / (std::sqrt(PI) * PI);
}

// Finds I'/I at xnu by continued fraction, carries it down to an order xmu near 0, computes K
// there independently, and lets the Wronskian join the two. K is then carried up to xnu. The
// outputs are assigned after the last step that can throw, so an exception leaves the caller's
// variables as they were.
void BesselIK(double x, double xnu, double& ri, double& rk, double& rip, double& rkp) {
    if (x <= 0.0 || xnu < 0.0) throw CXException("BesselIK::bad arguments in bessik");
    // Rounds to the nearest whole number, so xmu lies in [-0.5, 0.5): order 2.7 gives nl = 3 and
    // xmu = -0.3, while 0.25 stays as it is with nl = 0.
    const int nl = static_cast<int>(xnu + 0.5);
    const double xmu = xnu - nl;
    const double xi = 1.0 / x;
    const double xi2 = 2.0 * xi;

    // Downward recurrence from xnu to xmu from an arbitrary small start; only ratios matter.
    const double h = BesselIKCF1(x, xnu);
    double ril = FPMIN;
    double ripl = h * ril;
    const double ril1 = ril;
    const double rip1 = ripl;
    double fact = xnu * xi;
    for (int l = nl; l >= 1; --l) {
        const double ritemp = fact * ril + ripl;
        // The step uses order/x for the value and (order - 1)/x for the derivative, so fact has to
        // change between the two lines.
        fact -= xi;
        ripl = fact * ritemp + ril;
        ril = ritemp;
    }
    const double f = ripl / ril;

    double rkmu, rk1;
    if (x < XMIN)
        BesselKTemme(x, xmu, rkmu, rk1);
    else
        BesselKSteed(x, xmu, rkmu, rk1);

    // The Wronskian fixes the scale of the I values.
    const double rkmup = xmu * xi * rkmu - rk1;
    const double rimu = xi / (f * rkmu - rkmup);
    ri = rimu * ril1 / ril;
    rip = rimu * rip1 / ril;
    // Upward is the stable direction for K, which grows with the order. After nl steps rkmu is K
    // at xnu and rk1 the next order, from which the derivative follows.
    for (int i = 1; i <= nl; ++i) {
        const double rktemp = (xmu + i) * xi2 * rk1 + rkmu;
        rkmu = rk1;
        rk1 = rktemp;
    }
    rk = rkmu;
    rkp = xnu * xi * rkmu - rk1;
}

void BesselJY(double x, double xnu, double& rj, double& ry, double& rjp, double& ryp) {
    if (x <= 0.0 || xnu < 0.0) throw CXException("Bessel JY::Bad arguement!");
    // For small x the order comes down to within 1/2 of 0. Otherwise it comes down just far enough
    // to lie below x, where the second fraction works: order 10 at x = 4 gives nl = 7 and xmu = 3,
    // and order 1 at x = 5 gives nl = 0.
    const int nl =
        x < XMIN ? static_cast<int>(xnu + 0.5) : std::max(0, static_cast<int>(xnu - x + 1.5));
    const double xmu = xnu - nl;
    const double xi = 1.0 / x;
    const double xi2 = 2.0 * xi;
    const double w = xi2 / PI;

    int sign;
    const double h = BesselJYCF1(x, xnu, sign);
    double rjl = sign * FPMIN;
    double rjpl = h * rjl;
    const double rjl1 = rjl;
    const double rjp1 = rjpl;
    double fact = xnu * xi;
    for (int l = nl; l >= 1; --l) {
        const double rjtemp = fact * rjl + rjpl;
        fact -= xi;
        rjpl = fact * rjtemp - rjl;
        rjl = rjtemp;
    }
    // f divides by this value, which is zero if xmu happens to hit a zero of J.
    if (rjl == 0.0) rjl = EPS;
    const double f = rjpl / rjl;

    double rjmu, rymu, ry1;
    if (x < XMIN) {
        BesselYTemme(x, xmu, rymu, ry1);
        const double rymup = xmu * xi * rymu - ry1;
        // The Wronskian J Y' - J' Y = 2/(pi x), which is w, solved for J with J' = f J.
        rjmu = w / (rymup - f * rymu);
    } else {
        double p, q;
        BesselJYCF2(x, xmu, p, q);
        const double gam = (p - f) / q;
        // The Wronskian yields the square of J here, so the sign has to come from rjl, which has
        // carried it down from the first fraction.
        rjmu = Sign(std::sqrt(w / ((p - f) * gam + q)), rjl);
        rymu = rjmu * gam;
        const double rymup = rymu * (p + q / gam);
        ry1 = xmu * xi * rymu - rymup;
    }
    const double scale = rjmu / rjl;
    rj = rjl1 * scale;
    rjp = rjp1 * scale;
    for (int i = 1; i <= nl; ++i) {
        const double rytemp = (xmu + i) * xi2 * ry1 - rymu;
        rymu = ry1;
        ry1 = rytemp;
    }
    ry = rymu;
    ryp = xnu * xi * rymu - ry1;
}

void beschb(double x, double& gam1, double& gam2, double& gampl, double& gammi) {
    static const double c1[] = {-1.142022680371168, 6.5165112670737e-3, 3.087090173086e-4,
                                -3.4706269649e-6,   6.9437664e-9,       3.67795e-11,
                                -1.356e-13};
    static const double c2[] = {
        1.843740587300905, -7.68528408447867e-2, 1.2719271366546e-3, -4.9717367042e-6,
        -3.31261198e-8,    2.423096e-10,         -1.702e-13,         -1.49e-15};
    // Maps x^2 from [0, 1/4] to [-1, 1]; for |x| above 1/2 chebev throws. The two series depend on
    // x^2 alone, so changing the sign of x swaps gampl and gammi. At x = 0 both are 1.
    const double xx = 8.0 * x * x - 1.0;
    // The counts have to match the table lengths, since chebev gets a bare pointer.
    gam1 = chebev(-1.0, 1.0, c1, 7, xx);
    gam2 = chebev(-1.0, 1.0, c2, 8, xx);
    gampl = gam2 - x * gam1;
    gammi = gam2 + x * gam1;
}

double chebev(double a, double b, const double* c, int m, double x) {
    // The product is positive outside the interval and 0 at its ends, which are therefore
    // accepted.
    if ((x - a) * (x - b) > 0.0) throw CXException("Chebev::x not in range in routine chebev");
    const double y = (2.0 * x - a - b) / (b - a);
    const double y2 = 2.0 * y;
    double d = 0.0;
    double dd = 0.0;
    for (int j = m - 1; j >= 1; --j) {
        const double sv = d;
        d = y2 * d - dd + c[j];
        dd = sv;
    }
    // Clenshaw's last step takes y, not 2y, and half of c[0]. With m = 2 the loop leaves d = c[1]
    // and dd = 0, and the result is y c[1] + c[0]/2.
    return y * d - dd + 0.5 * c[0];
}

double BesselJ0(double x) {
    static const double p[] = {57568490574.0, -13362590354.0, 651619640.7,
                               -11214424.18,  77392.33017,    -184.9052456};
    static const double q[] = {57568490411.0, 1029532985.0, 9494680.718,
                               59272.64853,   267.8532712,  1.0};
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        // At x = 0 this is 57568490574 / 57568490411, about 1 + 2.8e-9, which shows the accuracy
        // to expect.
        return Poly(p, y) / Poly(q, y);
    }
    const Asymptotic t(ax, 0.785398164);
    return t.amplitude * (std::cos(t.xx) * Poly(A0, t.y) - t.z * std::sin(t.xx) * Poly(B0, t.y));
}

double BesselJ1(double x) {
    static const double p[] = {72362614232.0, -7895059235.0, 242396853.1,
                               -2972611.439,  15704.4826,    -30.16036606};
    static const double q[] = {144725228442.0, 2300535178.0, 18583304.74,
                               99447.43394,    376.9991397,  1.0};
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        return x * Poly(p, y) / Poly(q, y);
    }
    const Asymptotic t(ax, 2.356194491);
    const double ans =
        t.amplitude * (std::cos(t.xx) * Poly(A1, t.y) - t.z * std::sin(t.xx) * Poly(B1, t.y));
    return x < 0.0 ? -ans : ans;
}

double BesselY0(double x) {
    static const double p[] = {-2957821389.0, 7062834065.0, -512359803.6,
                               10879881.29,   -86327.92757, 228.4622733};
    static const double q[] = {40076544269.0, 745249964.8, 7189466.438,
                               47447.2647,    226.1030244, 1.0};
    if (x < 8.0) {
        const double y = x * x;
        // Y0 has a logarithmic singularity at 0, which the second term carries so that the
        // quotient stays smooth. x has to be positive.
        return Poly(p, y) / Poly(q, y) + TWO_OVER_PI * BesselJ0(x) * std::log(x);
    }
    const Asymptotic t(x, 0.785398164);
    return t.amplitude * (std::sin(t.xx) * Poly(A0, t.y) + t.z * std::cos(t.xx) * Poly(B0, t.y));
}

double BesselY1(double x) {
    static const double p[] = {-0.4900604943e13, 0.1275274390e13, -0.5153438139e11,
                               0.7349264551e9,   -0.4237922726e7, 0.8511937935e4};
    static const double q[] = {0.2499580570e14,
                               0.4244419664e12,
                               0.3733650367e10,
                               0.2245904002e8,
                               0.1020426050e6,
                               0.3549632885e3,
                               1.0};
    if (x < 8.0) {
        const double y = x * x;
        // Besides the logarithm, Y1 has a pole at 0, taken care of by the -1/x term. x has to be
        // positive here too.
        return x * Poly(p, y) / Poly(q, y) + TWO_OVER_PI * (BesselJ1(x) * std::log(x) - 1.0 / x);
    }
    const Asymptotic t(x, 2.356194491);
    return t.amplitude * (std::sin(t.xx) * Poly(A1, t.y) + t.z * std::cos(t.xx) * Poly(B1, t.y));
}

double BesselI0(double x) {
    static const double small[] = {1.0,       3.5156229,   3.0899424, 1.2067492,
                                   0.2659732, 0.360768e-1, 0.45813e-2};
    static const double large[] = {0.39894228,   0.1328592e-1,  0.225319e-2,
                                   -0.157565e-2, 0.916281e-2,   -0.2057706e-1,
                                   0.2635537e-1, -0.1647633e-1, 0.392377e-2};
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double t = x / 3.75;
        return Poly(small, t * t);
    }
    // The exponential overflows to infinity for |x| from about 710 on.
    return std::exp(ax) / std::sqrt(ax) * Poly(large, 3.75 / ax);
}

double BesselI1(double x) {
    static const double small[] = {0.5,          0.87890594,  0.51498869, 0.15084934,
                                   0.2658733e-1, 0.301532e-2, 0.32411e-3};
    static const double large[] = {0.39894228,    -0.3988024e-1, -0.362018e-2,
                                   0.163801e-2,   -0.1031555e-1, 0.2282967e-1,
                                   -0.2895312e-1, 0.1787654e-1,  -0.420059e-2};
    const double ax = std::fabs(x);
    double ans;
    if (ax < 3.75) {
        const double t = x / 3.75;
        ans = ax * Poly(small, t * t);
    } else {
        ans = std::exp(ax) / std::sqrt(ax) * Poly(large, 3.75 / ax);
    }
    return x < 0.0 ? -ans : ans;
}

double BesselK0(double x) {
    static const double small[] = {-0.57721566, 0.42278420, 0.23069756, 0.3488590e-1,
                                   0.262698e-2, 0.10750e-3, 0.74e-5};
    static const double large[] = {1.25331414,  -0.7832358e-1, 0.2189568e-1, -0.1062446e-1,
                                   0.587872e-2, -0.251540e-2,  0.53208e-3};
    if (x <= 2.0) return -std::log(x / 2.0) * BesselI0(x) + Poly(small, x * x / 4.0);
    return std::exp(-x) / std::sqrt(x) * Poly(large, 2.0 / x);
}

double BesselK1(double x) {
    static const double small[] = {1.0,           0.15443144,   -0.67278579, -0.18156897,
                                   -0.1919402e-1, -0.110404e-2, -0.4686e-4};
    static const double large[] = {1.25331414,   0.23498619,  -0.3655620e-1, 0.1504268e-1,
                                   -0.780353e-2, 0.325614e-2, -0.68245e-3};
    if (x <= 2.0) return std::log(x / 2.0) * BesselI1(x) + (1.0 / x) * Poly(small, x * x / 4.0);
    return std::exp(-x) / std::sqrt(x) * Poly(large, 2.0 / x);
}

double BesselJ(int n, double x) {
    if (n == 0) return BesselJ0(x);
    if (n == 1) return BesselJ1(x);
    const double ax = std::fabs(x);
    if (ax == 0.0) return 0.0;
    // Up to the order n, upward recurrence would magnify rounding errors, so J_5(3) goes down by
    // Miller's method, while J_2(10) takes one upward step: 0.2 J_1 - J_0.
    if (ax <= n) return OddSign(n, x, BesselJMiller(n, ax));
    // Upward recurrence is stable while the order stays below the argument.
    const double tox = 2.0 / ax;
    double bjm = BesselJ0(ax);
    double bj = BesselJ1(ax);
    for (int j = 1; j < n; ++j) {
        const double bjp = j * tox * bj - bjm;
        bjm = bj;
        bj = bjp;
    }
    return OddSign(n, x, bj);
}

double BesselY(int n, double x) {
    if (n == 0) return BesselY0(x);
    const double tox = 2.0 / x;
    double bym = BesselY0(x);
    double by = BesselY1(x);
    // Y grows with the order once that exceeds x, so upward recurrence serves for small arguments
    // as well, unlike for J. For n = 1 the loop does not run.
    for (int j = 1; j < n; ++j) {
        const double byp = j * tox * by - bym;
        bym = by;
        by = byp;
    }
    return by;
}

double BesselI(int n, double x) {
    if (n == 0) return BesselI0(x);
    if (n == 1) return BesselI1(x);
    if (x == 0.0) return 0.0;
    const double tox = 2.0 / std::fabs(x);
    double bip = 0.0, ans = 0.0, bi = 1.0;
    // Starts well above n, at 2 * (2 + 8) = 20 for n = 2. The start needs no parity, as the scale
    // comes from I_0 and not from a sum over even orders.
    for (int j = 2 * (n + static_cast<int>(std::sqrt(static_cast<double>(ACC * n)))); j > 0; --j) {
        const double bim = bip + j * tox * bi;
        bip = bi;
        bi = bim;
        if (std::fabs(bi) > BIGNO) {
            ans *= BIGNI;
            bi *= BIGNI;
            bip *= BIGNI;
        }
        if (j == n) ans = bip;
    }
    // bi has ended at order 0, so BesselI0(x) / bi is the factor by which the arbitrary start was
    // off.
    return OddSign(n, x, ans * BesselI0(x) / bi);
}

double BesselK(int n, double x) {
    if (n == 0) return BesselK0(x);
    const double tox = 2.0 / x;
    double bkm = BesselK0(x);
    double bk = BesselK1(x);
    for (int j = 1; j < n; ++j) {
        // Both terms are positive for x > 0, so nothing cancels on the way up.
        const double bkp = bkm + j * tox * bk;
        bkm = bk;
        bk = bkp;
    }
    return bk;
}
