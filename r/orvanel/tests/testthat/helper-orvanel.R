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

# mt.maxT prints a line per 10 permutations; the tests want its numbers only.
mtMaxT <- function(...) {
    utils::capture.output(res <- multtest::mt.maxT(...))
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
