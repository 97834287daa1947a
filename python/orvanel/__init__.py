"""Orvanel: exact, reproducible multiple testing over many two-sample and paired tests of gene
expression.

Westfall and Young's step-down maxT (:func:`maxt`) and minP (:func:`minp`) and Bonferroni's
adjustment (:func:`bonferroni`) over permutation, pair-flip or bootstrap null samples or complete
enumeration, run by the Orvanel C++ engine on every processor; :func:`run_jobs` runs a job file as the ``Orvanel``
program does. The numbers are those of the program for the same job, bit for bit.
"""

from ._analysis import DEFAULT_SEEDS, bonferroni, maxt, minp, run_jobs
from ._engine import VERSION as __version__
from ._result import MultipleTestResult

__all__ = ["maxt", "minp", "bonferroni", "run_jobs", "MultipleTestResult", "DEFAULT_SEEDS", "__version__"]
