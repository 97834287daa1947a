#!/usr/bin/env python3
"""Writes students_t_tail.txt, the reference table of the two-sided Student t tail
P(|T| >= t) = I_x(df / 2, 1 / 2), x = df / (df + t^2), that SpecialFunctsTest reads.

For each number of degrees of freedom the t values are doubles near the points where the tail is
0.9, 0.5, 0.1, ... down to 1e-300 (found by bisection on log t), and the tail at that very double
is worked out with mpmath at 60 significant digits. x is formed from the exact rational t^2, and
the regularised incomplete beta function is taken from mpmath's hypergeometric series. As checks
independent of that series, every row for 1 and 2 degrees of freedom must agree with the closed
forms (2 / pi) atan(1 / t) and 1 - t / sqrt(2 + t^2) = 2 / (r (r + t)), r = sqrt(2 + t^2), and
every row up to 100 degrees of freedom with the finite sums of Abramowitz and Stegun 26.7.3 and
26.7.4, to 1e-25 relative. Python floats are IEEE doubles, so repr(t) reads back as the same double.

Run it from anywhere: python3 tests/dist/make_students_t_tail.py
"""
import os
from fractions import Fraction

import mpmath

mpmath.mp.dps = 60

DEGREES = [1, 2, 3, 4, 5, 7, 10, 18, 30, 58, 100, 1000, 10**4, 10**5, 10**6]
TAILS = ["0.9", "0.5", "0.1", "0.05", "1e-2", "1e-3", "1e-5", "1e-7", "1e-9", "1e-12", "1e-14",
         "2e-14", "1e-16", "1e-18", "1e-20", "1e-30", "1e-50", "1e-100", "1e-150", "1e-200",
         "1e-250", "1e-300"]
# Small statistics, where the tail is close to 1.
SMALL_T = [1e-300, 1e-8, 0.001, 0.25]


def tail(df, t):
    """P(|T| >= t) for the double t, to the working precision."""
    t2 = Fraction(t) ** 2
    x = mpmath.mpf(df) / (df + mpmath.mpf(t2.numerator) / t2.denominator)
    return mpmath.betainc(mpmath.mpf(df) / 2, mpmath.mpf(1) / 2, 0, x, regularized=True)


def tail_by_finite_sum(df, t):
    """1 - A(t | df) by the finite sums of Abramowitz and Stegun 26.7.3 and 26.7.4, at 400 digits
    so that the subtraction leaves 60 of them even at 1e-300."""
    with mpmath.workdps(400):
        theta = mpmath.atan(mpmath.mpf(t) / mpmath.sqrt(df))
        c2 = mpmath.cos(theta) ** 2
        term, total = mpmath.mpf(1), mpmath.mpf(1)
        if df % 2 == 1:
            for k in range(1, (df - 1) // 2):
                term *= c2 * (2 * k) / (2 * k + 1)
                total += term
            a = 2 / mpmath.pi * (theta + mpmath.sin(theta) * mpmath.cos(theta) * total)
            if df == 1:
                a = 2 / mpmath.pi * theta
        else:
            for k in range(1, df // 2):
                term *= c2 * (2 * k - 1) / (2 * k)
                total += term
            a = mpmath.sin(theta) * total
        return +(1 - a)


CLOSED_FORMS = {
    1: lambda t: 2 / mpmath.pi * mpmath.atan(1 / t),
    2: lambda t: 2 / (mpmath.sqrt(2 + t * t) * (mpmath.sqrt(2 + t * t) + t)),
}


def t_for_tail(df, target):
    """A double t with P(|T| >= t) close to the target: bisection on log10 t."""
    lo, hi = mpmath.mpf(-3), mpmath.mpf(301)
    log_target = mpmath.log(mpmath.mpf(target))
    for _ in range(80):
        mid = (lo + hi) / 2
        if mpmath.log(tail(df, float(mpmath.power(10, mid)))) > log_target:
            lo = mid
        else:
            hi = mid
    return float(mpmath.power(10, (lo + hi) / 2))


def main():
    rows = []
    for df in DEGREES:
        ts = [0.0] + SMALL_T + [t_for_tail(df, p) for p in TAILS]
        for t in ts:
            p = mpmath.mpf(1) if t == 0 else tail(df, t)
            rows.append((df, t, p))
    for df, t, p in rows:
        if df in CLOSED_FORMS and t > 0:
            q = CLOSED_FORMS[df](mpmath.mpf(t))
            assert abs(q - p) <= mpmath.mpf("1e-25") * p, (df, t, p, q)
    for df, t, p in rows:
        if df <= 100 and t > 0:
            q = tail_by_finite_sum(df, t)
            assert abs(q - p) <= mpmath.mpf("1e-25") * p, (df, t, p, q)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "students_t_tail.txt")
    with open(path, "w") as out:
        out.write("# df t P(|T| >= t): written by make_students_t_tail.py (mpmath, 60 digits)\n")
        for df, t, p in rows:
            out.write("%d %r %s\n" % (df, t, mpmath.nstr(p, 20, min_fixed=1, max_fixed=0)))


if __name__ == "__main__":
    main()
