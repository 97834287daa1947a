#!/usr/bin/env python3
"""Writes the case tables of PAdjustTest.cpp: raw p-values and their Holm, Benjamini-Hochberg and
Benjamini-Yekutieli adjustments, worked out here independently of the C++ code.

The adjustments are a line-by-line transcription of R's p.adjust: NaN entries are left out of m and
stay NaN, m < 2 returns the input, a stable order (decreasing for BH and BY), the same products in
the same order of operations ((m - i + 1) * p, (m / i) * p, ((q * m) / i) * p), cummax or cummin,
then min(1, .). Python floats are IEEE doubles, so these are R's results bit for bit; BY's
q = sum(1 / (1:m)) is accumulated as R's sum does, in x87 extended precision (64-bit significand),
emulated exactly with integers. Each small case is also checked against the definition of its
procedure worked in exact rational arithmetic (ranks with ties, no sorting) to within 4 ulps, so
that a slip in the transcription cannot reach the tables.

Run it from anywhere and paste its output into the test: python3 tests/mtest/make_padjust_cases.py
"""
import math
from fractions import Fraction

NAN = float("nan")

SMALL_CASES = [
    ("sorted", [0.001, 0.008, 0.039, 0.041, 0.042, 0.06, 0.074, 0.205, 0.212, 0.216]),
    ("unsorted", [0.205, 0.041, 0.001, 0.216, 0.06, 0.039, 0.212, 0.008, 0.074, 0.042]),
    ("ties", [0.02, 0.01, 0.02, 0.04, 0.01, 0.02]),
    ("zeros and ones", [0.0, 1.0, 0.0, 0.5, 1.0]),
    ("NaN out of m", [0.03, NAN, 0.01, NAN, 0.04, 0.02]),
    ("all NaN", [NAN, NAN]),
    ("empty", []),
    ("one value", [0.3]),
    ("one defined value", [NAN, 0.7]),
    ("one value above 1", [1.5]),
    ("capped at 1", [0.6, 0.7, 0.8]),
    ("running max and min", [0.045, 0.01, 0.04, 0.5, 0.49]),
    ("extremes", [5e-324, 1e-300, 1e-16, 1.0]),
]

# The large case: p_k = u_k^6 (multiplied left to right) with u_k = ((k * 7919) mod 100003 + 1) /
# 100003, k = 0 .. M - 1. Values spread from 1e-30 to 1, every one four or five times (k and
# k + 100003 tie); the test evaluates the same expression.
LARGE_M = 450000


def large_case():
    p = []
    for k in range(LARGE_M):
        u = ((k * 7919) % 100003 + 1) / 100003
        p.append(u * u * u * u * u * u)
    return p


# --- R's building blocks ---------------------------------------------------------------------

def order(x, decreasing=False):
    # Python's sort is stable in both directions, like R's order.
    return sorted(range(len(x)), key=lambda k: x[k], reverse=decreasing)


def cummax(x):
    out, run = [], -math.inf
    for v in x:
        run = run if run > v else v
        out.append(run)
    return out


def cummin(x):
    out, run = [], math.inf
    for v in x:
        run = run if run < v else v
        out.append(run)
    return out


def pmin1(x):
    return [v if v < 1.0 else 1.0 for v in x]


def round_significand(value, bits):
    # value: a positive integer count of units; rounds it to `bits` significant bits, ties to even.
    shift = value.bit_length() - bits
    if shift <= 0:
        return value
    q, r = divmod(value, 1 << shift)
    half = 1 << (shift - 1)
    if r > half or (r == half and q & 1):
        q += 1
    return q << shift


UNIT_BITS = 1100  # every double is a whole number of 2^-1100


def extended_sum(terms):
    """R's sum(): each term added to an x87 long double (64-bit significand), rounded to double."""
    s = 0
    for t in terms:
        num, den = t.as_integer_ratio()
        s = round_significand(s + num * ((1 << UNIT_BITS) // den), 64)
    return s / (1 << UNIT_BITS)  # int / int is correctly rounded: one rounding to double


def harmonic(m):
    return extended_sum([1 / k for k in range(1, m + 1)])


def p_adjust(p, method):
    defined = [v for v in p if not math.isnan(v)]
    n = len(defined)
    if n <= 1:
        return list(p)
    if method == "holm":
        i = range(1, n + 1)
        o = order(defined)
        adj = pmin1(cummax([(n - ii + 1) * defined[oo] for ii, oo in zip(i, o)]))
    else:
        i = range(n, 0, -1)
        o = order(defined, decreasing=True)
        if method == "BH":
            adj = pmin1(cummin([n / ii * defined[oo] for ii, oo in zip(i, o)]))
        else:
            q = harmonic(n)
            adj = pmin1(cummin([q * n / ii * defined[oo] for ii, oo in zip(i, o)]))
    ro = order(o)
    adjusted = iter([adj[r] for r in ro])
    return [v if math.isnan(v) else next(adjusted) for v in p]


# --- Definitions in exact arithmetic, for the small cases --------------------------------------

def by_definition(p, method):
    defined = [Fraction(v) for v in p if not math.isnan(v)]
    m = len(defined)
    if m <= 1:
        return list(p)
    q = sum(Fraction(1, k) for k in range(1, m + 1)) if method == "BY" else Fraction(1)

    def adjust(x):
        if method == "holm":
            # Holm: the largest (m - r + 1) p over the p-values at or below x, r its first rank.
            return min(1, max((m - sum(1 for z in defined if z < y)) * y
                              for y in defined if y <= x))
        # Step-up: the smallest q m p / r over the p-values at or above x, r its last rank.
        return min(1, min(q * m * y / sum(1 for z in defined if z <= y)
                          for y in defined if y >= x))

    out = iter([float(adjust(x)) for x in defined])
    return [v if math.isnan(v) else next(out) for v in p]


def check_against_definition(name, p, method, got):
    want = by_definition(p, method)
    for g, w in zip(got, want):
        if math.isnan(w):
            assert math.isnan(g), (name, method)
        else:
            assert abs(g - w) <= 4 * math.ulp(w), (name, method, g, w)


# --- Output ----------------------------------------------------------------------------------

def cpp(v):
    if math.isnan(v):
        return "kNaN"
    text = repr(v)
    return text if ("." in text or "e" in text) else text + ".0"


def cpp_vector(values):
    return "{" + ", ".join(cpp(v) for v in values) + "}"


def main():
    print("// Small cases: name, raw p-values, Holm, BH, BY, tolerance in ulps.")
    for name, p in SMALL_CASES:
        results = []
        for method in ("holm", "BH", "BY"):
            got = p_adjust(p, method)
            check_against_definition(name, p, method, got)
            results.append(got)
        print('{"%s", %s, %s, %s, %s, 0},' % ((name, cpp_vector(p)) + tuple(map(cpp_vector, results))))

    p = large_case()
    adjusted = [p_adjust(p, method) for method in ("holm", "BH", "BY")]
    ranked = order(p)
    ranks = (0, 1, 4, 5, 60, 2000, 20000, 45000, 50000, 100000, 225000, LARGE_M - 1)
    spots = sorted({ranked[r] for r in ranks} | {12345, 12345 + 100003})
    print()
    print("// Large case, m = %d: index, Holm, BH, BY, tolerance in ulps." % LARGE_M)
    for k in spots:
        print("{%d, %s, 0}," % (k, ", ".join(cpp(a[k]) for a in adjusted)))

    q_ext = harmonic(LARGE_M)
    q_dbl = 0.0
    for k in range(1, LARGE_M + 1):
        q_dbl += 1 / k
    q_exact = math.fsum(1 / k for k in range(1, LARGE_M + 1))
    print()
    print("// q for m = %d: extended %s, double %s (%+d ulps), correctly rounded %s (%+d ulps)"
          % (LARGE_M, repr(q_ext), repr(q_dbl), round((q_dbl - q_ext) / math.ulp(q_ext)),
             repr(q_exact), round((q_exact - q_ext) / math.ulp(q_ext))))


if __name__ == "__main__":
    main()
