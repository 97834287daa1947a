# Fixtures and oracles shared by the tests.

# Normal values rounded to `digits` (few digits give ties), the first `shifted` genes raised in
# class 1.
design <- function(genes, labels, seed, digits = 12, shifted = 2) {
    set.seed(seed)
    X <- matrix(round(rnorm(genes * length(labels)), digits), genes, length(labels))
    X[seq_len(shifted), labels == 1] <- X[seq_len(shifted), labels == 1] + 2
    rownames(X) <- sprintf("g%02d", seq_len(genes))
    X
}

# Pairs as mt.maxT takes them, columns 2i - 1 and 2i, one of each class in either order; values
# of one decimal tie within and across genes. Gene 3 has a pair without a difference, gene 4
# the same differences as gene 5 flipped in sign, and gene 6 is gene 7.
pairedDesign <- function(labels, seed) {
    X <- design(8, labels, seed = seed, digits = 1)
    X[3, 1:2] <- X[3, 1]
    X[4, ] <- X[5, ] # with the classes' columns exchanged below
    X[4, labels == 1] <- X[5, labels == 0]
    X[4, labels == 0] <- X[5, labels == 1]
    X[6, ] <- X[7, ]
    X
}

# mt.maxT and mt.minP print a line per 10 permutations; the tests want their numbers only.
mtMaxT <- function(...) {
    utils::capture.output(res <- multtest::mt.maxT(...))
    res
}

mtMinP <- function(...) {
    utils::capture.output(res <- multtest::mt.minP(...))
    res
}

# Within n units in the last place of the larger of the two values, or of 1 below it: a
# statistic near 0 is a difference of means of order 1, which carries their rounding.
expect_ulps <- function(actual, expected, n = 16) {
    ulp <- .Machine$double.eps * 2^floor(log2(pmax(abs(actual), abs(expected), 1)))
    expect_true(all(abs(actual - expected) <= n * ulp),
                info = paste("largest difference in ulps:", max(abs(actual - expected) / ulp)))
}

# A result's numbers without the run's wall time, which differs from run to run.
numbers <- function(result) {
    attr(result, "job")$wallSeconds <- NULL
    result
}
