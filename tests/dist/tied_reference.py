#!/usr/bin/env python3
"""Writes TiedReference.h: exact split counts of tied designs too large for 128-bit counts.

The recursion runs over (slides of group A so far) -> {partial statistic: count}, run by run,
with C(c, k) ways to send k slides of a run of c to group A, in Python integers; splits are
dropped once they reach the observed value. The share is Fraction -> float, correctly rounded.
Run from this folder: python3 tied_reference.py > TiedReference.h
"""
import math
import random
from fractions import Fraction


def runs_and_split(a_values, b_values):
    """Run sizes of the merged values and the observed statistic's walk (A first within a run
    does not matter: only run ends count)."""
    merged = sorted(set(a_values) | set(b_values))
    runs = [a_values.count(v) + b_values.count(v) for v in merged]
    in_a = [a_values.count(v) for v in merged]
    return runs, in_a


def statistic(runs, in_a, m_a, m_b, ks, power):
    g = math.gcd(m_a, m_b)
    r_a, r_b = m_a // g, m_b // g
    pos, best, total = 0, 0, 0
    for c, a in zip(runs, in_a):
        pos += a * r_b - (c - a) * r_a
        best = max(best, abs(pos))
        total += c * abs(pos) ** power
    return best if ks else total


def count_below(runs, m_a, m_b, ks, power, observed):
    g = math.gcd(m_a, m_b)
    r_a, r_b = m_a // g, m_b // g
    states = {0: {0: 1}}
    n = 0
    for c in runs:
        nxt = {}
        for a, sums in states.items():
            for k in range(c + 1):
                a2, b2 = a + k, n + c - a - k
                if a2 > m_a or b2 > m_b or b2 < 0:
                    continue
                pos = a2 * r_b - b2 * r_a
                ways = math.comb(c, k)
                if ks:
                    if abs(pos) >= observed:
                        continue
                    term = 0
                else:
                    term = c * abs(pos) ** power
                target = nxt.setdefault(a2, {})
                for s, cnt in sums.items():
                    s2 = s + term
                    if not ks and s2 >= observed:
                        continue
                    target[s2] = target.get(s2, 0) + cnt * ways
        states = nxt
        n += c
    return sum(states.get(m_a, {}).values())


def main():
    rng = random.Random(20)
    cases = []
    designs = [(75, 75, 0.4), (80, 70, 0.5), (70, 65, 0.3), (90, 60, 0.0)]
    for m_a, m_b, shift in designs:
        a_values = [round(rng.gauss(0, 1), 1) for _ in range(m_a)]
        b_values = [round(rng.gauss(shift, 1), 1) for _ in range(m_b)]
        runs, in_a = runs_and_split(a_values, b_values)
        kinds = [(True, 1), (False, 1)]
        if m_a == m_b:
            kinds.append((False, 2))
        for ks, power in kinds:
            obs = statistic(runs, in_a, m_a, m_b, ks, power)
            for observed in (obs, obs + 1):
                below = count_below(runs, m_a, m_b, ks, power, observed)
                total = math.comb(m_a + m_b, m_a)
                exact = Fraction(total - below, total)
                share = float(exact)
                truncated = share if Fraction(share) <= exact else math.nextafter(share, 0.0)
                cases.append((m_a, m_b, ks, power, runs, observed, below, total, share,
                              int(truncated != share)))
    print("// Made by tied_reference.py: exact counts of tied designs beyond 128 bits.")
    print("#pragma once\n")
    print("#include <cstdint>\n#include <vector>\n")
    print("struct TiedReferenceCase {")
    print("    int mA, mB;\n    bool kolmogorovSmirnov;\n    int power;")
    print("    std::vector<int> runs;\n    std::int64_t observed;")
    print("    const char* below;\n    const char* total;\n    double share;")
    print("    int truncationDiffers;\n};\n")
    print("inline const std::vector<TiedReferenceCase> kTiedReferenceCases = {")
    for m_a, m_b, ks, power, runs, observed, below, total, share, differs in cases:
        print(f"    {{{m_a}, {m_b}, {'true' if ks else 'false'}, {power}, {{{', '.join(map(str, runs))}}}, "
              f"{observed}, \"{below}\", \"{total}\", {share.hex()}, {differs}}},")
    print("};")


main()
