"""The engine's statistics and p-values against scipy's on the same data, and its complete
enumeration against a plain maxT loop over every split."""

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


def _every_split_t(values, a):
    """|t| of every gene for every split of the samples into a and the rest."""
    samples = values.shape[1]
    rows = []
    for chosen in itertools.combinations(range(samples), a):
        mask = np.zeros(samples, dtype=bool)
        mask[list(chosen)] = True
        rows.append(np.abs(stats.ttest_ind(values[:, mask], values[:, ~mask], axis=1).statistic))
    return np.array(rows)  # splits x genes


def test_complete_enumeration_equals_a_maxt_loop_over_every_split():
    a, b = 4, 4
    values = expression(genes=25, a=a, b=b, decimals=None, seed=7)
    result = orvanel.maxt(values, ["A"] * a + ["B"] * b, n_resamples=0)
    null = _every_split_t(values, a)
    observed = result.abs_statistic
    # A null statistic reaches the observed one within the engine's documented 1e-10
    # relative allowance, so that a split and its mirror image count alike.
    reach = observed - 1e-10 * np.maximum(1.0, observed)
    assert result.null_samples == len(null) == 70
    np.testing.assert_array_equal(result.pvalue, (null >= reach).mean(0))
    order = np.argsort(result.rank)
    successive_max = np.maximum.accumulate(null[:, order[::-1]], axis=1)[:, ::-1]
    stepdown = np.maximum.accumulate((successive_max >= reach[order]).mean(0))
    np.testing.assert_allclose(result.adjusted_pvalue[order], stepdown, rtol=1e-15)
