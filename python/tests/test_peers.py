"""The engine's statistics and p-values against scipy's on the same data, and its complete
enumeration against plain maxT and minP loops over every split."""

import itertools
import warnings

import numpy as np
import pytest
from scipy import stats

import orvanel
from conftest import expression


@pytest.mark.parametrize(
    "test, equal_var", [("t", True), ("welch", False)], ids=["pooled", "welch"]
)
@pytest.mark.parametrize("sizes", [(3, 3), (6, 5), (10, 14)])
def test_t_statistics_equal_scipy_ttest_ind(test, equal_var, sizes):
    a, b = sizes
    values = expression(genes=200, a=a, b=b, decimals=None, seed=a * 100 + b)
    x, y = values[:, :a], values[:, a:]
    result = orvanel.maxt(values, ["x"] * a + ["y"] * b, test=test, n_resamples=20)
    expected = stats.ttest_ind(x, y, axis=1, equal_var=equal_var).statistic
    # numpy and the engine sum in different orders, so the rounding of the sums is amplified
    # by the cancellation in the mean difference and in the variances: allow a few ulps of t
    # times that condition number (1 to 10 for these data).
    difference = np.abs(x.mean(1) - y.mean(1))
    condition = (np.abs(x.mean(1)) + np.abs(y.mean(1))) / difference + np.maximum(
        (x**2).mean(1) / x.var(1), (y**2).mean(1) / y.var(1)
    )
    ulps = np.abs(result.statistic - expected) / np.spacing(np.abs(expected))
    assert np.all(ulps <= 10 * condition), ulps.max()
    assert np.array_equal(np.abs(result.statistic), result.abs_statistic)


ALTERNATIVES = ["two-sided", "greater", "less"]

# What the genes are ranked by for each alternative, from the signed statistic.
ORIENTED = {"two-sided": np.abs, "greater": np.positive, "less": np.negative}


@pytest.mark.parametrize("alternative", ALTERNATIVES)
@pytest.mark.parametrize("sizes", [(3, 3), (6, 5), (10, 14)])
def test_exact_t_pvalues_equal_scipy_ttest_ind(alternative, sizes):
    a, b = sizes
    values = expression(genes=200, a=a, b=b, decimals=None, seed=a * 100 + b)
    x, y = values[:, :a], values[:, a:]
    result = orvanel.bonferroni(values, [0] * a + [1] * b, alternative=alternative)
    expected = stats.ttest_ind(x, y, axis=1, alternative=alternative)
    # The statistics differ by their rounding (see above), and a p-value moves by kappa =
    # |t| f(t) / p times a relative change of t, f the Student density (twice over for both
    # tails): allow that twice over, beside the engine's tail's own 1e-13 relative precision.
    # For 3 + 3 arrays the propagated part is most of the difference.
    t, df = expected.statistic, a + b - 2
    tails = 2 if alternative == "two-sided" else 1
    kappa = np.abs(t) * tails * stats.t.pdf(t, df) / expected.pvalue
    moved = np.abs(result.statistic - t) / np.abs(t)
    error = np.abs(result.pvalue - expected.pvalue) / expected.pvalue
    assert np.all(error <= 1e-13 + 2 * kappa * moved), error.max()
    np.testing.assert_array_equal(result.abs_statistic, ORIENTED[alternative](result.statistic))


@pytest.mark.parametrize("alternative", ALTERNATIVES)
@pytest.mark.parametrize("sizes", [(2, 6), (3, 4), (5, 5), (7, 9)])
def test_exact_wilcoxon_pvalues_equal_scipy_mannwhitneyu(alternative, sizes):
    a, b = sizes
    values = expression(genes=60, a=a, b=b, decimals=None, seed=a * 10 + b)  # no ties
    result = orvanel.bonferroni(
        values, [0] * a + [1] * b, test="wilcoxon", alternative=alternative, method="exact"
    )
    # Group A's rank sum U and the standardized rank sum order the splits alike, so both count
    # the same splits; scipy sums its distribution in floating point, the engine divides its
    # count by C(a + b, a): at most an ulp or two apart.
    expected = np.array(
        [
            stats.mannwhitneyu(g[:a], g[a:], alternative=alternative, method="exact").pvalue
            for g in values
        ]
    )
    ulps = np.abs(result.pvalue - expected) / np.spacing(expected)
    assert np.all(ulps <= 2), ulps.max()


def _rank_sum_z(x, y):
    """Group A's standardized rank sum per gene, mid-ranks for ties, no tie correction."""
    a, b = x.shape[1], y.shape[1]
    n = a + b
    ranks = stats.rankdata(np.hstack([x, y]), axis=1)
    return (ranks[:, :a].sum(1) - a * (n + 1) / 2) / np.sqrt(a * b * (n + 1) / 12)


@pytest.mark.parametrize("alternative", ALTERNATIVES)
def test_wilcoxon_statistic_is_signed_by_the_rank_sum(alternative):
    values = expression(genes=40, a=6, b=5, decimals=1)  # many ties
    # One far value lifts group A's mean above group B's while its ranks lie low: the sign
    # must come from the rank sum, not from the means.
    values[0] = [1, 1, 1, 1, 1, 50, 2, 2, 2, 2, 2]
    result = orvanel.bonferroni(values, [0] * 6 + [1] * 5, test="wilcoxon", alternative=alternative)
    z = _rank_sum_z(values[:, :6], values[:, 6:])
    assert z[0] < 0 < result.log2_fold_change[0]
    np.testing.assert_allclose(result.statistic, z, rtol=1e-13, atol=1e-15)
    np.testing.assert_array_equal(np.sign(result.statistic), np.sign(z))
    np.testing.assert_array_equal(result.abs_statistic, ORIENTED[alternative](result.statistic))


def _scipy_exact(function, x, y):
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # scipy's fallback to an asymptotic p-value
        try:
            return function(x, y, method="exact").pvalue
        except RuntimeWarning:
            return np.nan


@pytest.mark.parametrize(
    "test, function",
    [("ks", stats.ks_2samp), ("cvm", stats.cramervonmises_2samp)],
    ids=["ks", "cvm"],
)
@pytest.mark.parametrize("sizes", [(3, 4), (5, 5), (7, 9)])
def test_exact_pvalues_equal_scipy_exact(test, function, sizes):
    a, b = sizes
    values = expression(genes=60, a=a, b=b, decimals=None, seed=a * 10 + b)  # no ties
    result = orvanel.bonferroni(values, [0] * a + [1] * b, test=test, method="exact")
    expected = np.array([_scipy_exact(function, g[:a], g[a:]) for g in values])
    exact = ~np.isnan(expected)
    assert exact.sum() >= len(values) // 2
    # Both count the splits reaching the statistic and divide by C(a + b, a) in floating
    # point, in other orders: a few ulps of the p-value apart.
    np.testing.assert_allclose(result.pvalue[exact], expected[exact], rtol=4e-15, atol=0)


# The signed statistic of every gene, group A (x) minus group B (y), as scipy computes it.
SIGNED = {
    "t": lambda x, y: stats.ttest_ind(x, y, axis=1).statistic,
    "welch": lambda x, y: stats.ttest_ind(x, y, axis=1, equal_var=False).statistic,
    "wilcoxon": _rank_sum_z,
}


def _every_split(values, a, test, alternative):
    """The ranking statistic of every gene for every split of the samples into a and the rest."""
    samples = values.shape[1]
    rows = []
    for chosen in itertools.combinations(range(samples), a):
        mask = np.zeros(samples, dtype=bool)
        mask[list(chosen)] = True
        signed = SIGNED[test](values[:, mask], values[:, ~mask])
        rows.append(ORIENTED[alternative](signed))
    return np.array(rows)  # splits x genes


# A null statistic reaches another within the engine's documented 1e-10 relative allowance, so
# that an assignment and its mirror image count alike.
def _reach(statistics):
    return statistics - 1e-10 * np.maximum(1.0, np.abs(statistics))


def _assert_maxt_over_every_assignment(result, null):
    """A complete enumeration's p-values against a plain maxT loop over its null statistics
    (assignments x genes, the data's own assignment first)."""
    observed = result.abs_statistic
    np.testing.assert_allclose(observed, null[0], rtol=1e-12)
    reach = _reach(observed)
    assert result.null_samples == len(null)
    np.testing.assert_array_equal(result.pvalue, (null >= reach).mean(0))
    order = np.argsort(result.rank)
    successive_max = np.maximum.accumulate(null[:, order[::-1]], axis=1)[:, ::-1]
    stepdown = np.maximum.accumulate((successive_max >= reach[order]).mean(0))
    np.testing.assert_allclose(result.adjusted_pvalue[order], stepdown, rtol=1e-15)


@pytest.mark.parametrize(
    "test, alternative",
    [("t", "two-sided"), ("t", "greater"), ("t", "less"), ("wilcoxon", "less")],
)
def test_complete_enumeration_equals_a_maxt_loop_over_every_split(test, alternative):
    a, b = 4, 4
    values = expression(genes=25, a=a, b=b, decimals=None, seed=7)
    result = orvanel.maxt(
        values, ["A"] * a + ["B"] * b, test=test, alternative=alternative, n_resamples=0
    )
    null = _every_split(values, a, test, alternative)
    assert len(null) == 70
    _assert_maxt_over_every_assignment(result, null)


# Pairs of one decimal: within a gene some differences are 0 and others tie in size, so that many
# flips tie; group A's and B's samples interleave, the i-th of each being pair i.
PAIR_GROUPS = ["A", "B", "B", "A", "A", "B", "B", "A", "A", "B", "B", "A"]


def _pairs(genes, seed):
    values = expression(genes=genes, a=6, b=6, decimals=1, seed=seed)
    in_a = np.array(PAIR_GROUPS) == "A"
    values[:, np.flatnonzero(~in_a)[:2]] = values[:, np.flatnonzero(in_a)[:2]]  # pairs 1, 2
    values[:3, np.flatnonzero(~in_a)[2]] = values[:3, np.flatnonzero(in_a)[2]] + 0.5
    return values, values[:, in_a], values[:, ~in_a]


@pytest.mark.parametrize("alternative", ALTERNATIVES)
def test_paired_t_equals_scipy_ttest_rel(alternative):
    values, x, y = _pairs(genes=100, seed=21)
    result = orvanel.bonferroni(values, PAIR_GROUPS, test="pairt", alternative=alternative)
    expected = stats.ttest_rel(x, y, axis=1, alternative=alternative)
    np.testing.assert_allclose(result.statistic, expected.statistic, rtol=1e-12)
    np.testing.assert_allclose(result.pvalue, expected.pvalue, rtol=1e-11)
    np.testing.assert_array_equal(result.abs_statistic, ORIENTED[alternative](result.statistic))


def _every_flip(x, y, alternative):
    """The ranking statistic of every gene for each of the 2^pairs flips, by scipy."""
    rows = []
    for flips in itertools.product([False, True], repeat=x.shape[1]):
        swap = np.array(flips)
        a = np.where(swap, y, x)
        b = np.where(swap, x, y)
        rows.append(ORIENTED[alternative](stats.ttest_rel(a, b, axis=1).statistic))
    return np.array(rows)  # flips x genes


@pytest.mark.parametrize("alternative", ALTERNATIVES)
def test_paired_enumeration_equals_a_maxt_loop_over_every_flip(alternative):
    values, x, y = _pairs(genes=20, seed=5)
    result = orvanel.maxt(
        values, PAIR_GROUPS, test="pairt", alternative=alternative, n_resamples=0
    )
    null = _every_flip(x, y, alternative)
    assert len(null) == 64
    _assert_maxt_over_every_assignment(result, null)


def _assert_minp_over_every_assignment(result, null):
    """A complete enumeration's minP against a plain loop over its null statistics (assignments
    x genes, the data's own assignment first): under every assignment each gene's p-value from
    the gene's own null distribution, then down the order of the unadjusted p-values the share
    of assignments whose smallest p-value over the gene and the genes after it is at most the
    gene's, made monotone."""
    np.testing.assert_allclose(result.abs_statistic, null[0], rtol=1e-12)
    assert result.null_samples == len(null)
    # reached[s, g]: the assignments whose statistic of gene g reaches its statistic under s.
    reached = (null[None, :, :] >= _reach(null)[:, None, :]).sum(1)
    raw = reached[0]
    np.testing.assert_array_equal(result.pvalue, raw / len(null))
    order = np.argsort(raw, kind="stable")
    assert np.array_equal(np.sort(result.rank), np.arange(1, len(raw) + 1))
    assert np.all(np.diff(raw[np.argsort(result.rank)]) >= 0), "ranks out of step-down order"
    successive_min = np.minimum.accumulate(reached[:, order[::-1]], axis=1)[:, ::-1]
    stepdown = np.maximum.accumulate((successive_min <= raw[order]).mean(0))
    np.testing.assert_allclose(result.adjusted_pvalue[order], stepdown, rtol=1e-15)


def _tied(genes, a, b, seed):
    """Values of one decimal, so that statistics tie across splits, and gene 3 copied into
    genes 4 and 5."""
    values = expression(genes=genes, a=a, b=b, decimals=1, seed=seed)
    values[4:6] = values[3]
    return values


@pytest.mark.parametrize("alternative", ALTERNATIVES)
@pytest.mark.parametrize("test", ["t", "welch", "wilcoxon"])
def test_complete_enumeration_equals_a_minp_loop_over_every_split(test, alternative):
    a, b = 5, 3
    values = _tied(genes=20, a=a, b=b, seed=11)
    result = orvanel.minp(
        values, ["A"] * a + ["B"] * b, test=test, alternative=alternative, n_resamples=0
    )
    assert result.procedure == "minP"
    null = _every_split(values, a, test, alternative)
    assert len(null) == 56
    _assert_minp_over_every_assignment(result, null)


@pytest.mark.parametrize("alternative", ALTERNATIVES)
def test_paired_enumeration_equals_a_minp_loop_over_every_flip(alternative):
    values, x, y = _pairs(genes=20, seed=5)
    result = orvanel.minp(
        values, PAIR_GROUPS, test="pairt", alternative=alternative, n_resamples=0
    )
    _assert_minp_over_every_assignment(result, _every_flip(x, y, alternative))
