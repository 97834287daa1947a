# The package's numbers are the command-line program's for the same job, bit for bit, for any
# number of threads: each job of one job file beside the maxT, minP or bonferroni call that asks
# for it. minP lists its rows in mt.minP's order, which for genes tied in rawp and statistic is
# not the program's: the rows are compared by gene.

labels <- c(1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0)
# 12 genes, so that Bonferroni over 299 null samples can reject at 0.05 (the engine warns
# otherwise); B = 300 stays below the 462 splits, beyond which maxT enumerates them.
X <- design(12, labels, seed = 42, digits = 3)

# The data as a .marr file whose values read back to the same doubles; class 1 is the engine's
# first group.
writeMarr <- function(path, X, labels) {
    one <- labels == 1
    values <- formatC(X[, c(which(one), which(!one))], digits = 17, format = "g")
    lines <- apply(cbind(rownames(X), values), 1, paste, collapse = "\t")
    writeLines(c(sprintf("%d one %d zero", sum(one), sum(!one)), lines), path)
}

jobs <- list(
    list(lines = "Test: t\nM: WY\nN: 199", call = quote(maxT(X, labels, "t.equalvar", B = 200))),
    list(lines = "Test: t\nM: WY\nN: all", call = quote(maxT(X, labels, "t.equalvar", B = 0))),
    list(lines = "Test: W\nM: WY\nN: 99 R",
         call = quote(maxT(X, labels, "t", B = 100, bootstrap = TRUE))),
    list(lines = "Test: KS\nM: B", call = quote(bonferroni(X, labels, "ks", pvalues = "exact"))),
    list(lines = "Test: C\nM: B ES\nN: 299", call = quote(bonferroni(X, labels, "cvm", B = 300))),
    list(lines = "Test: L3\nM: WY\nN: 59\nC: 3 1 2", share = "/0.5",
         call = quote(maxT(X, labels, "lp", B = 60, power = 3, crossValidation = 3,
                           leftOut = c(2, 1), shares = 0.5))),
    list(lines = "Test: E\nM: WY\nN: 29", call = quote(maxT(X, labels, "ntest", B = 30))),
    list(lines = "Test: E norm\nM: WY\nN: 29",
         call = quote(maxT(X, labels, "ntest.normalized", B = 30))),
    list(lines = "Test: B\nM: B ES\nN: 299", call = quote(bonferroni(X, labels, "l2", B = 300))),
    list(lines = "Test: R upper\nM: WY\nN: 199",
         call = quote(maxT(X, labels, "wilcoxon", "upper", B = 200))),
    list(lines = "Test: R\nM: B", call = quote(bonferroni(X, labels, "wilcoxon", pvalues = "exact"))),
    list(lines = "Test: t lower\nM: B",
         call = quote(bonferroni(X, labels, "t.equalvar", "lower", pvalues = "exact"))),
    list(lines = "Test: W\nM: M\nN: 199", call = quote(minP(X, labels, "t", B = 200))),
    list(lines = "Test: R upper\nM: minP\nN: 99 R",
         call = quote(minP(X, labels, "wilcoxon", "upper", B = 100, bootstrap = TRUE))),
    list(lines = "Test: t lower\nM: M\nN: all",
         call = quote(minP(X, labels, "t.equalvar", "lower", B = 0))),
    list(lines = "Test: KS\nM: M\nN: 59\nC: 3 1 2", share = "/0.5",
         call = quote(minP(X, labels, "ks", B = 60, crossValidation = 3, leftOut = c(2, 1),
                           shares = 0.5)))
)
seeds <- c(5L, 6L, 7L, 8L)

# maxT's column, the record's column from runJobs, the results table's column.
columns <- data.frame(
    ours = c("index", "teststat", "rawp", "adjp", "logFC", "holm", "BH", "BY", "count"),
    record = c("index", "signedStatistic", "rawP", "adjP", "log2FoldChange", "holm", "bh", "by",
               "count"),
    table = c("index", "signed_statistic", "raw_p", "adj_p", "log2_fold_change", "holm", "bh",
              "by", "count"),
    stringsAsFactors = FALSE
)

# The call's rows in the order of the record's or table's genes.
byGene <- function(ours, index) ours[match(index, ours$index), ]

jobFile <- function(jobs) {
    text <- vapply(seq_along(jobs), function(i) {
        share <- if (is.null(jobs[[i]]$share)) "" else jobs[[i]]$share
        sprintf("%s\nS: 5 6 7 8 fresh\nR: 0.05%s j%d\n;", jobs[[i]]$lines, share, i)
    }, "")
    # A job that fails leaves no table, and the next runs.
    c("Data: d", text[1], "Test: t\nM: WY\nR: 0.05 failed\n;", text[-1])
}

runIn <- function(dir, code) {
    old <- setwd(dir)
    on.exit(setwd(old))
    force(code)
}

dir <- tempfile("orvanel-jobs")
dir.create(dir)
writeMarr(file.path(dir, "d.marr"), X, labels)
writeLines(jobFile(jobs), file.path(dir, "jobs.txt"))

test_that("runJobs returns one record per job that ran, equal to the calls' numbers", {
    records <- runIn(dir, runJobs("jobs", threads = 2))
    expect_length(records, length(jobs))
    for (i in seq_along(jobs)) {
        ours <- eval(as.call(c(as.list(jobs[[i]]$call), seeds = list(seeds))))
        ours <- byGene(ours, records[[i]]$index)
        for (k in seq_len(nrow(columns)))
            expect_identical(ours[[columns$ours[k]]], records[[i]][[columns$record[k]]],
                             info = paste("job", i, columns$ours[k]))
        cv <- grep("^rejects_", names(records[[i]]), value = TRUE)
        expect_identical(ours[cv], records[[i]][cv], ignore_attr = TRUE, info = paste("job", i))
    }
})

test_that("maxT and minP give the program's results table bit for bit", {
    exe <- Sys.getenv("ORVANEL_EXE")
    skip_if(exe == "", "ORVANEL_EXE names no Orvanel program")
    # Status 2: a job failed, the one job without null samples.
    runIn(dir, expect_equal(system2(exe, "jobs", stdout = FALSE, stderr = FALSE), 2))
    tables <- list.files(dir, "^j[0-9]+_.*\\.tsv$")
    expect_length(tables, length(jobs))
    for (i in seq_along(jobs)) {
        ours <- eval(as.call(c(as.list(jobs[[i]]$call), seeds = list(seeds))))
        table <- utils::read.delim(file.path(dir, grep(sprintf("^j%d_", i), tables, value = TRUE)))
        ours <- byGene(ours, table$index)
        for (k in seq_len(nrow(columns))) {
            if (is.null(table[[columns$table[k]]])) next # no count without null samples
            expect_identical(as.double(ours[[columns$ours[k]]]),
                             as.double(table[[columns$table[k]]]),
                             info = paste("job", i, columns$ours[k]))
        }
        cv <- grep("^rejects_", names(table), value = TRUE)
        expect_identical(as.list(ours[cv]), as.list(table[cv]), info = paste("job", i))
    }
})

test_that("1 and 4 threads give the same numbers", {
    for (job in jobs) {
        one <- eval(as.call(c(as.list(job$call), threads = 1)))
        four <- eval(as.call(c(as.list(job$call), threads = 4)))
        expect_identical(numbers(one), numbers(four), info = deparse(job$call))
    }
})

test_that("one seed stands for a job file's Seeds line with one number", {
    writeLines("Data: d\nTest: t\nM: WY\nN: 49\nS: 9 fresh\nR: 0.05 s\n;", file.path(dir, "seed.txt"))
    record <- runIn(dir, runJobs("seed", threads = 1))[[1]]
    expect_identical(maxT(X, labels, "t.equalvar", B = 50, seeds = 9)$adjp, record$adjP)
})

# mt.maxT's pairs, columns 2i - 1 and 2i in either class order, are the i-th arrays of a data
# file's two groups.
test_that("paired random flips are a paired job's", {
    pairLabels <- c(0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1)
    Xp <- pairedDesign(pairLabels, seed = 8)
    writeMarr(file.path(dir, "p.marr"), Xp, pairLabels)
    for (procedure in c("WY", "M")) {
        writeLines(sprintf("Data: p\nTest: P lower\nM: %s\nN: 99\nS: 5 6 7 8 fresh\nR: 0.05 p\n;",
                           procedure), file.path(dir, "paired.txt"))
        record <- runIn(dir, runJobs("paired", threads = 1))[[1]]
        call <- if (procedure == "M") minP else maxT
        ours <- call(Xp, pairLabels, "pairt", "lower", B = 100, seeds = seeds, threads = 3)
        ours <- byGene(ours, record$index)
        for (k in seq_len(nrow(columns)))
            expect_identical(ours[[columns$ours[k]]], record[[columns$record[k]]],
                             info = paste(procedure, columns$ours[k]))
    }
})
