# The one table of the package's test names: each name's test in the engine, and whether
# multtest's mt.maxT has the same test under the same name.
.testTable <- data.frame(
    name = c("t", "t.equalvar", "ks", "cvm", "lp", "l2", "ntest", "ntest.normalized"),
    engine = c("welch", "t", "ks", "cvm", "lp", "l2", "ntest", "ntest_normalized"),
    multtest = c(TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE),
    description = c(
        "Welch's t statistic (unequal variances), as multtest's \"t\"",
        "t statistic with pooled variance, as multtest's \"t.equalvar\"",
        "Kolmogorov-Smirnov test",
        "Cramer-von Mises test",
        "Lp test, with the power given by 'power'",
        "L2 test",
        "N-test with Euclidean kernel",
        "normalized N-test with Euclidean kernel"),
    stringsAsFactors = FALSE)

#' The tests that maxT and bonferroni take
#'
#' @return A data.frame with the test names, the engine's names for them, whether multtest's
#'   mt.maxT has the same test, and a description.
#' @export
orvanelTests <- function() .testTable

.engineTest <- function(test, call) {
    if (!is.character(test) || length(test) != 1L || is.na(test))
        stop(simpleError("'test' must be one test name", call))
    row <- match(test, .testTable$name)
    if (is.na(row))
        stop(simpleError(sprintf("unknown test \"%s\"; the tests are %s", test,
                                 paste(.testTable$name, collapse = ", ")), call))
    .testTable$engine[row]
}
