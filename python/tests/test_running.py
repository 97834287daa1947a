"""How a run goes: the same numbers for any thread count and for every form of the same input,
seeds as documented, the GIL free for other threads, and Ctrl-C stopping a long run."""

import _thread
import threading
import time

import numpy as np
import pandas as pd
import pytest

import orvanel
from conftest import expression

FIELDS = ["statistic", "pvalue", "adjusted_pvalue", "holm", "bh", "by", "count", "rank"]


def _same_numbers(left, right):
    for name in FIELDS:
        a, b = getattr(left, name), getattr(right, name)
        assert (a is None) == (b is None), name
        if a is not None:
            np.testing.assert_array_equal(a, b, err_msg=name)


@pytest.mark.parametrize(
    "function, options",
    [
        (orvanel.maxt, dict(n_resamples=999)),
        (orvanel.maxt, dict(test="welch", n_resamples=500, bootstrap=True)),
        (orvanel.maxt, dict(test="ks", n_resamples=300, cv_samples=4, cv_left_out=(1, 2))),
        (orvanel.bonferroni, dict(test="cvm", method="resampled", n_resamples=900)),
        (orvanel.minp, dict(test="wilcoxon", n_resamples=700, cv_samples=3)),
    ],
    ids=["t", "welch_bootstrap", "ks_cv", "cvm_bonferroni", "wilcoxon_minp_cv"],
)
def test_one_and_four_workers_give_the_same_numbers(data, function, options):
    one = function(*data, workers=1, random_state=3, **options)
    four = function(*data, workers=4, random_state=3, **options)
    _same_numbers(one, four)
    for level, rejects in (one.rejects or {}).items():
        np.testing.assert_array_equal(rejects, four.rejects[level])


def test_random_state_int_takes_the_documented_seeds(data):
    # One seed stands for the first of the four, as a job file's "Seeds: 2024" line.
    seeds = [2024, 34, 56, 78]
    from_int = orvanel.maxt(*data, n_resamples=200, random_state=2024)
    assert from_int.seeds == tuple(seeds)
    _same_numbers(from_int, orvanel.maxt(*data, n_resamples=200, random_state=seeds))
    assert orvanel.maxt(*data, n_resamples=200).seeds == orvanel.DEFAULT_SEEDS
    other = orvanel.maxt(*data, n_resamples=200, random_state=2025)
    assert not np.array_equal(other.count, from_int.count)


def _interleaved(values, groups):
    # Samples of the two groups alternate; within each group their order is kept.
    in_a = np.array(groups) == groups[0]
    a, b = np.flatnonzero(in_a), np.flatnonzero(~in_a)
    columns = [a[0], b[0], a[1], b[1], *a[2:], *b[2:]]
    return values[:, columns], [groups[c] for c in columns]


FORMS = {
    "samples on axis 0": lambda v, g: ((v.T,), dict(groups=g, axis=0)),
    "list of lists": lambda v, g: ((v.tolist(),), dict(groups=g)),
    "DataFrame and Series": lambda v, g: (
        (pd.DataFrame(v, index=[f"g{i}" for i in range(len(v))]),),
        dict(groups=pd.Series(g)),
    ),
    "interleaved samples": lambda v, g: (
        (_interleaved(v, g)[0],),
        dict(groups=_interleaved(v, g)[1]),
    ),
    "integer labels": lambda v, g: ((v,), dict(groups=[0 if x == g[0] else 7 for x in g])),
}


@pytest.mark.parametrize("form", FORMS.values(), ids=FORMS.keys())
def test_every_form_of_the_same_input_gives_the_same_numbers(data, form):
    args, options = form(*data)
    expected = orvanel.maxt(*data, n_resamples=300)
    _same_numbers(orvanel.maxt(*args, n_resamples=300, **options), expected)


def test_the_first_label_met_is_group_a(data):
    values, groups = data
    swapped = values[:, ::-1], groups[::-1]  # Tumour's samples come first now
    forward, backward = orvanel.bonferroni(*data), orvanel.bonferroni(*swapped)
    assert (backward.group_a, backward.group_b) == ("Tumour", "Normal")
    # The samples are summed in the other order: equal up to rounding.
    np.testing.assert_allclose(backward.statistic, -forward.statistic, rtol=1e-12)
    np.testing.assert_allclose(backward.log2_fold_change, -forward.log2_fold_change, rtol=1e-12)
    np.testing.assert_allclose(backward.pvalue, forward.pvalue, rtol=1e-12)


def test_gene_names_come_from_a_frame_or_the_argument(data):
    values, groups = data
    frame = pd.DataFrame(values, index=[f"p{i}" for i in range(30)])
    assert list(orvanel.bonferroni(frame, groups).gene[:2]) == ["p0", "p1"]
    named = orvanel.bonferroni(frame, groups, gene_names=range(100, 130))
    assert list(named.gene[:2]) == ["100", "101"]
    table = named.to_frame()
    assert list(table.index[:2]) == ["100", "101"]
    np.testing.assert_array_equal(table["pvalue"], named.pvalue)
    assert "count" not in table  # exact p-values have no null samples


def test_to_frame_without_pandas_says_so(data, monkeypatch):
    result = orvanel.bonferroni(*data)
    monkeypatch.setitem(__import__("sys").modules, "pandas", None)
    with pytest.raises(ImportError, match="to_frame needs pandas"):
        result.to_frame()


# Values for a run of some seconds: many genes and null samples on one worker.
def _long_run(**options):
    values = expression(genes=2000, a=10, b=10, decimals=None)
    return orvanel.maxt(values, [0] * 10 + [1] * 10, workers=1, **options)


def test_another_thread_runs_while_the_engine_works():
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(time.perf_counter())
            time.sleep(0.002)

    ticker = threading.Thread(target=tick)
    ticker.start()
    start = time.perf_counter()
    try:
        _long_run(n_resamples=20000)
    finally:
        end = time.perf_counter()
        done.set()
        ticker.join()
    # Had the engine kept the GIL, the ticker would have stood still from start to end.
    middle = [t for t in ticks if start + 0.25 * (end - start) < t < start + 0.75 * (end - start)]
    assert len(middle) >= 10, (len(middle), end - start)


def test_keyboard_interrupt_stops_the_run_and_the_next_runs_alike(data):
    expected = orvanel.maxt(*data, n_resamples=500)
    timer = threading.Timer(0.3, _thread.interrupt_main)
    timer.start()
    start = time.perf_counter()
    with pytest.raises(KeyboardInterrupt):
        _long_run(n_resamples=2_000_000)  # minutes, uninterrupted
    timer.join()
    assert time.perf_counter() - start < 30
    _same_numbers(orvanel.maxt(*data, n_resamples=500), expected)
