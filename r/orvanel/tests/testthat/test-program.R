# maxT and bonferroni give the command-line program's table bit for bit for the same job, and
# the same numbers for any thread count.

# The data as a .marr file with class 1 (group A) first: 17 digits read back to the same doubles.
writeMarr <- function(file, X, cl) {
    A <- X[, cl == 1, drop = FALSE]
    B <- X[, cl == 0, drop = FALSE]
    values <- formatC(cbind(A, B), digits = 17, format = "g")
    lines <- c(sprintf("%d One %d Zero", ncol(A), ncol(B)),
               paste(rownames(X), apply(values, 1, paste, collapse = "\t"), sep = "\t"))
    writeLines(lines, file)
}

# Each job of the job file beside the call that should give its table.
jobs <- list(
    list(lines = c("Test: W", "M: WY", "N: 300"),
         call = function(X, cl) maxT(X, cl, B = 300, seeds = 5:8)),
    list(lines = c("Test: t", "M: WY", "N: all"),
         call = function(X, cl) maxT(X, cl, test = "t.equalvar", B = 0, seeds = 5:8)),
    list(lines = c("Test: W", "M: WY", "N: 200 R"),
         call = function(X, cl) maxT(X, cl, B = 200, bootstrap = TRUE, seeds = 5:8)),
    list(lines = c("Test: KS", "M: B"),
         call = function(X, cl) bonferroni(X, cl, test = "ks", seeds = 5:8)),
    list(lines = c("Test: C", "M: B ES", "N: 100"),
         call = function(X, cl) suppressWarnings(bonferroni(X, cl, test = "cvm",
                                                            pvalues = "resampled", B = 100,
                                                            seeds = 5:8))),
    list(lines = c("Test: L3", "M: WY", "N: 100", "C: 3 1 1"), cv = TRUE,
         call = function(X, cl) maxT(X, cl, test = "lp", power = 3, B = 100, cv = 3,
                                     cv.leftout = 1, cv.share = 0.5, seeds = 5:8))
)

jobFile <- function(jobs) {
    unlist(lapply(seq_along(jobs), function(j) {
        c(if (j == 1) "Data: d", jobs[[j]]$lines, "S: 5 6 7 8 fresh",
          sprintf("R: %s job%d", if (isTRUE(jobs[[j]]$cv)) "0.05/0.5" else "0.05", j), ";")
    }))
}

# The program's table read back, through the built program when ORVANEL_EXE names it.
programTables <- function() {
    exe <- Sys.getenv("ORVANEL_EXE")
    if (!nzchar(exe)) return(runJobs("jobs", threads = 2, progress = FALSE))
    status <- system2(exe, c("-j", "2", "jobs"), stdout = FALSE, stderr = FALSE)
    stopifnot(status == 0)
    files <- vapply(seq_along(jobs), function(j) Sys.glob(sprintf("job%d_*.tsv", j)),
                    character(1))
    engineNames <- c(signed_statistic = "signedStatistic", raw_p = "rawP", adj_p = "adjP",
                     log2_fold_change = "log2FoldChange", rejects_0.05 = "rejects.0.05")
    lapply(files, function(file) {
        table <- utils::read.delim(file, stringsAsFactors = FALSE)
        known <- names(table) %in% names(engineNames)
        names(table)[known] <- engineNames[names(table)[known]]
        table
    })
}

test_that("the numbers are the program's table for the same job, bit for bit", {
    d <- shiftedData(40, 6, 7, seed = 21)
    dir <- tempfile("orvanel")
    dir.create(dir)
    old <- setwd(dir)
    on.exit({ setwd(old); unlink(dir, recursive = TRUE) })
    writeMarr("d.marr", d$X, d$cl)
    writeLines(jobFile(jobs), "jobs.txt")
    tables <- programTables()
    expect_length(tables, length(jobs))
    for (j in seq_along(jobs)) {
        table <- tables[[j]]
        ours <- jobs[[j]]$call(d$X, d$cl)
        column <- function(name) table[[name]]
        expect_identical(ours$index, column("index"))
        expect_identical(ours$teststat, column("signedStatistic"))
        expect_identical(ours$rawp, column("rawP"))
        expect_identical(ours$adjp, column("adjP"))
        expect_identical(ours$log2FC, column("log2FoldChange"))
        expect_identical(ours$Holm, column("holm"))
        expect_identical(ours$BH, column("bh"))
        expect_identical(ours$BY, column("by"))
        if (!all(is.na(ours$count))) expect_identical(ours$count, column("count"))
        if (isTRUE(jobs[[j]]$cv))
            expect_identical(ours[["rejects.0.05"]], column("rejects.0.05"))
    }
})

test_that("the numbers do not depend on the thread count", {
    d <- shiftedData(60, 8, 7, seed = 22)
    calls <- list(
        "maxT" = function(threads) maxT(d$X, d$cl, B = 500, threads = threads),
        "bootstrap" = function(threads) maxT(d$X, d$cl, B = 300, bootstrap = TRUE,
                                            threads = threads),
        "ks, cross-validated" = function(threads) maxT(d$X, d$cl, test = "ks", B = 200, cv = 4,
                                                      cv.leftout = 2, threads = threads),
        "bonferroni resampled" = function(threads) bonferroni(d$X, d$cl, test = "ntest",
                                                             pvalues = "resampled", B = 200,
                                                             threads = threads))
    for (name in names(calls)) {
        one <- suppressWarnings(calls[[name]](1))
        four <- suppressWarnings(calls[[name]](4))
        attr(one, "job") <- attr(four, "job") <- NULL
        expect_identical(one, four, label = name)
    }
})
