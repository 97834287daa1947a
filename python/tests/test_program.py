"""maxt, minp and bonferroni give the numbers of the same job run from a job file, bit for bit: through
run_jobs, and through the Orvanel program's results tables when ORVANEL_EXE names it."""

import os
import subprocess

import numpy as np
import pytest

import orvanel
from conftest import expression, read_table

# Too few null samples for a rejection is what some of these small jobs are meant to have.
pytestmark = pytest.mark.filterwarnings("ignore:no gene can be rejected")

SEEDS = (5, 6, 7, 8)

# Each job's lines after its data line, the table suffix it writes, and the same analysis as a
# call of the package.
JOBS = [
    ("Test: t\nM: WY\nN: 200\n", "ttest.uwy", orvanel.maxt, dict(n_resamples=200)),
    ("Test: t\nM: WY\nN: all\n", "ttest.uwy", orvanel.maxt, dict(n_resamples=0)),
    ("Test: KS\nM: B\n", "KS.ub", orvanel.bonferroni, dict(test="ks")),
    (
        "Test: C\nM: B ES\nN: 40\n",
        "CM.ub",
        orvanel.bonferroni,
        dict(test="cvm", method="resampled", n_resamples=40),
    ),
    (
        "Test: W\nM: WY\nN: 100 R\n",
        "W.uwy",
        orvanel.maxt,
        dict(test="welch", n_resamples=100, bootstrap=True),
    ),
    (
        "Test: L3\nM: WY\nN: 60\nC: 3 1 1\n",
        "L3.uwy",
        orvanel.maxt,
        dict(test="lp", p=3, n_resamples=60, cv_samples=3, cv_left_out=1, cv_shares=[0.5]),
    ),
    ("Test: B\nM: WY\nN: 50\n", "B.uwy", orvanel.maxt, dict(test="l2", n_resamples=50)),
    ("Test: E\nM: WY\nN: 30\n", "E.uwy", orvanel.maxt, dict(test="ntest", n_resamples=30)),
    (
        "Test: E norm\nM: WY\nN: 30\n",
        "N.uwy",
        orvanel.maxt,
        dict(test="ntest_normalized", n_resamples=30),
    ),
    (
        "Test: t upper\nM: WY\nN: 200\n",
        "ttest_upper.uwy",
        orvanel.maxt,
        dict(alternative="greater", n_resamples=200),
    ),
    ("Test: R\nM: WY\nN: 100\n", "R.uwy", orvanel.maxt, dict(test="wilcoxon", n_resamples=100)),
    (
        "Test: R lower\nM: B\n",
        "R_lower.ub",
        orvanel.bonferroni,
        dict(test="wilcoxon", alternative="less"),
    ),
    (
        "Test: P upper\nM: WY\nN: 100\n",
        "P_upper.uwy",
        orvanel.maxt,
        dict(test="pairt", alternative="greater", n_resamples=100),
    ),
    ("Test: W\nM: M\nN: 200\n", "W.ump", orvanel.minp, dict(test="welch", n_resamples=200)),
    (
        "Test: R lower\nM: minP\nN: all\n",
        "R_lower.ump",
        orvanel.minp,
        dict(test="wilcoxon", alternative="less", n_resamples=0),
    ),
    (
        "Test: t\nM: M\nN: 60 R\nC: 3 1 1\n",
        "ttest.ump",
        orvanel.minp,
        dict(n_resamples=60, bootstrap=True, cv_samples=3, cv_left_out=1, cv_shares=[0.5]),
    ),
    (
        "Test: P\nMultiple testing procedure: M\nN: 100\n",
        "P.ump",
        orvanel.minp,
        dict(test="pairt", n_resamples=100),
    ),
]
IDS = ["t", "enumerated", "ks_exact", "cvm_resampled", "welch_bootstrap", "lp_cv", "l2",
       "ntest", "ntest_normalized", "t_upper", "wilcoxon", "wilcoxon_lower_exact", "pairt_upper",
       "minp_welch", "minp_wilcoxon_lower_enumerated", "minp_t_bootstrap_cv", "minp_pairt"]

# The data sets as (title, arrays of group A, columns of expression()): the paired job pairs the
# first five arrays of each group.
DATA = {False: ("d", 6, slice(None)), True: ("p", 5, [0, 1, 2, 3, 4, 6, 7, 8, 9, 10])}


def _data(number):
    return DATA[JOBS[number][3].get("test") == "pairt"]

# The results table's columns and the result's arrays that hold them.
COLUMNS = {
    "mean_normal": "mean_a",
    "mean_tumour": "mean_b",
    "log2_fold_change": "log2_fold_change",
    "statistic": "abs_statistic",
    "signed_statistic": "statistic",
    "raw_p": "pvalue",
    "adj_p": "adjusted_pvalue",
    "holm": "holm",
    "bh": "bh",
    "by": "by",
    "rank": "rank",
}


def _marr(values, a, b):
    # repr() gives the shortest text that reads back to the same double.
    lines = [f"{a} Normal {b} Tumour"]
    for g, row in enumerate(values):
        lines.append("\t".join([f"G{g + 1}"] + [repr(float(v)) for v in row]))
    return "\n".join(lines) + "\n"


def _job_file():
    jobs = []
    for number, (lines, _, _, options) in enumerate(JOBS):
        shares = "/0.5" if options.get("cv_samples") else ""
        seeds = " ".join(map(str, SEEDS))
        title = _data(number)[0]
        jobs.append(f"Data: {title}\n{lines}S: {seeds} fresh\nR: 0.05{shares} j{number}\n;\n")
    return "".join(jobs)


@pytest.fixture(scope="module")
def job_folder(tmp_path_factory):
    folder = tmp_path_factory.mktemp("jobs")
    for title, a, columns in DATA.values():
        values = expression()[:, columns]
        (folder / f"{title}.marr").write_text(_marr(values, a, values.shape[1] - a))
    (folder / "jobs.txt").write_text(_job_file())
    return folder


def _analysis(number):
    _, _, function, options = JOBS[number]
    _, a, columns = _data(number)
    values = expression()[:, columns]
    groups = ["Normal"] * a + ["Tumour"] * (values.shape[1] - a)
    names = [f"G{g + 1}" for g in range(30)]
    return function(values, groups, random_state=SEEDS, gene_names=names, **options)


@pytest.fixture(scope="module")
def job_results(job_folder):
    here = os.getcwd()
    os.chdir(job_folder)
    try:
        return orvanel.run_jobs("jobs", workers=2)
    finally:
        os.chdir(here)


def _same(left, right):
    left, right = np.asarray(left), np.asarray(right)
    return np.array_equal(left, right, equal_nan=left.dtype.kind == "f")


@pytest.mark.parametrize("number", range(len(JOBS)), ids=IDS)
def test_analysis_equals_run_jobs(job_results, number):
    assert len(job_results) == len(JOBS)
    ran, analysis = job_results[number], _analysis(number)
    for name in ["gene", "rank", *COLUMNS.values()]:
        assert _same(getattr(ran, name), getattr(analysis, name)), name
    for name in ["null_samples", "test", "alternative", "procedure", "exact", "seeds", "levels"]:
        assert getattr(ran, name) == getattr(analysis, name), name
    assert _same(ran.count, analysis.count) if ran.count is not None else analysis.count is None
    assert (ran.rejects is None) == (analysis.rejects is None)
    for level, rejects in (ran.rejects or {}).items():
        assert _same(rejects, analysis.rejects[level])


@pytest.fixture(scope="module")
def program_tables(tmp_path_factory, job_folder):
    exe = os.environ.get("ORVANEL_EXE")
    if not exe:
        pytest.skip("ORVANEL_EXE does not name the Orvanel program")
    folder = tmp_path_factory.mktemp("program")
    for name in ("d.marr", "p.marr", "jobs.txt"):
        (folder / name).write_bytes((job_folder / name).read_bytes())
    subprocess.run([exe, "-j", "3", "jobs"], cwd=folder, check=True, capture_output=True)
    return folder


@pytest.mark.parametrize("number", range(len(JOBS)), ids=IDS)
def test_analysis_equals_the_program_table(program_tables, number):
    table = read_table(program_tables / f"j{number}_{JOBS[number][1]}.tsv")
    analysis = _analysis(number)
    assert _same(table["gene"], analysis.gene)
    for column, name in COLUMNS.items():
        assert _same(table[column], getattr(analysis, name)), column
    if analysis.count is not None:
        assert _same(table["count"], analysis.count)
        assert set(table["null_samples"]) == {analysis.null_samples}
    else:
        assert "count" not in table
    for level, rejects in (analysis.rejects or {}).items():
        assert _same(table[f"rejects_{level}"], rejects)
