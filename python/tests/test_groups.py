"""The tests of several groups and of blocks: complete enumeration against a plain numpy maxT loop
over every arrangement, blocks that order the samples as a sample sheet's block column does, and
random null samples against a job with a Groups line and a block column."""

import itertools
import os
import subprocess

import numpy as np
import pytest
from scipy import stats

import orvanel
from conftest import read_table
from test_peers import (
    _assert_maxt_over_every_assignment,
    _assert_minp_over_every_assignment,
)

SEEDS = (5, 6, 7, 8)


def _values(genes, samples, seed):
    """Values of one decimal, so that they tie within and across genes; gene 2 is gene 1."""
    values = np.round(np.random.default_rng(seed).normal(size=(genes, samples)), 1)
    values[1] = values[0]
    return values


def _f(values, labels):
    """The one-way F of every gene (genes x samples) for one assignment of the groups."""
    groups = [values[:, labels == k] for k in np.unique(labels)]
    mean = values.mean(axis=1, keepdims=True)
    between = sum(g.shape[1] * (g.mean(axis=1, keepdims=True) - mean) ** 2 for g in groups)
    within = sum(((g - g.mean(axis=1, keepdims=True)) ** 2).sum(axis=1) for g in groups)
    k, n = len(groups), values.shape[1]
    return (between[:, 0] / (k - 1)) / (within / (n - k))


def _kruskal(values, labels):
    return np.array([stats.kruskal(*(x[labels == k] for k in np.unique(labels))).statistic
                     for x in values])


def _block_f(values, labels, blocks):
    """The F of the treatments in a randomized block design, blocks as the residual's other way."""
    k, b = len(np.unique(labels)), len(np.unique(blocks))
    mean = values.mean(axis=1, keepdims=True)
    treatments = np.stack([values[:, labels == t].mean(axis=1) for t in np.unique(labels)], 1)
    block_means = np.stack([values[:, blocks == j].mean(axis=1) for j in np.unique(blocks)], 1)
    ss_treatment = b * ((treatments - mean) ** 2).sum(axis=1)
    ss_block = k * ((block_means - mean) ** 2).sum(axis=1)
    ss_error = ((values - mean) ** 2).sum(axis=1) - ss_treatment - ss_block
    return (ss_treatment / (k - 1)) / (ss_error / ((k - 1) * (b - 1)))


def _group_arrangements(labels):
    """Every distinct assignment of the labels to the samples, the observed one first."""
    others = sorted(set(itertools.permutations(labels)) - {tuple(labels)})
    return [np.array(labels), *(np.array(p) for p in others)]


def _block_arrangements(labels, blocks):
    """Every exchange of the labels within each block, the observed one first."""
    places = [np.flatnonzero(blocks == j) for j in np.unique(blocks)]
    for orders in itertools.product(*(itertools.permutations(labels[p]) for p in places)):
        out = labels.copy()
        for p, order in zip(places, orders):
            out[p] = order
        yield out


# Three groups of 3, 3 and 2 samples, interleaved, labelled by text: 560 arrangements.
GROUPS = np.array(["lo", "mid", "hi", "hi", "lo", "mid", "mid", "lo"])


# The procedures and their definitions over every assignment.
PROCEDURES = [
    (orvanel.maxt, _assert_maxt_over_every_assignment),
    (orvanel.minp, _assert_minp_over_every_assignment),
]


@pytest.mark.parametrize("procedure, definition", PROCEDURES, ids=["maxt", "minp"])
@pytest.mark.parametrize("test, statistic", [("f", _f), ("kruskal", _kruskal)])
def test_several_groups_enumerated_equal_a_numpy_loop(test, statistic, procedure, definition):
    values = _values(7, len(GROUPS), seed=3)
    values[2, GROUPS == "hi"] += 2
    result = procedure(values, GROUPS, test=test, n_resamples=0, workers=2)
    assert result.groups == ("lo", "mid", "hi") and result.arrays == (3, 3, 2)
    np.testing.assert_allclose(result.statistic, statistic(values, GROUPS), rtol=1e-12)
    null = np.array([statistic(values, labels) for labels in _group_arrangements(GROUPS)])
    assert len(null) == 560
    definition(result, null)
    for group in result.groups:
        mean = (2 ** values[:, GROUPS == group]).mean(axis=1)
        np.testing.assert_allclose(result.means[f"mean_{group}"], mean, rtol=1e-14)


# Three treatments in four blocks, the samples in no order of either.
TREATMENTS = np.array(["a", "b", "c", "c", "b", "a", "b", "a", "c", "b", "c", "a"])
BLOCKS = np.array([1, 1, 1, 3, 2, 2, 3, 3, 2, 4, 4, 4])


@pytest.mark.parametrize("procedure, definition", PROCEDURES, ids=["maxt", "minp"])
def test_block_f_enumerated_equals_a_numpy_loop(procedure, definition):
    values = _values(6, len(TREATMENTS), seed=5)
    values[2, TREATMENTS == "c"] += 1.5
    result = procedure(values, TREATMENTS, test="blockf", n_resamples=0, blocks=BLOCKS)
    np.testing.assert_allclose(result.statistic, _block_f(values, TREATMENTS, BLOCKS), rtol=1e-12)
    null = np.array([_block_f(values, t, BLOCKS) for t in _block_arrangements(TREATMENTS, BLOCKS)])
    assert len(null) == 6**4
    definition(result, null)


# Blocks order each group's samples as the order of group A's samples meets them: the samples
# given in that order without blocks are the same analysis, to the bit.
@pytest.mark.parametrize(
    "test, groups, blocks, order",
    [
        ("pairt", ["x", "y", "y", "x", "x", "y"], [1, 3, 1, 2, 3, 2], [0, 2, 3, 5, 4, 1]),
        ("signedrank", ["x", "y", "y", "x", "x", "y"], [1, 3, 1, 2, 3, 2], [0, 2, 3, 5, 4, 1]),
        ("blockf", list(TREATMENTS), list(BLOCKS), [0, 1, 2, 5, 4, 8, 7, 6, 3, 11, 9, 10]),
    ],
)
def test_blocks_order_the_samples_as_a_sheet(test, groups, blocks, order):
    values = _values(9, len(groups), seed=len(groups))
    by_blocks = orvanel.maxt(values, groups, test=test, n_resamples=99, blocks=blocks)
    in_order = orvanel.maxt(values[:, order], np.array(groups)[order], test=test, n_resamples=99)
    for name in ["statistic", "pvalue", "adjusted_pvalue", "count", "log2_fold_change"]:
        assert np.array_equal(getattr(by_blocks, name), getattr(in_order, name), equal_nan=True)


# The same design as a matrix and a sample sheet, the sheet's rows in another order than the
# matrix's columns; the Groups line names the groups in the order the package meets them.
JOBS = [
    ("F", "f", GROUPS, None),
    ("H", "kruskal", GROUPS, None),
    ("G", "blockf", TREATMENTS, BLOCKS),
    ("P", "pairt", np.array(["x", "y", "y", "x", "x", "y"]), np.array([1, 3, 1, 2, 3, 2])),
]


@pytest.mark.parametrize("word, test, groups, blocks", JOBS, ids=[job[1] for job in JOBS])
def test_random_null_samples_are_the_programs(tmp_path, word, test, groups, blocks):
    values = _values(12, len(groups), seed=7)
    samples = [f"s{i}" for i in range(len(groups))]
    header = "gene," + ",".join(samples)
    lines = [f"G{g + 1}," + ",".join(repr(float(v)) for v in row) for g, row in enumerate(values)]
    (tmp_path / "m.csv").write_text("\n".join([header, *lines]) + "\n")
    sheet = ["sample,group" + ("" if blocks is None else ",block")]
    for i in reversed(range(len(groups))):
        sheet.append(f"{samples[i]},{groups[i]}" + ("" if blocks is None else f",b{blocks[i]}"))
    (tmp_path / "sheet.csv").write_text("\n".join(sheet) + "\n")
    names = " ".join(dict.fromkeys(groups))
    (tmp_path / "job.txt").write_text(
        f"Data: m.csv\nGroups: sheet.csv {names}\nTest: {word}\nM: WY\nN: 199\n"
        f"S: {' '.join(map(str, SEEDS))} fresh\nR: 0.05 j\n;\n"
    )
    ours = orvanel.maxt(values, groups, test=test, n_resamples=199, random_state=SEEDS,
                        blocks=blocks, gene_names=[f"G{g + 1}" for g in range(12)], workers=3)
    here = os.getcwd()
    os.chdir(tmp_path)
    try:
        (ran,) = orvanel.run_jobs("job", workers=1)
    finally:
        os.chdir(here)
    for name in ["statistic", "pvalue", "adjusted_pvalue", "count", "log2_fold_change"]:
        assert np.array_equal(getattr(ran, name), getattr(ours, name)), name
    assert ran.groups == ours.groups
    exe = os.environ.get("ORVANEL_EXE")
    if not exe:
        pytest.skip("ORVANEL_EXE does not name the Orvanel program")
    subprocess.run([exe, "job"], cwd=tmp_path, check=True, capture_output=True)
    (table,) = tmp_path.glob("j_*.tsv")
    table = read_table(table)
    assert np.array_equal(table["adj_p"], ours.adjusted_pvalue)
    frame = ours.to_frame()
    for column in [c for c in table if c.startswith("mean_")][2:]:
        assert np.array_equal(table[column], frame[column]), column
