// Bessel functions of fractional order (Steed's method, Temme's series), of integer order
// (rational and polynomial approximations, recurrences), and the limiting Cramer-von Mises
// distribution function built on K_{1/4}.
#pragma once

// Limiting distribution function of the Cramer-von Mises statistic at x > 0.
double CVMP(double x);

// I_nu(x), K_nu(x) and their derivatives for x > 0, nu = xnu >= 0.
void BesselIK(double x, double xnu, double& ri, double& rk, double& rip, double& rkp);
// J_nu(x), Y_nu(x) and their derivatives for x > 0, nu = xnu >= 0.
void BesselJY(double x, double xnu, double& rj, double& ry, double& rjp, double& ryp);
// Gamma1(x), Gamma2(x), 1/Gamma(1 + x) and 1/Gamma(1 - x) for |x| <= 1/2.
void beschb(double x, double& gam1, double& gam2, double& gampl, double& gammi);
// Value at x of the Chebyshev series with m coefficients c on [a, b].
double chebev(double a, double b, const double* c, int m, double x);

// Integer orders 0 and 1 (Y and K need x > 0).
double BesselJ0(double x);
double BesselJ1(double x);
double BesselY0(double x);
double BesselY1(double x);
double BesselI0(double x);
double BesselI1(double x);
double BesselK0(double x);
double BesselK1(double x);

// Integer order n >= 0.
double BesselJ(int n, double x);
double BesselY(int n, double x);
double BesselI(int n, double x);
double BesselK(int n, double x);
