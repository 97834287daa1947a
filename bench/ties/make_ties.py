#!/usr/bin/env python3
"""Data for timing the exact rank tests on tied genes: 22,283 genes x (40 + 8) arrays, log-scale
values, written twice: untied.marr with every value distinct within its gene, and tied.marr,
the same data with every fifth gene rounded to one decimal, so that several arrays of such a
gene share a value (about 20 distinct values among 48). Deterministic: a fixed seed.

    python3 make_ties.py [FOLDER]    (default: this script's folder)
"""
import os
import random
import sys

GENES = 22283
NA, NB = 40, 8
SEED = 20260412


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(SEED)
    untied, tied = [], []
    for g in range(GENES):
        shift = 1.0 if g % 50 == 0 else 0.0
        centre = rng.uniform(4.0, 12.0)
        spread = rng.uniform(0.3, 1.0)
        values = [centre + rng.gauss(0.0, spread) + (shift if s >= NA else 0.0)
                  for s in range(NA + NB)]
        # Distinct at the printed precision, so that the untied copy has no ties at all.
        text = ["%.6f" % v for v in values]
        while len(set(text)) < len(text):
            k = next(i for i, t in enumerate(text) if text.count(t) > 1)
            values[k] += 1e-6
            text[k] = "%.6f" % values[k]
        name = "G%05d" % (g + 1)
        untied.append(name + "\t" + "\t".join(text))
        rounded = ["%.1f" % v for v in values] if g % 5 == 0 else text
        tied.append(name + "\t" + "\t".join(rounded))
    for file, rows in (("untied.marr", untied), ("tied.marr", tied)):
        with open(os.path.join(folder, file), "w") as out:
            out.write("%d Normal %d Tumour\n" % (NA, NB))
            out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
