# Input that cannot run is an R error with a message that says why, never a crash.

test_that("bad input is refused with a clear message", {
    d <- shiftedData(10, 3, 4, seed = 31)
    withNA <- d$X
    withNA[2, 5] <- NA
    withNaN <- d$X
    withNaN[4, 1] <- NaN
    wide <- matrix(rnorm(40), 1)
    cases <- list(
        list("character X", quote(maxT(matrix("a", 2, 7), d$cl)), "X must be a numeric matrix"),
        list("data.frame with text", quote(maxT(data.frame(a = letters[1:3], b = 1:3), 0:1)),
             "X must be numeric"),
        list("NA in X", quote(maxT(withNA, d$cl)), "1 missing or non-finite .* gene 2, array 5"),
        list("NaN in X", quote(maxT(withNaN, d$cl)), "gene 4, array 1"),
        list("labels too few", quote(maxT(d$X, d$cl[-1])), "6 labels for the 7 arrays"),
        list("three groups", quote(maxT(d$X, c(0, 1, 2, 0, 1, 2, 0))), "labels? the arrays 0 or 1"),
        list("one group", quote(maxT(d$X, rep(1, 7))), "both groups present"),
        list("factor of three levels", quote(maxT(d$X, factor(c(1:3, 1:3, 1)))), "two levels, not 3"),
        list("enumeration too large", quote(maxT(wide, rep(0:1, 20), B = 0)),
             "Complete enumeration of 20 and 20 arrays needs more than 100000000 splits"),
        list("unknown test", quote(maxT(d$X, d$cl, test = "wilcoxon")),
             "unknown test \"wilcoxon\"; the tests are t, t.equalvar, ks"),
        list("one-sided", quote(maxT(d$X, d$cl, side = "upper")), "\"upper\" is not available yet"),
        list("negative B", quote(maxT(d$X, d$cl, B = -1)), "'B' must be a whole number"),
        list("three seeds", quote(maxT(d$X, d$cl, seeds = 1:3)), "'seeds' must be one"),
        list("no exact Welch p-values", quote(bonferroni(d$X, d$cl, test = "t")),
             "Exact p-values are not available for this test"),
        list("power", quote(maxT(d$X, d$cl, test = "lp", power = 62)), "between 1 and 61"),
        list("level", quote(maxT(d$X, d$cl, levels = "5%")), "FWER levels lie between 0 and 1"),
        list("missing job file", quote(runJobs(file.path(tempdir(), "nosuch"))), "no such job file")
    )
    for (case in cases)
        expect_error(eval(case[[2]]), case[[3]], label = case[[1]])
})

test_that("a factor's first level is class 0, as in mt.maxT", {
    d <- shiftedData(12, 4, 4, seed = 32)
    byNumber <- maxT(d$X, d$cl, B = 0)
    byFactor <- maxT(d$X, factor(ifelse(d$cl == 1, "tumour", "normal")), B = 0)
    attr(byNumber, "job") <- attr(byFactor, "job") <- NULL
    expect_identical(byFactor, byNumber)
})

test_that("the engine's warnings come as R warnings of the call", {
    d <- shiftedData(30, 4, 4, seed = 33)
    expect_warning(maxT(d$X, d$cl, B = 10), "no gene can be rejected: with 10 null samples")
})
