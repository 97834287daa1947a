# Small designs shared by the tests: random normal values with a few shifted genes.
shiftedData <- function(genes, arrays0, arrays1, seed, digits = NULL) {
    set.seed(seed)
    X <- matrix(rnorm(genes * (arrays0 + arrays1)), genes)
    cl <- sample(rep(0:1, c(arrays0, arrays1)))
    X[1:3, cl == 1] <- X[1:3, cl == 1] + 2
    if (!is.null(digits)) X <- round(X, digits)
    rownames(X) <- sprintf("g%03d", seq_len(genes))
    list(X = X, cl = cl)
}

# mt.maxT without its permutation counter on the console.
quietMaxT <- function(...) {
    invisible(utils::capture.output(result <- multtest::mt.maxT(...)))
    result
}
