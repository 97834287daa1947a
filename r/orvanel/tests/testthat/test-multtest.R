# maxT and minP against multtest's mt.maxT and mt.minP: complete enumeration gives the same
# numbers, random permutations the same within Monte Carlo error.

skip_if_not_installed("multtest")

designs <- list(
    list(name = "4 + 4", labels = rep(0:1, each = 4)),
    list(name = "3 + 6, interleaved", labels = c(1, 0, 1, 1, 0, 1, 1, 0, 1)),
    list(name = "6 + 5", labels = c(rep(0, 6), rep(1, 5)))
)

tests <- c("t", "t.equalvar", "wilcoxon")
sides <- c("abs", "upper", "lower")

# The statistic as the side orders the genes, larger first.
oriented <- function(teststat, side) {
    switch(side, abs = abs(teststat), upper = teststat, lower = -teststat)
}

# Our rows against mt.maxT's, gene for gene. Tied statistics (rank sums of few arrays tie
# often) are listed by index in mt.maxT and in the engine's own order, so the order is checked
# through the statistics for the side in report order. One-sided, the genes whose statistic for
# the side is 0 or below are those a step-down that started its running largest statistic at 0
# would adjust too high.
expect_as_mt_maxt <- function(ours, theirs, side, info) {
    expect_ulps(oriented(ours$teststat, side), oriented(theirs$teststat, side))
    ours <- ours[match(theirs$index, ours$index), ]
    expect_identical(rownames(ours), rownames(theirs), info = info)
    expect_ulps(ours$teststat, theirs$teststat)
    expect_equal(ours$rawp, theirs$rawp, tolerance = 1e-12, info = info)
    expect_equal(ours$adjp, theirs$adjp, tolerance = 1e-12, info = info)
}

test_that("complete enumeration equals mt.maxT column for column, for every test and side", {
    for (d in designs) for (test in tests) for (side in sides) {
        X <- design(12, d$labels, seed = length(d$labels))
        theirs <- mtMaxT(X, d$labels, test = test, side = side, B = 0)
        ours <- maxT(X, d$labels, test = test, side = side, B = 0, threads = 2)
        expect_as_mt_maxt(ours, theirs, side, paste(d$name, test, side))
    }
})

test_that("a B beyond the number of splits enumerates them, as in mt.maxT", {
    labels <- rep(0:1, each = 4)
    X <- design(6, labels, seed = 3)
    expect_identical(numbers(maxT(X, labels, B = 71)), numbers(maxT(X, labels, B = 0)))
    expect_equal(maxT(X, labels, B = 71)$adjp, mtMaxT(X, labels, B = 71)$adjp, tolerance = 1e-12)
})

# Tied statistics (equal genes, values of one decimal): mt.maxT lists tied genes by index, the
# engine in its own order; each gene's numbers agree. The Wilcoxon statistic takes mid-ranks, and
# its exact p-values for Bonferroni count the splits whose rank sum reaches the observed one, as
# the complete enumeration of mt.maxT does.
test_that("with ties each gene's numbers equal mt.maxT's", {
    labels <- rep(0:1, c(5, 4))
    X <- design(10, labels, seed = 9, digits = 1)
    X[7:8, ] <- X[c(3, 3), ]
    for (test in tests) for (side in sides) {
        info <- paste(test, side)
        theirs <- mtMaxT(X, labels, test = test, side = side, B = 0)
        expect_as_mt_maxt(maxT(X, labels, test = test, side = side, B = 0), theirs, side, info)
        if (test != "wilcoxon") next
        exact <- bonferroni(X, labels, test = test, side = side, pvalues = "exact")
        exact <- exact[match(theirs$index, exact$index), ]
        expect_equal(exact$rawp, theirs$rawp, tolerance = 1e-12, info = info)
        expect_equal(exact$adjp, pmin(1, nrow(X) * theirs$rawp), tolerance = 1e-12, info = info)
    }
})

# The paired t-test flips pairs: all 2^5 flips with B = 0, or with a B beyond their number.
pairLabels <- c(1, 0, 0, 1, 1, 0, 0, 1, 0, 1)

test_that("paired t: every flip once equals mt.maxT on every side, with ties and zero differences", {
    X <- pairedDesign(pairLabels, seed = 4)
    for (side in sides) for (B in c(0, 33)) {
        theirs <- mtMaxT(X, pairLabels, test = "pairt", side = side, B = B)
        ours <- maxT(X, pairLabels, test = "pairt", side = side, B = B, threads = 2)
        expect_as_mt_maxt(ours, theirs, side, paste("pairt", side, "B =", B))
    }
})

# mt.maxT has no number for a gene whose differences are all 0, and two-sided it adjusts the
# others as if the gene were not there.
test_that("paired t: a gene without differences has no statistic or p-value, as in mt.maxT", {
    X <- pairedDesign(pairLabels, seed = 4)
    X[8, pairLabels == 1] <- X[8, pairLabels == 0]
    theirs <- mtMaxT(X, pairLabels, test = "pairt", B = 0)
    ours <- maxT(X, pairLabels, test = "pairt", B = 0)
    expect_true(all(is.na(ours["g08", c("teststat", "rawp", "adjp")])))
    expect_as_mt_maxt(ours[ours$index != 8, ], theirs[theirs$index != 8, ], "abs", "pairt")
})

test_that("random permutations agree with mt.maxT on golub within 4 standard errors", {
    env <- new.env()
    utils::data("golub", package = "multtest", envir = env)
    B <- 10000
    theirs <- mtMaxT(env$golub, env$golub.cl, B = B)
    ours <- maxT(env$golub, env$golub.cl, B = B)
    ours <- ours[match(theirs$index, ours$index), ]
    # Welch's statistics of golub's 3051 genes differ from mt.maxT's by up to a few hundred ulps.
    expect_equal(ours$teststat, theirs$teststat, tolerance = 1e-12)
    for (column in c("rawp", "adjp")) {
        p <- (ours[[column]] + theirs[[column]]) / 2
        se <- sqrt(2 * p * (1 - p) / B)
        expect_true(all(abs(ours[[column]] - theirs[[column]]) <= 4 * se + 1 / B),
                    info = column)
    }
})

# mt.minP orders its rows by adjp, rawp and the statistic for the side, and genes tied in all
# three by index: equal genes (rows 3, 7 and 8; the paired design's 6 and 7) and rank sums of
# few arrays show that order. plower is not produced.
expect_as_mt_minp <- function(ours, theirs, info) {
    expect_identical(ours$index, as.integer(theirs$index), info = info)
    expect_identical(rownames(ours), rownames(theirs), info = info)
    expect_ulps(ours$teststat, theirs$teststat)
    expect_equal(ours$rawp, theirs$rawp, tolerance = 1e-12, info = info)
    expect_equal(ours$adjp, theirs$adjp, tolerance = 1e-12, info = info)
}

test_that("every split once: minP equals mt.minP row for row, for every test and side", {
    for (d in designs[1:2]) {
        X <- design(10, d$labels, seed = 9, digits = 1)
        X[7:8, ] <- X[c(3, 3), ]
        for (test in tests) for (side in sides) {
            info <- paste(d$name, test, side)
            theirs <- mtMinP(X, d$labels, test = test, side = side, B = 0)
            ours <- minP(X, d$labels, test = test, side = side, B = 0, threads = 2)
            expect_as_mt_minp(ours, theirs, info)
        }
    }
})

# Gene 8 has no differences, and comes last as in mt.minP; it has no numbers, where mt.minP
# gives it an adjp of 1.
test_that("paired minP over every flip once equals mt.minP on every side", {
    X <- pairedDesign(pairLabels, seed = 4)
    X[8, pairLabels == 1] <- X[8, pairLabels == 0]
    for (side in sides) {
        theirs <- mtMinP(X, pairLabels, test = "pairt", side = side, B = 0)
        ours <- minP(X, pairLabels, test = "pairt", side = side, B = 0, threads = 2)
        expect_identical(ours$index, as.integer(theirs$index))
        expect_true(all(is.na(ours["g08", c("teststat", "rawp", "adjp")])))
        expect_as_mt_minp(ours[-8, ], theirs[-8, ], paste("pairt", side))
    }
})
