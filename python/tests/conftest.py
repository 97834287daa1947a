"""Small data sets for the tests of the orvanel package."""

import csv

import numpy as np
import pytest


def expression(genes=30, a=6, b=5, decimals=3, seed=12345):
    """Genes x samples, group A's samples first, the first five genes shifted up in group A.

    Rounded to a few decimals, so that the rank tests meet ties, unless ``decimals`` is None.
    """
    rng = np.random.default_rng(seed)
    values = rng.uniform(0, 4, size=(genes, a + b))
    values[:5, :a] += 1.5
    return values if decimals is None else np.round(values, decimals)


@pytest.fixture
def data():
    values = expression()
    groups = ["Normal"] * 6 + ["Tumour"] * 5
    return values, groups


def read_table(path):
    """A results table as arrays by name, in gene order."""
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    order = np.array([int(r["index"]) - 1 for r in rows])
    columns = {}
    for name in rows[0]:
        column = [r[name] for r in rows]
        if name != "gene":
            column = [float("nan") if v == "NA" else float(v) for v in column]
        columns[name] = np.empty(len(rows), dtype=object if name == "gene" else float)
        columns[name][order] = column
    return columns
