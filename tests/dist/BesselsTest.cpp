// Bessel functions of fractional and integer order and the limiting Cramer-von Mises law against
// reference values from independent sources; symmetries and failure messages.
//
// Reference values, one line per case with its relative tolerance (absolute for 1 - CVMP):
//   series:   80-digit decimal power series. J_n and I_n by their defining sums, Y_n and K_n by
//             Abramowitz and Stegun 9.1.11 and 9.6.11. Fractional orders nu = 1/4 + 2k from the
//             sums for J_+-nu and I_+-nu with Gamma(1/4) to 80 digits, then
//             K_nu = pi/2 (I_-nu - I_nu) / sin(nu pi),
//             Y_nu = (J_nu cos(nu pi) - J_-nu) / sin(nu pi); derivatives term by term, or for
//             whole n by J'_n = (n/x) J_n - J_n+1 and its kin.
//   Smirnov:  1 - a1(x) = (1/pi) sum_k (-1)^(k+1) int_{(2k-1)pi}^{2k pi} sqrt(-u / sin u)
//             exp(-x u^2 / 2) (2/u) du, by the midpoint rule after u = a + (b - a)(1 - cos phi)/2,
//             which makes the integrand smooth and periodic (400 and 800 nodes agree to 1e-15).
//   AD sum:   the Anderson-Darling series with e^z K_1/4(z) by the trapezoid rule on
//             int_0^inf exp(-z (cosh t - 1)) cosh(t/4) dt and Gamma(j + 1/2)/j! from
//             python3's math.lgamma; it agrees with Smirnov's form to 1e-14 where both apply.
// The integer-order functions are polynomial and rational approximations good to about 1e-8
// absolute (J, Y) and 2e-7 relative (I, K); Miller's recurrence for J_n at x <= n to about 1e-8.
#include "XBessels.h"
#include "XException.h"

#include "ReferenceCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// A Bessel pair and its derivatives at (x, nu).
struct Quad {
    double x, nu, f, g, fp, gp, tol;
};

struct Real1 {
    double x, ref, tol;
};

struct Order {
    int n;
    double x, ref, tol;
};

} // namespace

TEST(BesselsTest, BesselIKAgainstSeries) {
    // series: x, nu, I, K, I', K', tol
    // clang-format off
    const Quad cases[] = {
    {0.1, 0.25, 0.5227446787177487, 2.685156871876059, 1.3277529203120135, -12.30959469095828, 1e-14},
    {0.1, 2.25, 0.0004640907766987197, 478.2473286380867, 0.010449181041920807, -10779.587381227599, 1e-14},
    {0.5, 0.25, 0.8196759659887295, 0.960316324931886, 0.5702387866498206, -1.7719079786838556, 1e-14},
    {0.5, 2.25, 0.017671947711450194, 12.22064703068088, 0.08087703895392999, -57.244977779213755, 1e-14},
    {1.0, 0.25, 1.123851871670946, 0.4307397744485855, 0.6949045694819717, -0.623460244308065, 1e-14},
    {1.0, 2.25, 0.08899786776035803, 2.258602744249114, 0.21369639910342958, -5.813001362480718, 1e-14},
    {1.9, 0.25, 2.048731376836325, 0.13060056344708004, 1.4789142498415344, -0.16262198105685638, 1e-14},
    {1.9, 2.25, 0.4574888349458579, 0.3671877551851667, 0.6675812378219231, -0.6146338705454855, 1e-14},
    {2.0, 0.25, 2.20335445167363, 0.11537827684085676, 1.615616065442101, -0.14232526323428613, 1e-14},
    {2.0, 2.25, 0.5281085029450083, 0.31131271164009827, 0.7460746931697628, -0.5069743484345037, 1e-14},
    {2.1, 0.25, 2.3722865741356793, 0.1020433189343177, 1.7652814280170448, -0.12479744380392578, 1e-14},
    {2.1, 2.25, 0.6069694792933472, 0.2650736260328571, 0.8325419175675444, -0.4209529144265486, 1e-14},
    {5.0, 0.25, 27.046461194155764, 0.0037123027320318407, 24.209478163354493, -0.004071774391575868, 1e-14},
    {5.0, 2.25, 15.617883642332414, 0.0058409974961205705, 15.829107464597117, -0.006885838401431718, 1e-14},
    {10.0, 0.25, 2806.4358990731403, 1.783318443980639e-05, 2663.1676609088304, -1.8709581047700473e-05, 1e-14},
    {10.0, 2.25, 2158.1842082151397, 2.26220371044803e-05, 2107.415316583595, -2.42453690072037e-05, 1e-14},
    {30.0, 0.25, 780844410621.8217, 2.1346641833090355e-14, 767746137570.3499, -2.170026612905747e-14, 1e-14},
    {30.0, 2.25, 717407818887.2242, 2.316982140067368e-14, 707433514398.6262, -2.3615891416050416e-14, 1e-14},
    {0.5, 0.0, 1.0634833707413236, 0.9244190712276659, 0.2578943053908963, -1.656441120003301, 1e-14},
    {0.5, 1.0, 0.2578943053908963, 1.656441120003301, 0.5476947599595309, -4.237301311234267, 1e-14},
    {0.5, 3.0, 0.002645111968990286, 62.05790952993026, 0.016035477363796537, -379.8976407308224, 1e-14},
    {2.0, 0.0, 2.2795853023360673, 0.11389387274953344, 1.590636854637329, -0.13986588181652243, 1e-14},
    {2.0, 1.0, 1.590636854637329, 0.13986588181652243, 1.4842668750174028, -0.18382681365779466, 1e-14},
    {2.0, 3.0, 0.21273995923985264, 0.6473853909486341, 0.36983850883895925, -1.224837840989007, 1e-14},
    {7.5, 0.0, 268.16131151518937, 0.00024917761635611437, 249.58436542268814, -0.0002652973901252895, 1e-14},
    {7.5, 1.0, 249.58436542268814, 0.0002652973901252895, 234.88339612549763, -0.000284550601706153, 1e-14},
    {7.5, 3.0, 142.06144236359168, 0.00043592330322192506, 144.7809037903692, -0.0004942929083449617, 1e-14},
    };
    // clang-format on
    for (const auto& c : cases) {
        double ri, rk, rip, rkp;
        BesselIK(c.x, c.nu, ri, rk, rip, rkp);
        EXPECT_TRUE(Close(ri, c.f, c.tol)) << "I(" << c.nu << ", " << c.x << ")";
        EXPECT_TRUE(Close(rk, c.g, c.tol)) << "K(" << c.nu << ", " << c.x << ")";
        EXPECT_TRUE(Close(rip, c.fp, c.tol)) << "I'(" << c.nu << ", " << c.x << ")";
        EXPECT_TRUE(Close(rkp, c.gp, c.tol)) << "K'(" << c.nu << ", " << c.x << ")";
    }
}

TEST(BesselsTest, BesselIKIsContinuousWhereTheSeriesGivesWayToTheContinuedFraction) {
    // Just below x = 2 Temme's series gives K, at 2 Steed's continued fraction.
    const double below = std::nextafter(2.0, 0.0);
    for (double nu : {0.0, 0.25, 0.5, 2.25}) {
        double ri[2], rk[2], rip[2], rkp[2];
        BesselIK(below, nu, ri[0], rk[0], rip[0], rkp[0]);
        BesselIK(2.0, nu, ri[1], rk[1], rip[1], rkp[1]);
        EXPECT_TRUE(Close(ri[0], ri[1], 1e-14)) << nu;
        EXPECT_TRUE(Close(rk[0], rk[1], 1e-14)) << nu;
        EXPECT_TRUE(Close(rip[0], rip[1], 1e-14)) << nu;
        EXPECT_TRUE(Close(rkp[0], rkp[1], 1e-14)) << nu;
    }
}

TEST(BesselsTest, BesselJYAgainstSeries) {
    // series: x, nu, J, Y, J', Y', tol
    // clang-format off
    const Quad cases[] = {
    {0.1, 0.25, 0.5206578756304567, -1.9117683212071752, 1.280799838957331, 7.5243367076819245, 1e-14},
    {0.1, 2.25, 0.00046337733981412145, -305.6821694462894, 0.010418859972993104, 6865.5450550308105, 1e-14},
    {1.0, 0.25, 0.7522313333407901, -0.19442175367716438, -0.14335671752069287, 0.883360486777697, 1e-14},
    {1.0, 2.25, 0.07630504379893593, -2.135493059315306, 0.15972820230828455, 3.8728934582624497, 1e-14},
    {1.9, 0.25, 0.44666726760962877, 0.35902110387756486, -0.47996111125610547, 0.3643581742125012, 1e-14},
    {1.9, 2.25, 0.26219210101156765, -0.7762823608265684, 0.22824247421735808, 0.6021631878028515, 1e-14},
    {2.0, 0.25, 0.39781106433817837, 0.39273839961538504, -0.49644704099801173, 0.3100368010468164, 1e-14},
    {2.0, 2.25, 0.2849057157121767, -0.7189190259840017, 0.22565449386408526, 0.5478394031371085, 1e-14},
    {5.0, 0.25, -0.280972065761376, -0.21892412704208206, 0.2476098119213436, -0.26022584257069215, 1e-14},
    {5.0, 2.25, 0.1501428581566698, 0.3435639451513761, -0.3292227013799138, 0.09467586090046883, 1e-14},
    {10.0, 0.25, -0.20639378685517282, 0.14493043908327077, -0.13476339605050827, -0.21381776916459158, 1e-14},
    {10.0, 2.25, 0.23879467469995505, -0.09057018154785243, 0.07587474957163906, 0.23781932098994013, 1e-14},
    {30.0, 0.25, -0.12460443000880375, -0.07544659450560144, 0.07753074946150165, -0.12336020526313593, 3e-14},
    {30.0, 2.25, 0.11805700336617249, 0.08567421814245611, -0.08742339496403795, 0.11630591728157172, 3e-14},
    {0.5, 0.0, 0.9384698072408129, -0.44451873350670656, -0.2422684576748739, 1.471472392670243, 1e-14},
    {0.5, 1.0, 0.2422684576748739, -1.471472392670243, 0.4539328918910651, 2.4984260518337797, 1e-14},
    {0.5, 3.0, 0.002563729994587244, -42.059494304723884, 0.015221643491159178, 246.91559499116903, 1e-14},
    {2.0, 0.0, 0.22389077914123567, 0.5103756726497451, -0.5767248077568734, 0.10703243154093754, 3e-14},
    {2.0, 1.0, 0.5767248077568734, -0.10703243154093754, -0.06447162473720103, 0.5638918884202139, 1e-14},
    {2.0, 3.0, 0.12894324947440206, -1.1277837768404277, 0.15941915440403465, 1.074267561069959, 1e-14},
    {7.5, 0.0, 0.2663396578803784, 0.11731328614820863, -0.1352484275797055, 0.25912851048611624, 1e-14},
    {7.5, 1.0, 0.1352484275797055, -0.25912851048611624, 0.24830653420308432, 0.15186375421302414, 1e-14},
    {7.5, 3.0, -0.2580609131934603, 0.15970759193793513, -0.12704904524840613, -0.2502972590530137, 1e-14},
    };
    // clang-format on
    for (const auto& c : cases) {
        double rj, ry, rjp, ryp;
        BesselJY(c.x, c.nu, rj, ry, rjp, ryp);
        EXPECT_TRUE(Close(rj, c.f, c.tol)) << "J(" << c.nu << ", " << c.x << ")";
        EXPECT_TRUE(Close(ry, c.g, c.tol)) << "Y(" << c.nu << ", " << c.x << ")";
        EXPECT_TRUE(Close(rjp, c.fp, c.tol)) << "J'(" << c.nu << ", " << c.x << ")";
        EXPECT_TRUE(Close(ryp, c.gp, c.tol)) << "Y'(" << c.nu << ", " << c.x << ")";
    }
}

TEST(BesselsTest, BeschbGivesTheGammaTermsOfTemmesSeries) {
    // math.gamma: Gamma1 = (1/Gamma(1-x) - 1/Gamma(1+x)) / 2x (minus Euler's constant at 0),
    // Gamma2 = (1/Gamma(1-x) + 1/Gamma(1+x)) / 2, 1/Gamma(1+x), 1/Gamma(1-x)
    const struct {
        double x, gam1, gam2, gampl, gammi;
    } cases[] = {
        {-0.5, -0.5641895835477563, 0.8462843753216345, 0.5641895835477563, 1.1283791670955126},
        {-0.25, -0.5744274244451484, 0.9596557952095499, 0.8160489390982628, 1.103262651320837},
        {0.0, -0.5772156649015329, 1.0, 1.0, 1.0},
        {0.1, -0.5767914259945245, 0.9934578635123255, 1.051137006111778, 0.9357787209128731},
        {0.5, -0.5641895835477563, 0.8462843753216345, 1.1283791670955126, 0.5641895835477563},
    };
    for (const auto& c : cases) {
        double gam1, gam2, gampl, gammi;
        beschb(c.x, gam1, gam2, gampl, gammi);
        EXPECT_TRUE(Close(gam1, c.gam1, 1e-14)) << c.x;
        EXPECT_TRUE(Close(gam2, c.gam2, 1e-14)) << c.x;
        EXPECT_TRUE(Close(gampl, c.gampl, 1e-14)) << c.x;
        EXPECT_TRUE(Close(gammi, c.gammi, 1e-14)) << c.x;
    }
}

TEST(BesselsTest, ChebevSumsTheChebyshevSeriesWithAHalvedFirstCoefficient) {
    const double c[] = {2.0, -1.0, 0.5, 0.25};
    for (double x : {1.0, 1.7, 2.0, 2.9, 3.0}) {
        const double y = x - 2.0; // [1, 3] mapped onto [-1, 1]
        double expected = 0.5 * c[0];
        for (int k = 1; k < 4; ++k)
            expected += c[k] * std::cos(k * std::acos(y));
        EXPECT_NEAR(chebev(1.0, 3.0, c, 4, x), expected, 1e-15) << x;
    }
}

TEST(BesselsTest, CvmpUpperTailAgainstSmirnovsIntegral) {
    // Smirnov: x, 1 - CVMP(x), absolute tolerance
    const Real1 cases[] = {
        {0.02, 0.9969993856983983, 1e-14},    {0.05, 0.8762809310413487, 3e-14},
        {0.1, 0.5848734384067953, 1e-13},     {0.2, 0.267470430540775, 1e-13},
        {0.347, 0.10019124868694652, 3e-13},  {0.461, 0.050107127201757015, 3e-13},
        {0.743, 0.010025523981497416, 3e-13}, {1.0, 0.0024604521801339643, 3e-13},
        {1.5, 0.00017269621978801932, 3e-13}, {2.0, 1.2780736172781692e-05, 3e-13},
        {3.0, 7.567743459316036e-08, 3e-13},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(1.0 - CVMP(c.x), c.ref, c.tol) << "1 - CVMP(" << c.x << ")";
}

TEST(BesselsTest, CvmpForSmallStatisticsAgainstTheSeries) {
    // AD sum: x, CVMP(x), relative tolerance. Below x = 6e-4 the K_1/4 of the later terms is
    // out of reach of its continued fraction, yet those terms underflow to 0 and are not needed.
    const Real1 cases[] = {
        {0.005, 2.200247253647327e-11, 3e-13}, {0.01, 5.864432809868957e-06, 3e-13},
        {0.02, 0.0030006143016018776, 3e-13},  {0.05, 0.12371906895865109, 3e-13},
        {0.1, 0.41512656159320493, 3e-13},     {0.0005, 4.256230629431535e-109, 1e-13},
        {0.001, 8.232154358014473e-55, 3e-13},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Close(CVMP(c.x), c.ref, c.tol)) << "CVMP(" << c.x << ")";
    EXPECT_EQ(CVMP(1e-4), 0.0);
    EXPECT_EQ(CVMP(1e-9), 0.0);
}

TEST(BesselsTest, CvmpReproducesThePublishedPercentagePoints) {
    // Anderson and Darling (1952): upper tail at the 10%, 5% and 1% points, to the table's digits.
    EXPECT_NEAR(1.0 - CVMP(0.347), 0.1002, 5e-5);
    EXPECT_NEAR(1.0 - CVMP(0.461), 0.0501, 5e-5);
    EXPECT_NEAR(1.0 - CVMP(0.743), 0.0100, 5e-5);
    EXPECT_NEAR(1.0 - CVMP(0.05), 0.876, 5e-4);
}

TEST(BesselsTest, CvmpIsADistributionFunction) {
    double last = 0.0;
    for (double x = 0.005; x <= 5.0; x *= 1.1) {
        const double p = CVMP(x);
        EXPECT_GE(p, last) << x;
        EXPECT_LE(p, 1.0 + 1e-13) << x;
        last = p;
    }
    EXPECT_LT(CVMP(0.005), 1e-10);
    EXPECT_GT(CVMP(5.0), 1.0 - 1e-11);
}

TEST(BesselsTest, IntegerOrdersAgainstSeries) {
    // series: n, x, value, tol. Orders 0 and 1 through their own functions, the others through
    // the recurrences; x = 7.9 and 8 straddle the change of form of J and Y, 2 that of K,
    // 3.75 that of I.
    const Order j[] = {
        {0, 1.0, 0.7651976865579666, 2e-07},      {0, 5.0, -0.1775967713143383, 2e-07},
        {0, 7.9, 0.19436184484127825, 2e-07},     {0, 8.0, 0.1716508071375539, 2e-07},
        {0, 20.0, 0.16702466434058316, 2e-07},    {1, 1.0, 0.4400505857449335, 2e-07},
        {1, 5.0, -0.32757913759146523, 2e-07},    {1, 7.9, 0.2191793999217512, 2e-07},
        {1, 8.0, 0.23463634685391463, 2e-07},     {1, 20.0, 0.06683312417585005, 2e-07},
        {2, 1.0, 0.11490348493190047, 1e-08},     {2, 5.0, 0.046565116277752214, 2e-07},
        {2, 7.9, -0.13887338916488554, 2e-07},    {2, 8.0, -0.11299172042407525, 2e-07},
        {2, 20.0, -0.16034135192299814, 2e-07},   {5, 1.0, 0.00024975773021123444, 1e-08},
        {5, 5.0, 0.26114054612017007, 1e-08},     {5, 7.9, 0.2074735094006768, 2e-07},
        {5, 8.0, 0.18577477219056332, 2e-07},     {5, 20.0, 0.15116976798239498, 2e-07},
        {10, 1.0, 2.6306151236874534e-10, 1e-08}, {10, 5.0, 0.0014678026473104741, 1e-08},
        {10, 7.9, 0.0558698725041097, 1e-08},     {10, 8.0, 0.06076702677425116, 1e-08},
        {10, 20.0, 0.1864825580239451, 2e-07},
    };
    const Order y[] = {
        {0, 1.0, 0.08825696421567696, 2e-07},   {0, 5.0, -0.30851762524903376, 2e-07},
        {0, 7.9, 0.20652094814437577, 2e-07},   {0, 8.0, 0.22352148938756622, 2e-07},
        {0, 20.0, 0.06264059680938383, 2e-07},  {1, 1.0, -0.7812128213002887, 2e-07},
        {1, 5.0, 0.14786314339122683, 2e-07},   {1, 7.9, -0.18172107728057313, 2e-07},
        {1, 8.0, -0.1580604617312475, 2e-07},   {1, 20.0, -0.1655116143625213, 2e-07},
        {2, 1.0, -1.6506826068162543, 2e-07},   {2, 5.0, 0.36766288260552454, 2e-07},
        {2, 7.9, -0.252526284164774, 2e-07},    {2, 8.0, -0.2630366048203781, 2e-07},
        {2, 20.0, -0.07919175824563596, 2e-07}, {5, 1.0, -260.4058666258122, 2e-07},
        {5, 5.0, -0.4536948224911019, 2e-07},   {5, 7.9, 0.24328702690964157, 2e-07},
        {5, 8.0, 0.2564010649901135, 2e-07},    {5, 20.0, -0.10003576788953243, 2e-07},
        {10, 1.0, -121618014.27868919, 2e-07},  {10, 5.0, -25.1291100956101, 2e-07},
        {10, 7.9, -0.9655391654742297, 2e-07},  {10, 8.0, -0.9067010045692281, 2e-07},
        {10, 20.0, -0.0438946535156584, 2e-07},
    };
    const Order i[] = {
        {0, 0.5, 1.0634833707413236, 2e-07},      {0, 2.0, 2.2795853023360673, 2e-07},
        {0, 3.75, 9.118945860844567, 2e-07},      {0, 10.0, 2815.7166284662544, 2e-07},
        {0, 20.0, 43558282.559553534, 2e-07},     {1, 0.5, 0.2578943053908963, 2e-07},
        {1, 2.0, 1.590636854637329, 2e-07},       {1, 3.75, 7.780015229824416, 2e-07},
        {1, 10.0, 2670.9883037012546, 2e-07},     {1, 20.0, 42454973.38512777, 2e-07},
        {2, 0.5, 0.031906149177738256, 2e-07},    {2, 2.0, 0.6889484476987382, 2e-07},
        {2, 3.75, 4.969604404938211, 2e-07},      {2, 10.0, 2281.5189677260037, 2e-07},
        {2, 20.0, 39312785.221040756, 2e-07},     {5, 0.5, 8.223171313109265e-06, 2e-07},
        {5, 2.0, 0.009825679323131702, 2e-07},    {5, 3.75, 0.33928899170999877, 2e-07},
        {5, 10.0, 777.18828640326, 2e-07},        {5, 20.0, 23018392.21341367, 2e-07},
        {10, 0.5, 2.6430419258812794e-13, 2e-07}, {10, 2.0, 3.0169638793506845e-07, 2e-07},
        {10, 3.75, 0.0002028901121006349, 2e-07}, {10, 10.0, 21.89170616372337, 2e-07},
        {10, 20.0, 3540200.2090195213, 2e-07},
    };
    const Order k[] = {
        {0, 0.5, 0.9244190712276659, 2e-07},       {0, 2.0, 0.11389387274953344, 2e-07},
        {0, 3.75, 0.014774250877128704, 2e-07},    {0, 10.0, 1.778006231616765e-05, 2e-07},
        {0, 20.0, 5.741237815336525e-10, 2e-07},   {1, 0.5, 1.656441120003301, 2e-07},
        {1, 2.0, 0.13986588181652243, 2e-07},      {1, 3.75, 0.01663819175468891, 2e-07},
        {1, 10.0, 1.8648773453825585e-05, 2e-07},  {1, 20.0, 5.883057969557038e-10, 2e-07},
        {2, 0.5, 7.5501835512408695, 2e-07},       {2, 2.0, 0.2537597545660559, 2e-07},
        {2, 3.75, 0.02364795314629612, 2e-07},     {2, 10.0, 2.150981700693277e-05, 2e-07},
        {2, 20.0, 6.329543612292228e-10, 2e-07},   {5, 0.5, 12097.979476096394, 2e-07},
        {5, 2.0, 9.431049100596468, 2e-07},        {5, 3.75, 0.23520290620082257, 2e-07},
        {5, 10.0, 5.754184998531228e-05, 2e-07},   {5, 20.0, 1.0538660139974233e-09, 2e-07},
        {10, 0.5, 188937569319.90027, 2e-07},      {10, 2.0, 162482.40397955914, 2e-07},
        {10, 3.75, 230.64249314993774, 2e-07},     {10, 10.0, 0.00161425530039067, 2e-07},
        {10, 20.0, 6.3162145283215796e-09, 2e-07},
    };
    const struct {
        const char* name;
        double (*f0)(double);
        double (*f1)(double);
        double (*fn)(int, double);
        const Order* begin;
        const Order* end;
    } families[] = {
        {"J", BesselJ0, BesselJ1, BesselJ, std::begin(j), std::end(j)},
        {"Y", BesselY0, BesselY1, BesselY, std::begin(y), std::end(y)},
        {"I", BesselI0, BesselI1, BesselI, std::begin(i), std::end(i)},
        {"K", BesselK0, BesselK1, BesselK, std::begin(k), std::end(k)},
    };
    for (const auto& fam : families) {
        for (const Order* c = fam.begin; c != fam.end; ++c) {
            const double v = c->n == 0   ? fam.f0(c->x)
                             : c->n == 1 ? fam.f1(c->x)
                                         : fam.fn(c->n, c->x);
            EXPECT_TRUE(Close(v, c->ref, c->tol)) << fam.name << "(" << c->n << ", " << c->x << ")";
            if (c->n <= 1) {
                EXPECT_EQ(fam.fn(c->n, c->x), v) << fam.name << "(" << c->n << ", " << c->x << ")";
            }
        }
    }
}

TEST(BesselsTest, IntegerOrdersOfNegativeArgumentsAndOfZero) {
    // J_n and I_n are even or odd with n, on every branch (Miller's recurrence for x <= n,
    // the upward recurrence above, both forms of orders 0 and 1).
    for (int n = 0; n <= 10; ++n) {
        const double sign = n % 2 ? -1.0 : 1.0;
        for (double x : {0.5, 3.0, 7.0, 9.5, 12.0}) {
            EXPECT_EQ(BesselJ(n, -x), sign * BesselJ(n, x)) << n << " " << x;
            EXPECT_EQ(BesselI(n, -x), sign * BesselI(n, x)) << n << " " << x;
        }
    }
    for (int n : {2, 5, 10}) {
        EXPECT_EQ(BesselJ(n, 0.0), 0.0) << n;
        EXPECT_EQ(BesselI(n, 0.0), 0.0) << n;
    }
    EXPECT_NEAR(BesselJ0(0.0), 1.0, 1e-8);
    EXPECT_EQ(BesselJ1(0.0), 0.0);
    EXPECT_NEAR(BesselI0(0.0), 1.0, 1e-15);
    EXPECT_EQ(BesselI1(0.0), 0.0);
}

TEST(BesselsTest, FailuresThrowTheirMessages) {
    double a, b, c, d;
    const double coef[] = {1.0, 2.0};
    const struct {
        const char* call;
        std::function<void()> f;
        const char* message;
    } cases[] = {
        {"BesselIK(0, 1/4)", [&] { BesselIK(0.0, 0.25, a, b, c, d); },
         "BesselIK::bad arguments in bessik"},
        {"BesselIK(1, -0.1)", [&] { BesselIK(1.0, -0.1, a, b, c, d); },
         "BesselIK::bad arguments in bessik"},
        {"BesselIK(3e6, 1/4)", [&] { BesselIK(3e6, 0.25, a, b, c, d); },
         "Bessel IK::x too large in bessik; try asymptotic expansion"},
        {"BesselJY(0, 1/4)", [&] { BesselJY(0.0, 0.25, a, b, c, d); }, "Bessel JY::Bad arguement!"},
        {"BesselJY(1, -0.1)", [&] { BesselJY(1.0, -0.1, a, b, c, d); },
         "Bessel JY::Bad arguement!"},
        {"BesselJY(1e4, 1/4)", [&] { BesselJY(1e4, 0.25, a, b, c, d); },
         "Bessel JY::x too large in bessjy; try asymptotic expansion"},
        // CVMP tests nothing itself: at 0 every z is infinite, below 0 negative.
        {"CVMP(0)", [] { CVMP(0.0); },
         "Bessel IK::x too large in bessik; try asymptotic expansion"},
        {"CVMP(-1)", [] { CVMP(-1.0); }, "BesselIK::bad arguments in bessik"},
        {"chebev(-1, 1, c, 2, 1.5)", [&] { chebev(-1.0, 1.0, coef, 2, 1.5); },
         "Chebev::x not in range in routine chebev"},
        {"chebev(-1, 1, c, 2, -1.01)", [&] { chebev(-1.0, 1.0, coef, 2, -1.01); },
         "Chebev::x not in range in routine chebev"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(MessageOf(t.f), t.message) << t.call;
}
