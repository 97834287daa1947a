# Input that cannot run is an R error with a clear message, and the session goes on.

labels <- rep(0:1, each = 3)
X <- design(5, labels, seed = 1)

test_that("bad input is refused with a message that names the fault", {
    withNA <- X
    withNA[2, 4] <- NA
    withNaN <- X
    withNaN[3, 1] <- NaN
    big <- matrix(0, 1, 40)
    cases <- list(
        list(quote(maxT(letters, labels)), "X must be a numeric matrix"),
        list(quote(maxT(data.frame(a = "x", b = 1), 0:1)), "X must be numeric"),
        list(quote(maxT(withNA, labels)), "1 missing or non-finite .* row 2, column 4"),
        list(quote(maxT(withNaN, labels)), "row 3, column 1"),
        list(quote(maxT(X, labels[-1])), "5 labels for the 6 columns"),
        list(quote(maxT(X, rep(0, 6))), "exactly two groups"),
        list(quote(maxT(X, c(0, 1, 2, 0, 1, 2))), "exactly two groups"),
        list(quote(maxT(X, factor(c("a", "b", "c", "a", "b", "c")))), "exactly two groups"),
        list(quote(maxT(X, c(0, 0, 0, 1, 1, NA))), "exactly two groups"),
        list(quote(maxT(big, rep(0:1, each = 20), B = 0)),
             "Complete enumeration of 20 and 20 arrays needs more than 100000000 splits"),
        list(quote(maxT(X, labels, B = -1)), "B must be one whole number"),
        list(quote(maxT(X, labels, B = 1)), "B counts the observed labelling"),
        list(quote(maxT(X, labels, B = 0, bootstrap = TRUE)), "not bootstrap samples"),
        list(quote(maxT(X, labels, test = "anova")),
             'no test is named "anova"; the tests are t.equalvar, ks, .*, t, l2, wilcoxon, pairt'),
        list(quote(maxT(X, labels, test = "welch")), 'no test is named "welch"'),
        list(quote(maxT(X[, -1], labels[-1], test = "pairt")),
             'test = "pairt" pairs columns 2i - 1 and 2i of X, as mt.maxT does; X has 5 columns'),
        list(quote(maxT(X, labels, test = "pairt")),
             "one of class 1 and one of class 0, as mt.maxT does; columns 1 and 2 are both of class 0"),
        list(quote(maxT(X, c(0, 1, 1, 0, 1, 1), test = "pairt")), "columns 5 and 6 are both of class 1"),
        list(quote(maxT(X[, 1:2], 0:1, test = "pairt")), "at least two pairs"),
        list(quote(maxT(X, rep(0:1, 3), test = "pairt", bootstrap = TRUE)), "not bootstrap samples"),
        list(quote(maxT(X, rep(0:1, 3), test = "pairt", crossValidation = 2)),
             "takes no cross-validation samples"),
        list(quote(maxT(X, labels, test = "lp", power = 62)), "between 1 and 61"),
        list(quote(minP(X, labels, test = "f")),
             'classlabel for test = "f", whose arrays stand as several groups, is not yet supported'),
        list(quote(maxT(X, labels, test = "blockf")), "whose arrays stand as blocks, is not yet"),
        list(quote(maxT(X, labels, "ks", side = "upper")),
             "The Kolmogorov-Smirnov test has no one-sided form: upper"),
        list(quote(bonferroni(X, labels, "cvm", side = "lower")),
             "The Cramer-von Mises test has no one-sided form: lower"),
        list(quote(maxT(X, labels, side = "both")), 'side must be one of "abs", "upper", "lower"'),
        list(quote(maxT(X, labels, side = c("upper", "lower"))), "side must be one of"),
        list(quote(bonferroni(X, labels, "t", pvalues = "exact")), "Exact p-values are not available"),
        list(quote(maxT(X, labels, seeds = 1:3)), "seeds must be one or four"),
        list(quote(maxT(X, labels, levels = 5)), "FWER levels lie between 0 and 1"),
        list(quote(runJobs("no-such-job-file")), "no such job file")
    )
    for (case in cases)
        expect_error(eval(case[[1]]), case[[2]], info = deparse(case[[1]]))
})

# An interrupt reaches the engine as an exception from its poll, as does an error of the
# progress callback: the run ends there, the error reaches R, and the next run is unchanged.
test_that("a run stopped from its poll ends cleanly", {
    labels <- rep(0:1, each = 10)
    X <- design(2000, labels, seed = 5)
    run <- function(progress) maxT(X, labels, B = 50000, threads = 1, progress = progress)
    stopper <- function(step, total) stop("stopped at ", step, " of ", total)
    expect_error(run(stopper), "stopped at [0-9]+ of 50000")
    steps <- integer()
    first <- run(function(step, total) steps <<- c(steps, step))
    expect_gt(length(steps), 0)
    expect_false(is.unsorted(steps))
    expect_identical(numbers(run(FALSE)), numbers(first))
})
