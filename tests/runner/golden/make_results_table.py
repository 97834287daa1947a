#!/usr/bin/env python3
"""Works out, independently of the program, the tidy results table of an exact Bonferroni t-test
job on the runner tests' small data set (4 genes, 3 Normal + 3 Tumour arrays, log2 values): the
group means, log2 fold changes, t statistics, two-sided p-values of Student's t with 4 degrees of
freedom (closed form), Bonferroni, and Holm, Benjamini-Hochberg and Benjamini-Yekutieli
adjustments written out from their definitions. Prints the rows for the table in
tests/runner/ResultFilesTest.cpp. The p-values of jobs over random null samples, (count + 1) /
(null samples + 1) and their Westfall and Young and Bonferroni forms, are worked out with the
random number stream in make_golden.py.

Run it from anywhere: python3 tests/runner/golden/make_results_table.py
"""
import math

DATA = [
    ("GA", [6.12, 6.47, 5.83], [8.91, 9.36, 8.64]),
    ("GB", [7.21, 7.05, 7.48], [7.33, 6.92, 7.14]),
    ("GC", [9.83, 10.21, 9.56], [7.62, 8.04, 7.35]),
    ("GD", [5.41, 5.97, 5.18], [6.23, 5.66, 6.45]),
]


def t_cdf_4(t):
    # Student's t with 4 degrees of freedom has a closed-form distribution function.
    u = t / math.sqrt(1 + t * t / 4)
    return 0.5 + 3 / 8 * u * (1 - t * t / (12 * (1 + t * t / 4)))


def mean(xs):
    return sum(xs) / len(xs)


def holm(p):
    m = len(p)
    order = sorted(range(m), key=lambda i: p[i])
    out, running = [0.0] * m, 0.0
    for k, i in enumerate(order):
        running = max(running, min(1.0, (m - k) * p[i]))
        out[i] = running
    return out


def step_up(p, factor):
    m = len(p)
    order = sorted(range(m), key=lambda i: p[i], reverse=True)
    out, running = [0.0] * m, float("inf")
    for k, i in enumerate(order):
        rank = m - k
        running = min(running, factor * m / rank * p[i])
        out[i] = min(1.0, running)
    return out


def main():
    rows = []
    for name, a, b in DATA:
        ma, mb = mean(a), mean(b)
        ss = sum((x - ma) ** 2 for x in a) + sum((x - mb) ** 2 for x in b)
        t = (ma - mb) / math.sqrt(ss / 4 * (1 / 3 + 1 / 3))
        p = 2 * (1 - t_cdf_4(abs(t)))
        rows.append({
            "gene": name,
            "mean_a": mean([2 ** x for x in a]),
            "mean_b": mean([2 ** x for x in b]),
            "lfc": ma - mb,
            "stat": abs(t),
            "signed": t,
            "p": p,
        })
    rows.sort(key=lambda r: -r["stat"])
    p = [r["p"] for r in rows]
    h, bh = holm(p), step_up(p, 1)
    by = step_up(p, sum(1 / i for i in range(1, len(p) + 1)))
    for k, r in enumerate(rows):
        index = [d[0] for d in DATA].index(r["gene"]) + 1
        print('{%d, %d, "%s", %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g},'
              % (k + 1, index, r["gene"], r["mean_a"], r["mean_b"], r["lfc"], r["stat"],
                 r["signed"], r["p"], min(1.0, 4 * r["p"]), h[k], bh[k], by[k]))


if __name__ == "__main__":
    main()
