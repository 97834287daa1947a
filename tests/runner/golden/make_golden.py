#!/usr/bin/env python3
"""Writes the golden run of the job runner tests: its inputs (golden.txt, golden.marr) and, worked
out here independently from the rules of the job file, the tests and the report, the files Orvanel
must write for them: the run log and the four reports, and for the three jobs over random null
samples the p-value columns of their results tables (<report>.pvalues). Nothing here calls or
reads the program's code.

The run has six jobs on 8 genes and 3 + 3 arrays: a Westfall and Young t-test over permutations,
an exact Bonferroni Kolmogorov-Smirnov test, a job that fails in a reader (which ends the whole
job, its ';' line included, with one log line), a Bonferroni t-test with estimated p-values over
bootstrap samples, and a Westfall and Young t-test with cross-validation.

Run it from anywhere: python3 tests/runner/golden/make_golden.py
"""
import itertools
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
EL = "\r\n"

DATA_TEXT = """3 Normal 3 Tumour
GA 6.12 6.47 5.83 8.91 9.36 8.64
GB 7.21 7.05 7.48 7.33 6.92 7.14
GC 9.83 10.21 9.56 7.62 8.04 7.35
GD 5.41 5.97 5.18 6.23 5.66 6.45
GE 8.77 8.52 9.03 8.61 8.88 8.49
GF 4.36 4.91 4.58 5.74 5.29 6.02
GG 11.14 10.86 11.37 11.02 11.25 10.93
GH 3.95 3.61 4.28 3.72 4.13 3.84
"""

JOB_TEXT = """// Golden run of the job runner tests.
Data file: golden, L
Test method: t
Multiple testing procedure: Westfall-Young
Permutations: 100
Report: 0.05 0.25 wy
;
Test: KS
Adjustment: Bonferroni
Output: ks
;
// This job fails in its test line, which ends it up to its ';' line.
Test: Durbin
;
Data: PREV
Test: t
Multiple: Bonferroni, estimate
Null samples: 50 R
Seeds: 3 5 7 11
Report: 0.05/0.9 0.5 es
;
Test: t
Multiple: WY
Null samples: 20
Cross-validation: 6
Report: 0.1/0.5 0.5/0.75 cv
;
"""

GENES = []
NAME_A, NAME_B = "Normal", "Tumour"
for line in DATA_TEXT.splitlines()[1:]:
    fields = line.split()
    GENES.append((fields[0], [float(x) for x in fields[1:]]))
M = len(GENES)
NA, NB = 3, 3


# --- the uniform generator (Marsaglia and Zaman), process-wide ------------------------------

class Ranmar:
    def __init__(self, i, j, k, l):
        self.u = [0.0] * 98
        self.seed(i, j, k, l)
        self.c = 362436.0 / 16777216.0
        self.cd = 7654321.0 / 16777216.0
        self.cm = 16777213.0 / 16777216.0
        self.i97 = 97
        self.j97 = 33

    def seed(self, i, j, k, l):
        # Refills the lag table only; the sequence and the lag positions carry on.
        for n in range(1, 98):
            s, t = 0.0, 0.5
            for _ in range(24):
                m = (((i * j) % 179) * k) % 179
                i, j, k = j, k, m
                l = (53 * l + 1) % 169
                if (l * m) % 64 >= 32:
                    s += t
                t *= 0.5
            self.u[n] = s

    def next(self):
        x = self.u[self.i97] - self.u[self.j97]
        if x < 0.0:
            x += 1.0
        self.u[self.i97] = x
        self.i97 = 97 if self.i97 == 1 else self.i97 - 1
        self.j97 = 97 if self.j97 == 1 else self.j97 - 1
        self.c -= self.cd
        if self.c < 0.0:
            self.c += self.cm
        x -= self.c
        if x < 0.0:
            x += 1.0
        return x


RNG = Ranmar(12, 34, 56, 78)


def draw_position(i):
    return int(i * RNG.next() + 1)


# --- IEEE arithmetic where python would raise -------------------------------------------------

def div(a, b):
    if b != 0.0:
        return a / b
    if a == 0.0 or math.isnan(a):
        return math.nan
    return math.copysign(math.inf, a) * math.copysign(1.0, b)


def sqrt(x):
    if math.isnan(x) or x < 0:
        return math.nan
    return math.sqrt(x)


# --- the group assignment: slide pool and active sample (1-based lists) ----------------------

class Assignment:
    def __init__(self, ka=0, kb=0):
        self.ka, self.kb = ka, kb
        self.full()

    def full(self):
        self.ma, self.mb = NA, NB
        self.pool = list(range(NA + NB + 1))
        self.active = list(range(NA + NB + 1))

    def shuffle(self, n, offset=0):
        for i in range(n, 1, -1):
            j = draw_position(i)
            if j != i:
                p = self.pool
                p[offset + j], p[offset + i] = p[offset + i], p[offset + j]

    def new_cross_validation(self):
        self.ma, self.mb = NA - self.ka, NB - self.kb
        self.active = list(range(NA + NB + 1))
        self.pool = list(range(NA + NB + 1))
        self.shuffle(NA)
        self.shuffle(NB, NA)
        for i in range(NA, self.ma, -1):
            p = self.pool
            p[i], p[i + self.mb] = p[i + self.mb], p[i]
        for i in range(1, self.ma + self.mb + 1):
            self.active[i] = self.pool[i]

    def permutation(self):
        n = self.ma + self.mb
        self.shuffle(n)
        for i in range(1, n + 1):
            self.active[i] = self.pool[i]

    def bootstrap(self):
        n = self.ma + self.mb
        for m in range(n, 0, -1):
            self.active[m] = self.pool[draw_position(n)]

    def t_statistic(self, values):
        ma, mb = self.ma, self.mb
        x = [values[self.active[i] - 1] for i in range(1, ma + 1)]
        y = [values[self.active[ma + j] - 1] for j in range(1, mb + 1)]
        sx = qx = sy = qy = 0.0
        for v in x:
            sx += v
            qx += v * v
        for v in y:
            sy += v
            qy += v * v
        within = (qx - sx * sx / ma) + (qy - sy * sy / mb)
        scale = within / (ma + mb - 2) * (1.0 / ma + 1.0 / mb)
        return div(abs(sx / ma - sy / mb), sqrt(scale))


# --- the index quick sort (descending), ties as its steps leave them -------------------------

def dec_sort(keys):
    """Positions 1..n ordered by decreasing key; returns the index list (1-based, slot 0 unused)."""
    n = len(keys)
    index = list(range(n + 1))

    def compare(a, b):
        d = keys[index[a] - 1] - keys[index[b] - 1]
        if abs(d) <= 1e-30:
            return 0
        return -1 if d < 0 else 1

    def swap(a, b):
        index[a], index[b] = index[b], index[a]

    def bubble(low, high):
        for _ in range(high - low):
            for k in range(low, high):
                if compare(k, k + 1) < 0:
                    swap(k, k + 1)

    def partition(low, high):
        if high - low + 1 < 7:
            bubble(low, high)
            return
        mid = (low + high) // 2
        if compare(low, high) < 0:
            swap(low, high)
        if compare(mid, high) < 0:
            swap(mid, high)
        if compare(low, mid) < 0:
            swap(low, mid)
        swap(low + 1, mid)
        p, i, j = low + 1, low + 1, high
        while True:
            j -= 1
            while compare(p, j) > 0:
                j -= 1
            i += 1
            while compare(p, i) < 0:
                i += 1
            if j < i:
                break
            swap(i, j)
        swap(p, j)
        partition(low, j - 1)
        partition(j + 1, high)

    partition(1, n)
    return index


# --- procedures --------------------------------------------------------------------------------

def observed(statistic):
    stats = [statistic(values) for _, values in GENES]
    return stats, dec_sort(stats)


def westfall_young(assign, b_count, reach=None):
    """reach, when given, collects per ranked position the null samples in which the gene's own
    statistic reaches its observed one."""
    stats, order = observed(assign.t_statistic)
    counts = [0] * (M + 1)
    for _ in range(b_count):
        assign.permutation()
        q = 0.0
        for e in range(M, 0, -1):
            s = assign.t_statistic(GENES[order[e] - 1][1])
            if s > q:
                q = s
            if q >= stats[order[e] - 1]:
                counts[e] += 1
            if reach is not None and s >= stats[order[e] - 1]:
                reach[e] += 1
    adjusted = [0.0] * (M + 1)
    a = 0.0
    for e in range(1, M + 1):
        a = max(a, counts[e] / b_count)
        adjusted[e] = a
    return stats, order, adjusted, counts


def bonferroni_estimated(assign, b_count):
    stats, order = observed(assign.t_statistic)
    counts = [0] * (M + 1)
    for p in range(1, M + 1):
        values = GENES[order[p] - 1][1]
        for _ in range(b_count):
            assign.bootstrap()
            if assign.t_statistic(values) >= stats[order[p] - 1]:
                counts[p] += 1
    f = M / b_count
    adjusted = [0.0] + [f * counts[p] for p in range(1, M + 1)]
    return stats, order, adjusted, counts


def ks_lattice(values, in_a):
    """L times the largest distance between the groups' distribution functions, in integers."""
    g = math.gcd(NA, NB)
    weight_a, weight_b = NB // g, NA // g
    s, largest = 0, 0
    for slide in sorted(range(NA + NB), key=lambda k: values[k]):
        s += weight_a if slide in in_a else -weight_b
        largest = max(largest, abs(s))
    return largest


def ks_exact_bonferroni():
    lcm = NA * NB // math.gcd(NA, NB)
    full = set(range(NA))
    lattice = [ks_lattice(values, full) for _, values in GENES]
    stats = [x / lcm for x in lattice]
    order = dec_sort(stats)
    splits = list(itertools.combinations(range(NA + NB), NA))
    adjusted = [0.0] * (M + 1)
    for p in range(1, M + 1):
        g = order[p] - 1
        values = GENES[g][1]
        # P(D >= d) over every assignment of the ranks to the groups, all equally likely.
        reached = sum(1 for split in splits if ks_lattice(values, set(split)) >= lattice[g])
        adjusted[p] = float(M)
        adjusted[p] *= reached / len(splits)
    return stats, order, adjusted, [0] * (M + 1)


# --- the report ----------------------------------------------------------------------------------

def trunc_log10_plus1(v):
    return int(math.log10(v) + 1)


def fixed(value, width, decimals):
    return "%*.*f" % (width, decimals, value)


def write_table(columns):
    """columns: (name, cells, alignment) with alignment 'l', 'c', 'r' or None (hidden)."""
    shown = []
    for name, cells, align in columns:
        if align is None:
            continue
        width = max([len(name)] + [len(c) for c in cells])
        if width > 0:
            shown.append((name, cells, align, width))

    def cell(text, width, align):
        pad = width - len(text)
        before = pad if align == "r" else (pad // 2 if align == "c" else 0)
        return " " * before + text + " " * (pad - before)

    rows = len(shown[0][1])
    lines = ["\t".join(cell(n, w, a) for n, _, a, w in shown)]
    for r in range(rows):
        lines.append("\t".join(cell(c[r], w, a) for _, c, a, w in shown))
    return "".join(line + EL for line in lines)


class Job:
    def __init__(self, title, test, procedure, exact, b_count, bootstrap, levels, seeds,
                 cross=0, ka=0, kb=0):
        self.title, self.test, self.procedure = title, test, procedure
        self.exact, self.b_count, self.bootstrap = exact, b_count, bootstrap
        self.levels = levels  # (level text, proportion text)
        self.seeds, self.cross, self.ka, self.kb = seeds, cross, ka, kb

    def file_name(self):
        suffix = {"t": "_ttest", "ks": "_KS"}[self.test]
        return self.title + suffix + (".ub" if self.procedure == "bonferroni" else ".uwy")


def result_columns(job, stats, order, adjusted, counts):
    level_values = [float(t) for t, _ in job.levels]
    mean_a, mean_b, ratio = [], [], []
    for _, values in GENES:
        a = sum(2.0 ** v for v in values[:NA]) / NA
        b = sum(2.0 ** v for v in values[NA:]) / NB
        mean_a.append(a)
        mean_b.append(b)
        ratio.append(a / b)
    wa = trunc_log10_plus1(max(mean_a)) + 5
    wb = trunc_log10_plus1(max(mean_b)) + 5
    wr = trunc_log10_plus1(max(ratio)) + 9
    s1 = stats[order[1] - 1]
    ds = 8 - trunc_log10_plus1(s1)
    if ds < 0:
        ds = 1
    exact_bonferroni = job.procedure == "bonferroni" and job.exact
    rows = {k: [] for k in range(9)}
    for p in range(1, M + 1):
        g = order[p] - 1
        q = adjusted[p]
        rows[0].append(str(p))
        rows[1].append(str(g + 1))
        rows[2].append(GENES[g][0])
        rows[3].append(fixed(mean_a[g], wa, 4))
        rows[4].append(fixed(mean_b[g], wb, 4))
        rows[5].append(fixed(ratio[g], wr, 8))
        rows[6].append(fixed(stats[g], 8, ds))
        text = ("%10.8f" % (q / M)) + "U" if q > 1 else "%.8g" % q
        text += "*" * sum(1 for lv in level_values if q <= lv)
        rows[7].append(text)
        rows[8].append("" if exact_bonferroni else "%6d/%d" % (counts[p], job.b_count))
    counts_name = " Counts/Null Samples" if job.bootstrap else " Counts/Permutations"
    return [
        ["No.", rows[0], "l"],
        ["Index", rows[1], "l"],
        ["Gene ID", rows[2], "l"],
        ["Mean " + NAME_A, rows[3], "c"],
        ["Mean " + NAME_B, rows[4], "c"],
        ["Folder Mean", rows[5], "c"],
        ["Statistic", rows[6], "r"],
        ["Adj. P-Val", rows[7], "l"],
        [counts_name, rows[8], None if exact_bonferroni else "l"],
    ]


def report(job, columns, cv_text=""):
    out = write_table(columns)
    out += EL + "  -------------------- " + EL + "Unadjusted p-values are marked by the letter 'U'"
    out += EL + EL
    values = [float(t) for t, _ in job.levels]
    for text, _ in job.levels:
        c = sum(1 for v in values if v >= float(text))
        out += "*" * c + " " * (len(values) - c + 4)
        out += "Adjusted p-value less than or equal to " + text + EL
    out += EL + "Seeds for random number generator: " + "  ".join(map(str, job.seeds)) + EL + EL
    out += "Data file: golden.marr" + EL + "  Total genes: %d" % M + EL
    out += "  Total arrays in the first  group: %d" % NA + EL
    out += "  Total arrays in the second group: %d" % NB + EL + EL
    out += "Multiple testing procedure: "
    out += ("Bonferroni adjustment " if job.procedure == "bonferroni"
            else "Westfall and Young algorithm ") + EL + EL
    out += "Test method: " + {"t": "t-test " + EL, "ks": "Kolmogorov Smirnov"}[job.test] + EL + EL
    if job.exact:
        out += "Unadjusted p-values were computed exactly " + EL
    else:
        kind = " bootstrapping samples " if job.bootstrap else " permutations "
        out += "Adjusted or unadjusted p-values were estimated by using %d" % job.b_count
        out += kind + EL
    out += EL + cv_text + EL
    return out


def cross_validation(job, columns, assign):
    """Runs the leave-(kA, kB)-out samples; adds the summary columns; returns the summary text
    and the log lines."""
    levels = [float(t) for t, _ in job.levels]
    shares = [float(s) for _, s in job.levels]
    gene_rejects = [[0] * (M + 1) for _ in levels]
    sample_rejects = [[0] * (job.cross + 1) for _ in levels]
    log = EL + "*** Processing cross-validated samples: " + EL
    assign.new_cross_validation()  # entering the mode draws a first sample
    for i in range(1, job.cross + 1):
        log += "%5d) ... " % i
        assign.new_cross_validation()
        _, order, adjusted, _ = westfall_young(assign, job.b_count)
        for j in range(1, M + 1):
            for v, level in enumerate(levels):
                if adjusted[j] <= level:
                    gene_rejects[v][order[j]] += 1
                    sample_rejects[v][i] += 1
        log += "done." if i % 5 else "done. " + EL
    log += EL

    J = job.cross
    d = int(math.log10(J + 1))
    for v, (text, _) in enumerate(job.levels):
        name = text + "-Rejects"
        width = int((len(name) - 2 * d - 1) / 2) + d
        marked, shares_text = [], []
        for r in range(M):
            g = int(columns[1][1][r])
            q = float(columns[7][1][r].rstrip("*U"))
            count = gene_rejects[v][g]
            f = count / J
            cell = "%*d/%d" % (width, count, J)
            if f >= shares[v] and q <= levels[v]:
                cell += "+"
            marked.append(cell)
            shares_text.append("%10.8f" % f)
        columns.append([name, marked, "l"])
        columns.append(["%-" + name, shares_text, "c"])

    n, k = NA + NB, job.ka + job.kb
    summary = [["C.V. No.", [str(i) for i in range(1, J + 1)] + ["Mean", "Std"], "l"]]
    for v, (text, _) in enumerate(job.levels):
        counts = sample_rejects[v][1:]
        s = float(sum(counts))
        s2 = float(sum(c * c for c in counts))
        spread = math.sqrt((s2 - s * s / J) / J * (n - k) / k)
        summary.append([text, [str(c) for c in counts] + ["%.8g" % (s / J), "%.8g" % spread],
                        "r"])
    text = "Cross-validation: %d leave-(%d, %d) cross-validation samples used " % (
        J, job.ka, job.kb) + EL
    text += "Mean numbers of genes identified at all levels of FWER across cross-validation"
    text += " samples" + EL + write_table(summary)
    return text, log


def number(value):
    """The shortest text that reads back as the value, as the results table writes it."""
    text = repr(value)
    return text[:-2] if text.endswith(".0") else text


def p_value_columns(job, order, counts, marginal):
    """The results table's gene, raw_p, adj_p, count and null_samples columns of a job over
    random null samples: the observed assignment counts as one of them, (count + 1) / (B + 1);
    Westfall and Young's adjusted value is the largest such share of the step-down counts over
    the ranks up to the gene's, Bonferroni's min(1, genes x raw p)."""
    lines = ["gene\traw_p\tadj_p\tcount\tnull_samples"]
    b = job.b_count
    largest = 0.0
    for p in range(1, M + 1):
        raw = (marginal[p] + 1) / (b + 1)
        if job.procedure == "wy":
            largest = max(largest, (counts[p] + 1) / (b + 1))
            adjusted = largest
        else:
            adjusted = min(1.0, M * raw)
        lines.append("\t".join([GENES[order[p] - 1][0], number(raw), number(adjusted),
                                str(counts[p]), str(b)]))
    return "".join(line + "\n" for line in lines)


JOB_LOG = (EL + "*** Process a new job ... " + EL + "         Compute statistics ... done! " + EL
           + "         Compute adjusted p-values ... done!" + EL)


def exception_line(message):
    return "  " + "   *** Exception occurred: " + message + " ***   " + EL


def main():
    default_levels = [("0.01", "0.80"), ("0.025", "0.80"), ("0.025", "0.80"), ("0.10", "0.80")]
    default_seeds = [12, 34, 56, 78]
    files = {"golden.txt": JOB_TEXT.replace("\n", EL), "golden.marr": DATA_TEXT}
    log = "Input file: golden.txt. " + EL + "  All input file read in. " + EL

    job = Job("wy", "t", "wy", True, 100, False, [("0.05", "0.80"), ("0.25", "0.80")],
              default_seeds)
    RNG.seed(*job.seeds)
    reach = [0] * (M + 1)
    results = westfall_young(Assignment(), job.b_count, reach)
    files[job.file_name()] = report(job, result_columns(job, *results))
    files[job.file_name() + ".pvalues"] = p_value_columns(job, results[1], results[3], reach)
    log += JOB_LOG

    job = Job("ks", "ks", "bonferroni", True, 100, False, default_levels, default_seeds)
    RNG.seed(*job.seeds)
    files[job.file_name()] = report(job, result_columns(job, *ks_exact_bonferroni()))
    log += JOB_LOG

    log += exception_line("CXOmbrel::Wrong test method!")

    job = Job("es", "t", "bonferroni", False, 50, True, [("0.05", "0.9"), ("0.5", "0.80")],
              [3, 5, 7, 11])
    RNG.seed(*job.seeds)
    assign = Assignment()
    results = bonferroni_estimated(assign, 50)
    files[job.file_name()] = report(job, result_columns(job, *results))
    files[job.file_name() + ".pvalues"] = p_value_columns(job, results[1], results[3], results[3])
    log += JOB_LOG

    job = Job("cv", "t", "wy", True, 20, False, [("0.1", "0.5"), ("0.5", "0.75")],
              default_seeds, cross=6, ka=1, kb=1)
    RNG.seed(*job.seeds)
    assign = Assignment(1, 1)
    reach = [0] * (M + 1)
    results = westfall_young(assign, job.b_count, reach)
    columns = result_columns(job, *results)
    files[job.file_name() + ".pvalues"] = p_value_columns(job, results[1], results[3], reach)
    cv_text, cv_log = cross_validation(job, columns, assign)
    files[job.file_name()] = report(job, columns, cv_text)
    log += JOB_LOG + cv_log
    log += EL + "  All jobs were done!" + EL
    files["golden.mtlog"] = log

    for name, text in files.items():
        with open(os.path.join(HERE, name), "w", newline="") as f:
            f.write(text)


if __name__ == "__main__":
    main()
