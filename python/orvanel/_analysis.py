"""maxt, minp, bonferroni and run_jobs: the caller's arrays and arguments checked and made into one
analysis request for the engine, whose record comes back as a MultipleTestResult."""

import numbers
import os
import warnings

import numpy as np

from . import _engine
from ._result import MultipleTestResult

#: The seeds of the engine's random number generator when ``random_state`` is None, those of a
#: job file without a ``Seeds`` line.
DEFAULT_SEEDS = tuple(_engine.DEFAULT_SEEDS)

_INT_MAX = 2**31 - 1


def maxt(
    X,
    groups,
    test="t",
    alternative="two-sided",
    n_resamples=9999,
    random_state=None,
    *,
    axis=1,
    p=1,
    bootstrap=False,
    cv_samples=0,
    cv_left_out=1,
    levels=(0.05,),
    cv_shares=None,
    take_log2=False,
    workers=None,
    gene_names=None,
    blocks=None,
):
    """Westfall and Young's step-down maxT adjustment of a two-sample test on every gene.

    Parameters
    ----------
    X : array_like, 2-D
        Expression values on the log2 scale (or raw, with ``take_log2=True``), genes x samples
        unless ``axis`` says otherwise. A pandas DataFrame gives its gene names.
    groups : array_like, 1-D
        One label per sample, of two distinct values, or more for the tests of several groups
        ("f", "kruskal", "blockf"); the groups stand in the order their labels are first met,
        the first being group A. Within each group the samples keep their order, unless
        ``blocks`` orders them; for the paired tests the i-th sample of group A and the i-th of
        group B are pair i, for the block F test the i-th sample of every group forms block i.
    test : {"t", "welch", "wilcoxon", "ks", "cvm", "lp", "l2", "ntest", "ntest_normalized", \
"pairt"}
        The test: the pooled t-test (as ``scipy.stats.ttest_ind``), Welch's t-test, the Wilcoxon
        rank-sum test (the standardized rank sum of group A, mid-ranks for ties, without a tie
        correction of its variance), Kolmogorov-Smirnov, Cramer-von Mises, the Lp test (power
        ``p``), the L2 test, the N-tests with a Euclidean kernel, and the paired t-test of the
        differences group A minus group B (as ``scipy.stats.ttest_rel``), whose null samples
        flip pairs. The tests of several groups are "f" (the one-way analysis of variance F, as
        ``scipy.stats.f_oneway``), "kruskal" (as ``scipy.stats.kruskal``), whose null samples
        permute the samples across the groups, and "blockf" (the F of the treatments in a
        randomized block design), whose null samples permute each block's samples; their
        statistics are unsigned and two-sided. Tests the engine gains later go by its names.
    alternative : {"two-sided", "greater", "less"}
        As in scipy: "greater" when group A's values tend to be larger than group B's, "less"
        when smaller. The one-sided alternatives run on the signed statistic (group A minus
        group B) for "greater" and on its negative for "less", and are open to the t, Welch,
        Wilcoxon and paired t-tests only; the other tests refuse them.
    n_resamples : int
        Null samples to draw; 0 takes every split of the samples into the two groups once
        (complete enumeration, refused beyond 10^8 splits), for the paired t-test every one of
        the 2^pairs flips of the pairs.
    random_state : None, int or sequence of four ints
        The seeds of the engine's generator. None takes :data:`DEFAULT_SEEDS`, those of a job
        file without a ``Seeds`` line; an int n takes ``(n, 34, 56, 78)``, as a job file's
        ``Seeds: n`` does and R's ``seeds = n``; four ints are taken as they are. A run starts
        from the fresh stream of its seeds, as a job with ``Seeds: a b c d fresh`` does.
    axis : int
        The axis of ``X`` that holds the samples.
    p : int
        The power of the Lp test, 1 to 61.
    bootstrap : bool
        Draw bootstrap samples (with replacement) instead of permutations; not for the paired
        t-test, which takes no cross-validation either.
    cv_samples : int
        Leave-k-out cross-validation samples to repeat the analysis on; 0 for none.
    cv_left_out : int or (int, int)
        Samples each cross-validation sample leaves out of each group (or of A and of B).
    levels : sequence of float or str
        FWER levels, for the cross-validation's rejection counts and the engine's warnings of
        too few null samples.
    cv_shares : sequence of float or str, optional
        Per level, the share of cross-validation samples that must reject a gene.
    take_log2 : bool
        Take the values to log2 before the analysis.
    workers : int, optional
        Threads that evaluate the null samples; None or -1 for every processor the process may
        use. The results are the same for any number.
    gene_names : sequence, optional
        One name per gene.
    blocks : array_like, 1-D, optional
        For the paired tests and the block F test: the pair or block of every sample, beside
        ``groups``. Each group's samples are then ordered by block, in the order the samples of
        group A meet the blocks, as a sample sheet's block column orders them for a job; every
        block must hold one sample of every group.

    Returns
    -------
    MultipleTestResult
        Per-gene arrays in the input's gene order.

    Raises
    ------
    ValueError, TypeError
        For input or settings that cannot run, with the reason.
    KeyboardInterrupt
        When interrupted; the run stops within about 0.1 s.
    """
    arguments = locals()
    return _analyse("Westfall and Young", False, **arguments)


def minp(
    X,
    groups,
    test="t",
    alternative="two-sided",
    n_resamples=9999,
    random_state=None,
    *,
    axis=1,
    p=1,
    bootstrap=False,
    cv_samples=0,
    cv_left_out=1,
    levels=(0.05,),
    cv_shares=None,
    take_log2=False,
    workers=None,
    gene_names=None,
    blocks=None,
):
    """Westfall and Young's step-down minP adjustment of a two-sample test on every gene, as R's
    ``multtest::mt.minP`` computes it.

    Each gene's unadjusted p-value is the share of null samples whose statistic reaches the
    observed one. Under each null sample every gene's statistic gets a p-value of its own, from
    the gene's null statistics; a gene's adjusted p-value is the share of null samples whose
    smallest p-value over it and the genes less significant than it is at most its unadjusted
    p-value, made monotone. The p-values always come from the null samples: there is no exact
    choice as for :func:`bonferroni`, and ``n_resamples=0`` (every split once) or at least 1
    null sample is needed.

    The parameters are those of :func:`maxt`.

    Returns
    -------
    MultipleTestResult
        Its ``rank`` is the step-down order: by unadjusted p-value, ties by the larger
        statistic.
    """
    arguments = locals()
    return _analyse("minP", False, **arguments)


def bonferroni(
    X,
    groups,
    test="t",
    alternative="two-sided",
    method="exact",
    n_resamples=9999,
    random_state=None,
    *,
    axis=1,
    p=1,
    bootstrap=False,
    cv_samples=0,
    cv_left_out=1,
    levels=(0.05,),
    cv_shares=None,
    take_log2=False,
    workers=None,
    gene_names=None,
    blocks=None,
):
    """Bonferroni's adjustment of a two-sample test on every gene.

    Parameters
    ----------
    method : {"exact", "resampled"}
        Unadjusted p-values from the test's exact null distribution, or from ``n_resamples``
        null samples (0: complete enumeration). Exact p-values are Student's tails for the
        pooled and the paired t-test (one or both, after ``alternative``), the share of all
        splits of the samples into the two groups that reach the statistic for the Wilcoxon
        test (ties as they stand), and the exact distributions of the KS, Cramer-von Mises, Lp
        and L2 tests; the Welch test and the N-tests have none.

    The other parameters are those of :func:`maxt`; with ``method="exact"``, ``n_resamples``,
    ``bootstrap`` and ``random_state`` play no part.

    Returns
    -------
    MultipleTestResult
    """
    arguments = locals()
    method = arguments.pop("method")
    if method not in ("exact", "resampled"):
        raise ValueError(f"method must be 'exact' or 'resampled', not {method!r}")
    exact = method == "exact"
    if exact:
        arguments.update(n_resamples=0, bootstrap=False)
    return _analyse("Bonferroni", exact, **arguments)


def run_jobs(path, workers=None):
    """Runs a job file as the ``Orvanel`` program does.

    Data files and outputs are relative to the current folder, as for the program, and the
    program's files (reports, tables, records, pictures, the run log) are written alike.

    Parameters
    ----------
    path : str or os.PathLike
        The job file, with or without its ``.txt``.
    workers : int, optional
        Threads, as for :func:`maxt`.

    Returns
    -------
    list of MultipleTestResult
        One per job that ran; a failed job is in the run log only.
    """
    title = os.fspath(path)
    if not isinstance(title, str):
        raise TypeError("path must be a str or os.PathLike of str")
    records = _engine.run_job_file(title, _threads(workers))
    return [MultipleTestResult.from_record(r) for r in records]


# The arguments of maxt, minp and bonferroni, checked and made into the engine's request; the
# procedure goes by the engine's name for it, which the result's ``procedure`` gives back.
def _analyse(procedure, exact, X, groups, test, alternative, n_resamples, random_state, *, axis,
             p, bootstrap, cv_samples, cv_left_out, levels, cv_shares, take_log2, workers,
             gene_names, blocks):
    values, sizes, group_names, block_names = _design(X, groups, axis, blocks)
    if gene_names is None:
        gene_names = _frame_gene_names(X, axis)
    request = dict(
        procedure=procedure,
        exact=exact,
        test=_text("test", test),
        alternative=_text("alternative", alternative),
        power=_count("p", p, 1),
        null_samples=_count("n_resamples", n_resamples, 0),
        bootstrap=bool(bootstrap),
        take_log2=bool(take_log2),
        seeds=_seeds(random_state),
        threads=_threads(workers),
        **_cross_validation(cv_samples, cv_left_out, levels, cv_shares),
    )
    names = [] if gene_names is None else [str(name) for name in gene_names]
    record = _engine.analyse(values, sizes[0], names, *group_names[:2], request,
                             more_arrays=sizes[2:], more_groups=group_names[2:],
                             blocks=block_names)
    for text in record["warnings"]:
        warnings.warn(text, RuntimeWarning, stacklevel=3)
    return MultipleTestResult.from_record(record)


def _design(X, groups, axis, blocks):
    """The values as genes x samples with each group's samples together, group A's first, the
    group sizes and names, and the block of each sample in that order (none without blocks)."""
    values = np.asarray(X)
    if values.ndim != 2:
        raise ValueError(f"X must be 2-D (genes x samples), not {values.ndim}-D")
    if axis not in (0, 1, -1, -2):
        raise ValueError(f"axis must be 0 or 1 for a 2-D X, not {axis!r}")
    values = _real(values)
    _check_finite(values)
    values = np.moveaxis(values, axis, 1)
    labels = _labels(groups, values.shape[1])
    distinct = list(dict.fromkeys(labels))
    if len(distinct) < 2:
        raise ValueError(f"groups must hold at least two distinct labels, not 1 ({distinct[0]!r})")
    members = [[i for i, label in enumerate(labels) if label == group] for group in distinct]
    columns = np.array([i for member in members for i in member], dtype=np.intp)
    ordered = np.ascontiguousarray(values[:, columns], dtype=np.float64)
    block_names = _block_names(blocks, len(labels))
    return (
        ordered,
        [len(member) for member in members],
        [str(group) for group in distinct],
        [block_names[i] for i in columns] if block_names else [],
    )


def _block_names(blocks, samples):
    return [] if blocks is None else [str(block) for block in _labels(blocks, samples, "blocks")]


def _real(values):
    if values.dtype.kind in "biuf":
        return values.astype(np.float64, copy=False)
    if values.dtype.kind == "O":
        try:
            return values.astype(np.float64)
        except (TypeError, ValueError):
            pass
    raise TypeError(f"X must hold real numbers, not values of type {values.dtype}")


# The engine checks the values too, but counts the samples with group A's first: here the
# position is told in the caller's own indices.
def _check_finite(values):
    bad = np.argwhere(~np.isfinite(values))
    if len(bad) == 0:
        return
    i, j = bad[0]
    raise ValueError(
        f"X holds {len(bad)} missing or infinite value(s), the first X[{i}, {j}] = "
        f"{values[i, j]}; filter or impute them first"
    )


def _labels(groups, samples, name="groups"):
    labels = np.asarray(groups)
    if labels.ndim != 1:
        raise ValueError(f"{name} must be 1-D, one label per sample, not {labels.ndim}-D")
    if len(labels) != samples:
        raise ValueError(f"{name} has {len(labels)} labels for {samples} samples")
    return labels.tolist()


def _frame_gene_names(X, axis):
    labels = getattr(X, "index" if axis in (1, -1) else "columns", None)
    return None if labels is None or not hasattr(X, "iloc") else list(labels)


def _cross_validation(samples, left_out, levels, shares):
    samples = _count("cv_samples", samples, 0)
    left = (left_out, left_out) if isinstance(left_out, numbers.Integral) else tuple(left_out)
    if len(left) != 2:
        raise ValueError("cv_left_out must be an int or a pair of ints (group A, group B)")
    left = tuple(_count("cv_left_out", k, 0) for k in left) if samples > 0 else (0, 0)
    return dict(
        cross_validations=samples,
        left_out_a=left[0],
        left_out_b=left[1],
        levels=_level_texts("levels", levels),
        proportions=[] if shares is None else _level_texts("cv_shares", shares),
    )


# The engine reads levels as a job file writes them: the shortest positional text of the float.
def _level_texts(name, levels):
    if isinstance(levels, (str, numbers.Real)):
        levels = [levels]
    texts = []
    for level in levels:
        if isinstance(level, str):
            texts.append(level)
        elif isinstance(level, numbers.Real) and not isinstance(level, bool):
            texts.append(np.format_float_positional(float(level), trim="-"))
        else:
            raise TypeError(f"{name} must be numbers, not {type(level).__name__}")
    return texts


def _seeds(random_state):
    if random_state is None:
        return list(DEFAULT_SEEDS)
    if isinstance(random_state, numbers.Integral) and not isinstance(random_state, bool):
        return [_count("random_state", random_state, -_INT_MAX - 1), *DEFAULT_SEEDS[1:]]
    try:
        seeds = list(random_state)
    except TypeError:
        raise TypeError(
            "random_state must be None, an int or a sequence of four ints, "
            f"not {type(random_state).__name__}"
        ) from None
    if len(seeds) != 4:
        raise ValueError(f"random_state needs four seeds, not {len(seeds)}")
    return [_count("random_state", seed, -_INT_MAX - 1) for seed in seeds]


def _threads(workers):
    if workers is None or workers == -1:
        return 0
    return _count("workers", workers, 1)


def _text(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    return value


def _count(name, value, low):
    if not isinstance(value, numbers.Integral) or isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if not low <= value <= _INT_MAX:
        raise ValueError(f"{name} must lie between {low} and {_INT_MAX}, not {value}")
    return int(value)
