#!/usr/bin/env python3
"""Generates examples/example.marr: 300 genes, 10 arrays of a Normal group and 10 of a Tumour
group, raw intensities (the job file asks Orvanel to take log2).

Every gene has its own expression level, log2 intensities vary around it with a standard
deviation of 0.4, and 20 genes (GENE001 to GENE020) are truly shifted in the tumour group, by 1.0
to 2.0 on the log2 scale, up or down. The file was generated once with this script; rerunning it
gives the same file.
"""
import os
import random

GENES = 300
SHIFTED = 20
ARRAYS_A, ARRAYS_B = 10, 10
SD = 0.4


def main():
    rng = random.Random(20240611)
    lines = ["%d Normal %d Tumour" % (ARRAYS_A, ARRAYS_B)]
    for g in range(1, GENES + 1):
        level = rng.uniform(6.0, 12.0)
        shift = 0.0
        if g <= SHIFTED:
            shift = rng.uniform(1.0, 2.0) * (1 if g % 2 else -1)
        values = [rng.gauss(level, SD) for _ in range(ARRAYS_A)]
        values += [rng.gauss(level + shift, SD) for _ in range(ARRAYS_B)]
        lines.append("GENE%03d\t" % g + "\t".join("%.2f" % 2.0 ** v for v in values))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "example.marr")
    with open(path, "w", newline="") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
