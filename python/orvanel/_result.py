"""The result of an analysis: per-gene numpy arrays in the data's gene order and the settings the
engine ran with."""

from dataclasses import dataclass, field, fields
from typing import Optional, Tuple

import numpy as np


@dataclass(frozen=True, eq=False, repr=False)
class MultipleTestResult:
    """Per-gene results of one analysis, in the input's gene order (not ranked).

    Attributes
    ----------
    gene : ndarray of str
        Gene names (``"1"``, ``"2"``, ... when none were given).
    statistic : ndarray
        The test statistic, for every ``alternative``; signed as group A minus group B for the t,
        Welch and paired t-tests, as the rank sum of group A less its mean for the Wilcoxon test
        (which a far value can set against the means), for the other tests (which are not
        directed) the statistic itself.
    abs_statistic : ndarray
        The statistic the genes are ranked by: for the tests that take an alternative its absolute
        value when two-sided, ``statistic`` itself for ``alternative="greater"`` and its
        negative for ``"less"``.
    pvalue : ndarray
        Unadjusted p-values: exact, or (count + 1) / (null samples + 1) over random null
        samples, count / splits over a complete enumeration. NaN where undefined.
    adjusted_pvalue : ndarray
        Westfall and Young's step-down maxT or minP or Bonferroni's adjusted p-values, capped
        at 1.
    holm, bh, by : ndarray
        Holm, Benjamini-Hochberg and Benjamini-Yekutieli adjustments of ``pvalue``, as R's
        ``p.adjust`` gives them.
    log2_fold_change : ndarray
        Mean of group A's log2 values minus group B's.
    mean_a, mean_b : ndarray
        The group means 2^x averaged over the group's log2 values x.
    means : dict
        Every group's means in the groups' order, under the results table's names for them
        (``mean_<group>``, the group name in lower case, other characters ``_``); for the tests
        of several groups those after the second too (``mean_a`` and ``mean_b`` are the first
        two).
    groups : tuple of str
        The names of the groups in order, group A first.
    rank : ndarray of int
        Each gene's place in the report, 1 for the most significant.
    count : ndarray of int or None
        Null samples reaching each gene's statistic (step-down counts for Westfall and Young,
        for minP the null samples whose successive smallest p-value reaches the gene's);
        None for exact Bonferroni p-values, which have no null samples.
    null_samples : int
        The null samples drawn, or the splits of a complete enumeration; 0 without any.
    rejects : dict or None
        With cross-validation: for each FWER level (as text), the number of cross-validation
        samples that rejected each gene.
    procedure : str
        The engine's name of the procedure: "Westfall and Young", "minP" or "Bonferroni".
    alternative : str
        "two-sided", "greater" or "less", as asked for (a job file's ``upper`` is "greater",
        its ``lower`` "less").
    """

    gene: np.ndarray
    statistic: np.ndarray
    abs_statistic: np.ndarray
    pvalue: np.ndarray
    adjusted_pvalue: np.ndarray
    holm: np.ndarray
    bh: np.ndarray
    by: np.ndarray
    log2_fold_change: np.ndarray
    mean_a: np.ndarray
    mean_b: np.ndarray
    rank: np.ndarray
    count: Optional[np.ndarray]
    null_samples: int
    rejects: Optional[dict]
    test: str
    alternative: str
    procedure: str
    exact: bool
    bootstrap: bool
    complete_enumeration: bool
    cross_validations: int
    left_out: Tuple[int, int]
    levels: Tuple[str, ...]
    seeds: Tuple[int, int, int, int]
    group_a: str
    group_b: str
    arrays: Tuple[int, ...]
    wall_seconds: float
    table: str = ""
    warnings: Tuple[str, ...] = field(default_factory=tuple)
    groups: Tuple[str, ...] = ()
    means: dict = field(default_factory=dict)

    @classmethod
    def from_record(cls, record):
        """Builds the result from the engine's record (a dict)."""
        values = {f.name: record[f.name] for f in fields(cls) if f.name in record}
        values.update(
            gene=np.array(record["gene"], dtype=object),
            levels=tuple(record["levels"]),
            left_out=tuple(record["left_out"]),
            seeds=tuple(record["seeds"]),
            arrays=tuple(record["arrays"]),
            warnings=tuple(record.get("warnings", ())),
            groups=tuple(record["groups"]),
        )
        more = list(record["more_means"].T)
        values["means"] = dict(
            zip(record["mean_columns"], [record["mean_a"], record["mean_b"], *more])
        )
        if not record["has_null_samples"]:
            values.update(count=None, null_samples=0)
        values["rejects"] = None
        if record["cross_validations"] > 0:
            columns = record["rejects"].T
            values["rejects"] = dict(zip(values["levels"], columns))
        return cls(**values)

    def __repr__(self):
        resampling = (
            "exact p-values" if self.null_samples == 0 else f"{self.null_samples} null samples"
        )
        return (
            f"MultipleTestResult({self.test}, {self.procedure}, {len(self.gene)} genes, "
            f"{self.group_a} vs {self.group_b}, {resampling})"
        )

    def to_frame(self):
        """The per-gene results as a pandas DataFrame indexed by gene name, in gene order.

        Raises
        ------
        ImportError
            When pandas is not installed.
        """
        try:
            import pandas as pd
        except ImportError as error:
            raise ImportError(
                "MultipleTestResult.to_frame needs pandas: install it (Debian: python3-pandas)"
            ) from error
        columns = {
            "rank": self.rank,
            "mean_a": self.mean_a,
            "mean_b": self.mean_b,
            **dict(list(self.means.items())[2:]),
            "log2_fold_change": self.log2_fold_change,
            "statistic": self.statistic,
            "pvalue": self.pvalue,
            "adjusted_pvalue": self.adjusted_pvalue,
            "holm": self.holm,
            "bh": self.bh,
            "by": self.by,
        }
        if self.count is not None:
            columns["count"] = self.count
        for level, rejects in (self.rejects or {}).items():
            columns[f"rejects_{level}"] = rejects
        frame = pd.DataFrame(columns, index=pd.Index(self.gene, name="gene"))
        frame.attrs.update(group_a=self.group_a, group_b=self.group_b, test=self.test)
        return frame
