# maxT against multtest's mt.maxT: the same numbers by complete enumeration, and within Monte
# Carlo error over random permutations of the golub data.

designs <- list(
    "4 + 5 arrays" = shiftedData(25, 4, 5, seed = 1),
    "3 + 3 arrays" = shiftedData(15, 3, 3, seed = 2),
    "6 + 5 arrays, 2 digits (tied values)" = shiftedData(30, 6, 5, seed = 3, digits = 2)
)

for (design in names(designs)) for (test in c("t", "t.equalvar")) {
    test_that(sprintf("complete enumeration gives mt.maxT's numbers: %s, %s", design, test), {
        skip_if_not_installed("multtest")
        d <- designs[[design]]
        theirs <- quietMaxT(d$X, d$cl, test = test, B = 0)
        ours <- maxT(d$X, d$cl, test = test, B = 0)
        expect_identical(ours$index, as.integer(theirs$index))
        expect_identical(rownames(ours), rownames(theirs))
        # The statistics come from different formulas: a few ulps apart, more only where the
        # difference of the means cancels to near 0.
        expect_lte(max(abs(ours$teststat - theirs$teststat) /
                       pmax(abs(theirs$teststat), 1)), 16 * .Machine$double.eps)
        expect_lte(max(abs(ours$rawp - theirs$rawp)), 1e-12)
        expect_lte(max(abs(ours$adjp - theirs$adjp)), 1e-12)
    })
}

test_that("genes of equal statistics get mt.maxT's p-values, in an order of their own", {
    skip_if_not_installed("multtest")
    # Genes 1 and 2 repeat each other and genes 3 and 5 mirror them: mt.maxT's statistics are
    # equal in size, ours differ in the last bits, which orders the tied genes differently.
    Y <- rbind(1:7, 1:7, 7:1, c(1, 1, 2, 2, 3, 3, 4), 7:1)
    cl <- c(0, 0, 0, 0, 1, 1, 1)
    theirs <- quietMaxT(Y, cl, B = 0)
    ours <- maxT(Y, cl, B = 0)
    theirs <- theirs[order(theirs$index), ]
    ours <- ours[order(ours$index), ]
    expect_equal(ours$teststat, theirs$teststat, tolerance = 1e-14)
    expect_identical(ours$rawp, theirs$rawp)
    expect_identical(ours$adjp, theirs$adjp)
})

test_that("random permutations agree with mt.maxT on golub within Monte Carlo error", {
    skip_if_not_installed("multtest")
    data("golub", package = "multtest", envir = environment())
    B <- 2000
    set.seed(11)
    theirs <- quietMaxT(golub, golub.cl, B = B)
    ours <- maxT(golub, golub.cl, B = B, seeds = 11)
    theirs <- theirs[order(theirs$index), ]
    ours <- ours[order(ours$index), ]
    expect_equal(ours$teststat, theirs$teststat, tolerance = 1e-12)
    # Two independent estimates of p differ by at most 4 standard errors of their difference;
    # ours counts the observed labelling as one more null sample, mt.maxT among its B.
    within <- function(p, q) {
        se <- sqrt(2 * pmax(p, 1 / B) * (1 - pmin(p, 1 - 1 / B)) / B)
        abs(p - q) <= 4 * se + 2 / B
    }
    expect_true(all(within(ours$rawp, theirs$rawp)))
    expect_true(all(within(ours$adjp, theirs$adjp)))
})
