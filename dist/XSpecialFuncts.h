// Special functions of the numeric library: gamma, beta and error function families,
// factorials, binomial coefficients and the distribution functions built on them.
#pragma once

// ln Gamma(x) for x > 0 (Lanczos approximation).
double LnGamma(double x);
// n! as a double; throws for n < 0. Values up to 32! are cached.
double Factrl(int n);
// ln n!; throws for n < 0. Values up to ln 100! are cached.
double LnFactrl(int n);
// Binomial coefficient (n choose k), rounded to the nearest whole number.
double Bico(int n, int k);
// Beta function B(z, w).
double Betax(double z, double w);

// Regularised incomplete gamma functions P(a, x) and Q(a, x) = 1 - P(a, x).
double GammaP(double a, double x);
double GammaQ(double a, double x);
// P(a, x) by its series (gamser) and Q(a, x) by its continued fraction (gammcf);
// both set gln to ln Gamma(a).
void GammaPSeries(double& gamser, double a, double x, double& gln);
void GammaQCF(double& gammcf, double a, double x, double& gln);

// Regularised incomplete beta function I_x(a, b) and its continued fraction.
double BetaI(double a, double b, double x);
double BetaICF(double a, double b, double x);

double Erfx(double x);
double Erfcx(double x);

// Standard normal distribution function P(Z <= x).
double NormalP(double x);
// Chi-square distribution function P(X <= x) and its upper tail P(X > x).
double ChiSquareP(int df, double x);
double ChiSquarePC(int df, double x);
// Student t distribution function P(T <= t), from the tail below.
double StudentsTP(int df, double t);
// The two-sided tail P(|T| >= |t|), taken directly so that a small tail keeps its relative
// precision (about 1e-13 down to 1e-300); NaN for a NaN t or df <= 0.
double StudentsTPC(int df, double t);
// Upper tail P(F > f) of the F distribution with df1 and df2 degrees of freedom.
double FDistP(int df1, int df2, double f);
// P(X <= k - 1) for X binomial with n trials and success probability p.
double BinomialP(int n, int k, double p);
// Standard normal quantile for 0 < p < 1.
double PercNormal(double p);
