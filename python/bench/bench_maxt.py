"""Times orvanel.maxt against the same permutation maxT in numpy and scipy, and over worker
counts. Run with PYTHONPATH naming an install of the package:

    PYTHONPATH=DIR /usr/bin/python3 python/bench/bench_maxt.py [--genes 2000] [--resamples 999]
"""

import argparse
import os
import time

import numpy as np
from scipy import stats

import orvanel


def scipy_maxt(values, a, n_resamples, rng):
    """Westfall and Young's step-down maxT with per-gene ttest_ind over random permutations."""
    observed = np.abs(stats.ttest_ind(values[:, :a], values[:, a:], axis=1).statistic)
    order = np.argsort(-observed)
    hits = np.zeros(len(observed))
    for _ in range(n_resamples):
        split = rng.permutation(values.shape[1])
        null = stats.ttest_ind(values[:, split[:a]], values[:, split[a:]], axis=1).statistic
        null = np.abs(null)
        successive_max = np.maximum.accumulate(null[order][::-1])[::-1]
        hits += successive_max >= observed[order]
    adjusted = np.maximum.accumulate((hits + 1) / (n_resamples + 1))
    result = np.empty_like(adjusted)
    result[order] = adjusted
    return result


def best_of(repeats, run):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--genes", type=int, default=2000)
    parser.add_argument("--samples", type=int, default=10, help="per group")
    parser.add_argument("--resamples", type=int, default=999)
    parser.add_argument("--repeats", type=int, default=3)
    options = parser.parse_args()
    rng = np.random.default_rng(1)
    n = options.samples
    values = rng.normal(size=(options.genes, 2 * n))
    groups = [0] * n + [1] * n
    print(f"{options.genes} genes, {n} + {n} samples, {options.resamples} permutations, "
          f"{os.cpu_count()} processors")
    loop = best_of(1, lambda: scipy_maxt(values, n, options.resamples, rng))
    print(f"  scipy ttest_ind + numpy maxT loop: {loop:8.3f} s")
    for workers in (1, 4, None):
        seconds = best_of(
            options.repeats,
            lambda: orvanel.maxt(values, groups, n_resamples=options.resamples, workers=workers),
        )
        label = "all" if workers is None else workers
        print(f"  orvanel.maxt, workers={label!s:>3}:       {seconds:8.3f} s  "
              f"({loop / seconds:5.1f} x the loop)")


if __name__ == "__main__":
    main()
