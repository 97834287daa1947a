#' Westfall and Young's maxT step-down adjustment of two-sample tests
#'
#' The call and the result of multtest's \code{mt.maxT}, computed by the Orvanel engine:
#' exact and reproducible, so that the same arguments give the same numbers bit for bit for
#' any thread count, and the numbers of the command-line program's table for the same job.
#'
#' Group A of the engine is class 1 and group B class 0, so that \code{teststat} has
#' mt.maxT's sign (class 1 minus class 0) and \code{log2FC} is the mean of class 1 minus the
#' mean of class 0. With random null samples a p-value is (count + 1) / (B + 1), the observed
#' labelling counting as one of the null samples as in mt.maxT.
#'
#' @param X A numeric matrix or data.frame, genes in rows and arrays in columns, on the log2
#'   scale; missing values are refused.
#' @param classlabel The class of each array (column): 0 or 1, or a factor of two levels whose
#'   first level is class 0.
#' @param test A test of \code{orvanelTests()}: "t" is Welch's statistic and "t.equalvar" the
#'   pooled one, as in mt.maxT; "ks", "cvm", "lp" (with \code{power}), "l2", "ntest" and
#'   "ntest.normalized" are the engine's.
#' @param side "abs", the two-sided test; "upper" and "lower" are not available yet.
#' @param B The number of null samples; 0, or more than there are splits of the arrays, for
#'   the complete enumeration of every split once.
#' @param power The power of the "lp" test, from 1 to 61.
#' @param bootstrap Draw the null samples as bootstrap samples instead of permutations.
#' @param cv The number of cross-validation samples for the stability of the rejections; 0 for
#'   none.
#' @param cv.leftout Arrays left out of class 0 and of class 1 in each cross-validation sample
#'   (one number for both).
#' @param levels FWER levels at which the cross-validation counts the rejections.
#' @param cv.share For each level, the share of cross-validation samples that must reject a
#'   gene for it to count as stable.
#' @param seeds Four integers seeding the engine's generator, or one integer s standing for
#'   s, s + 1, s + 2, s + 3. A call always starts from a fresh generator.
#' @param threads Worker threads; 0 for every processor the process may use. The numbers do
#'   not depend on it.
#' @param progress Show a text progress bar for a call that takes more than a second.
#' @return A data.frame with mt.maxT's columns \code{index}, \code{teststat}, \code{rawp} and
#'   \code{adjp}, rows in mt.maxT's order (most significant first) and row names, then
#'   \code{log2FC}, the \code{Holm}, \code{BH} and \code{BY} adjustments of the raw p-values,
#'   \code{count} (the null samples reaching the gene's statistic in the step-down), and with
#'   cross-validation one \code{rejects.<level>} column per level. The attribute "job" holds
#'   the settings the engine ran with. A long call stops at Ctrl-C.
#' @seealso \code{\link{bonferroni}}, \code{\link{runJobs}}, \code{multtest::mt.maxT}
#' @examples
#' set.seed(1)
#' X <- matrix(rnorm(200 * 12), 200)
#' X[1:5, 7:12] <- X[1:5, 7:12] + 2
#' cl <- rep(0:1, each = 6)
#' head(maxT(X, cl, B = 0))
#' head(maxT(X, cl, test = "ks", B = 2000, seeds = 7))
#' @export
maxT <- function(X, classlabel, test = "t", side = "abs", B = 10000, power = 1,
                 bootstrap = FALSE, cv = 0, cv.leftout = 1, levels = 0.05, cv.share = 0.8,
                 seeds = c(12, 34, 56, 78), threads = 0, progress = interactive()) {
    .analyse(X, classlabel, test, side, B, "westfall-young", FALSE, power, bootstrap, cv,
             cv.leftout, levels, cv.share, seeds, threads, progress, sys.call())
}

#' Bonferroni adjustment of two-sample tests, with exact or resampled p-values
#'
#' The same call and result as \code{\link{maxT}}, the adjusted p-values being the raw ones
#' times the number of genes, capped at 1.
#'
#' @inheritParams maxT
#' @param pvalues "exact" for the raw p-values from the test's exact distribution (for the
#'   tests that have one: "t.equalvar", "ks", "cvm", "lp", "l2"), "resampled" for them from
#'   \code{B} null samples.
#' @return As for \code{\link{maxT}}; \code{count} is NA with exact p-values.
#' @examples
#' set.seed(1)
#' X <- matrix(rnorm(200 * 12), 200)
#' X[1:5, 7:12] <- X[1:5, 7:12] + 2
#' head(bonferroni(X, rep(0:1, each = 6), test = "ks"))
#' @export
bonferroni <- function(X, classlabel, test = "t.equalvar", side = "abs",
                       pvalues = c("exact", "resampled"), B = 10000, power = 1,
                       bootstrap = FALSE, cv = 0, cv.leftout = 1, levels = 0.05,
                       cv.share = 0.8, seeds = c(12, 34, 56, 78), threads = 0,
                       progress = interactive()) {
    pvalues <- match.arg(pvalues)
    .analyse(X, classlabel, test, side, B, "bonferroni", pvalues == "exact", power, bootstrap,
             cv, cv.leftout, levels, cv.share, seeds, threads, progress, sys.call())
}
