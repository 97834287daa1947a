"""Input that cannot run is refused with the Python error of its kind and a clear message."""

import numpy as np
import pytest

import orvanel
from conftest import expression

VALUES = expression()
GROUPS = ["Normal"] * 6 + ["Tumour"] * 5


def _with_value(value):
    values = VALUES.copy()
    values[2, 7] = value
    return values


def maxt(**changes):
    arguments = dict(X=VALUES, groups=GROUPS, n_resamples=50) | changes
    return lambda: orvanel.maxt(**arguments)


def bonferroni(**changes):
    arguments = dict(X=VALUES, groups=GROUPS) | changes
    return lambda: orvanel.bonferroni(**arguments)


CASES = {
    "1-D values": (maxt(X=VALUES[0]), ValueError, r"X must be 2-D \(genes x samples\), not 1-D"),
    "3-D values": (maxt(X=VALUES[None]), ValueError, "not 3-D"),
    "text values": (maxt(X=VALUES.astype(str)), TypeError, "X must hold real numbers"),
    "NaN": (maxt(X=_with_value(np.nan)), ValueError, r"1 missing or infinite .* X\[2, 7\] = nan"),
    "inf, samples on axis 0": (
        maxt(X=_with_value(np.inf).T, axis=0),
        ValueError,
        r"X\[7, 2\] = inf",
    ),
    "None in a list": (
        maxt(X=[[1.0, None, 2.0, 3.0]] * 3, groups=[0, 0, 1, 1]),
        ValueError,
        r"X\[0, 1\] = nan",
    ),
    "axis": (maxt(axis=2), ValueError, "axis must be 0 or 1"),
    "labels too few": (
        maxt(groups=GROUPS[:-1]),
        ValueError,
        "groups has 10 labels for 11 samples",
    ),
    "three groups for a two-group test": (
        maxt(groups=GROUPS[:-1] + ["Other"]),
        ValueError,
        "The t-test compares two groups; the data hold 3",
    ),
    "one group": (maxt(groups=["x"] * 11), ValueError, "at least two distinct labels, not 1"),
    "blocks for a two-group test": (
        maxt(blocks=range(11)),
        ValueError,
        "The t-test takes no blocks; the paired and block designs do",
    ),
    "blocks too few": (
        maxt(test="blockf", blocks=range(10)),
        ValueError,
        "blocks has 10 labels for 11 samples",
    ),
    "a block without every group": (
        maxt(X=VALUES[:, :9], test="blockf", groups=["a", "b", "c"] * 3,
             blocks=[1, 1, 1, 2, 2, 2, 3, 3, 4]),
        ValueError,
        "Block 4 has no array of group a",
    ),
    "a block with two of a group": (
        maxt(X=VALUES[:, :6], test="pairt", groups=["a", "b"] * 3, blocks=[1, 1, 2, 2, 3, 2]),
        ValueError,
        "Block 2 has two arrays of group b",
    ),
    "blocks of unequal groups": (
        maxt(test="blockf", groups=["a", "b", "c"] * 3 + ["a", "b"]),
        ValueError,
        "needs one array of every group in every block; group 3 has 3 arrays",
    ),
    "few arrays for several groups": (
        maxt(test="kruskal", X=VALUES[:, :3], groups=["a", "b", "c"]),
        ValueError,
        "needs more arrays than groups",
    ),
    "2-D labels": (maxt(groups=[GROUPS]), ValueError, "groups must be 1-D"),
    "no gene": (maxt(X=np.empty((0, 11))), ValueError, "the data hold no gene"),
    "gene names": (
        maxt(gene_names=["a"] * 29),
        ValueError,
        "there are 29 gene names for 30 genes",
    ),
    "unknown test": (
        maxt(test="wilcox"),
        ValueError,
        'no test is named "wilcox"; the tests are t, ks, cvm, lp',
    ),
    "test not text": (maxt(test=3), TypeError, "test must be a str"),
    "power": (maxt(test="lp", p=62), ValueError, "the power of the Lp test lies between 1 and 61"),
    "one-sided KS": (
        maxt(test="ks", alternative="greater"),
        ValueError,
        "^The Kolmogorov-Smirnov test has no one-sided form: upper$",
    ),
    "alternative": (
        maxt(alternative="up"),
        ValueError,
        "alternative must be one of 'two-sided', 'greater', 'less', not 'up'",
    ),
    "alternative not text": (bonferroni(alternative=None), TypeError, "alternative must be a str"),
    "negative resamples": (maxt(n_resamples=-1), ValueError, "n_resamples must lie between 0"),
    "float resamples": (maxt(n_resamples=100.0), TypeError, "n_resamples must be an int"),
    "huge resamples": (maxt(n_resamples=2**40), ValueError, "n_resamples must lie between"),
    "too many splits": (
        maxt(X=expression(genes=2, a=20, b=20), groups=[0] * 20 + [1] * 20, n_resamples=0),
        ValueError,
        "Complete enumeration of 20 and 20 arrays needs more than 100000000 splits",
    ),
    "bootstrap enumeration": (
        maxt(n_resamples=0, bootstrap=True),
        ValueError,
        "every split once .* takes permutations",
    ),
    "exact Welch": (
        bonferroni(test="welch"),
        ValueError,
        "Exact p-values are not available for this test",
    ),
    "method": (bonferroni(method="asymp"), ValueError, "method must be 'exact' or 'resampled'"),
    "level as percent": (maxt(levels=["5%"]), ValueError, "FWER levels lie between 0 and 1: 5%"),
    "level above 1": (maxt(levels=[1.5]), ValueError, "FWER levels lie between 0 and 1: 1.5"),
    "shares per level": (
        maxt(cv_samples=2, levels=[0.05, 0.1], cv_shares=[0.5]),
        ValueError,
        "one cross-validation share per FWER level",
    ),
    "left out pair": (maxt(cv_samples=2, cv_left_out=(1, 1, 1)), ValueError, "cv_left_out"),
    "three seeds": (maxt(random_state=[1, 2, 3]), ValueError, "needs four seeds, not 3"),
    "float seed": (maxt(random_state=1.5), TypeError, "random_state must be None, an int"),
    "int seed too large": (maxt(random_state=2**31), ValueError, "random_state must lie"),
    "seed too large": (maxt(random_state=[1, 2, 3, 2**31]), ValueError, "random_state must lie"),
    "no workers": (maxt(workers=0), ValueError, "workers must lie between 1"),
    "unequal pairs": (
        maxt(test="pairt"),
        ValueError,
        "pairs the i-th arrays of the two groups; group A has 6 arrays and group B 5",
    ),
    "one pair": (
        maxt(X=VALUES[:, [0, 6]], groups=["a", "b"], test="pairt"),
        ValueError,
        "needs at least two pairs",
    ),
    "paired bootstrap": (
        maxt(X=VALUES[:, 1:], groups=GROUPS[1:], test="pairt", bootstrap=True),
        ValueError,
        "not bootstrap samples",
    ),
    "missing job file": (
        lambda: orvanel.run_jobs("no/such/jobs"),
        ValueError,
        "no such job file: no/such/jobs.txt",
    ),
}


@pytest.mark.parametrize("call, error, message", CASES.values(), ids=CASES.keys())
def test_refused_with_a_clear_message(call, error, message):
    with pytest.raises(error, match=message):
        call()
