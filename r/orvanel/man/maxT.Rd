\name{maxT}
\alias{maxT}
\alias{bonferroni}
\title{Westfall and Young maxT and Bonferroni adjusted p-values for two-group and paired
  expression data}
\description{
  For every gene (row of \code{X}) a two-sample statistic, its unadjusted p-value and the
  p-value adjusted for multiplicity: by the Westfall and Young step-down maxT procedure over
  permutation or bootstrap null samples (\code{maxT}), or by Bonferroni over exact or resampled
  p-values (\code{bonferroni}). The arguments and the columns \code{index}, \code{teststat},
  \code{rawp} and \code{adjp} are those of \code{multtest::mt.maxT}; the numbers are those of
  the Orvanel program for the same job, bit for bit, for any number of threads.
}
\usage{
maxT(X, classlabel, test = "t", side = "abs", B = 10000, power = 1,
     bootstrap = FALSE, crossValidation = 0, leftOut = 1, levels = 0.05,
     shares = 0.8, seeds = c(12L, 34L, 56L, 78L), threads = 0,
     progress = interactive())

bonferroni(X, classlabel, test = "t", side = "abs",
           pvalues = c("resampled", "exact"), B = 10000, power = 1,
           bootstrap = FALSE, crossValidation = 0, leftOut = 1, levels = 0.05,
           shares = 0.8, seeds = c(12L, 34L, 56L, 78L), threads = 0,
           progress = interactive())
}
\arguments{
  \item{X}{a numeric matrix or data frame, genes in rows and arrays in columns, on the log2
    scale, without missing or non-finite values.}
  \item{classlabel}{one label per column of \code{X}: 0 and 1, or a factor of two levels (the
    first level is class 0). For \code{test = "pairt"}, as in \code{mt.maxT}: columns
    \code{2i - 1} and \code{2i} of \code{X} are pair \code{i}, one labelled 0 and the other 1,
    in either order (\code{rep(0:1, n)} for n pairs side by side); any other labelling is
    refused. For \code{"f"} and \code{"kruskal"}, as in \code{mt.maxT}: the classes 0, 1,
    ..., k - 1, every one with a column (or a factor's levels, in order); class 0 is the
    engine's first group. For \code{"blockf"}, as in \code{mt.maxT}: the columns stand in
    blocks of k consecutive columns, one of every class 0 to k - 1 in each, in any order.}
  \item{test}{\code{"t"} (Welch's statistic, as in \code{mt.maxT}), \code{"t.equalvar"} (the
    pooled t), \code{"wilcoxon"} (the standardized rank sum of class 1, with mid-ranks for ties,
    as in \code{mt.maxT}), \code{"ks"} (Kolmogorov-Smirnov), \code{"cvm"} (Cramer-von Mises), \code{"lp"}
    (Lp test, with \code{power}), \code{"l2"}, \code{"ntest"} and \code{"ntest.normalized"}
    (N-tests with a Euclidean kernel), \code{"pairt"} (the paired t-test of the differences
    class 1 minus class 0, as in \code{mt.maxT}, whose null samples flip pairs),
    \code{"signedrank"} (the Wilcoxon signed-rank test of the same pairs), \code{"f"} (the
    one-way F, as in \code{mt.maxT}) and \code{"kruskal"} (the statistic of
    \code{kruskal.test}), whose null samples permute the columns across the classes, and
    \code{"blockf"} (the block F, as in \code{mt.maxT}), whose null samples permute the
    classes within each block. Tests the engine gains later go by its names.}
  \item{side}{as in \code{mt.maxT}: \code{"abs"}, two-sided; \code{"upper"}, rejecting for
    large values of the statistic (class 1 above class 0); \code{"lower"}, for small ones. The
    one-sided forms are for \code{"t"}, \code{"t.equalvar"}, \code{"wilcoxon"} and
    \code{"pairt"}; the other tests refuse them.}
  \item{B}{the number of permutations, the observed labelling counted among them as
    \code{mt.maxT} counts it: \code{B - 1} null samples are drawn and \code{rawp} is
    (count + 1) / B. \code{B = 0}, or a \code{B} beyond the number of splits of the arrays
    (for \code{"pairt"}, of the 2^n flips of n pairs, for \code{"f"} and \code{"kruskal"} of
    the n! / (n_1! ... n_k!) arrangements, for \code{"blockf"} of the (k!)^b exchanges within
    b blocks), uses every split once (complete
    enumeration; refused beyond 10^8 splits). The paired t-test takes no bootstrap samples and
    no cross-validation.}
  \item{power}{the power p of the Lp test, 1 to 61.}
  \item{bootstrap}{draw bootstrap null samples (with replacement) instead of permutations.}
  \item{pvalues}{\code{"resampled"}: unadjusted p-values from the null samples;
    \code{"exact"}: from the test's exact distribution (not for Welch's t and the N-tests;
    Student's tail, one or both, for the pooled and the paired t; for the Wilcoxon test the
    share of all splits of the arrays, ties as they stand, whose statistic reaches the
    observed one).}
  \item{crossValidation}{the number of cross-validation samples, 0 for none.}
  \item{leftOut}{arrays each cross-validation sample leaves out: one number for both groups,
    or \code{c(class 0, class 1)}.}
  \item{levels}{the FWER levels at which the cross-validation samples count rejections.}
  \item{shares}{per level, the share of cross-validation samples that must reject a gene (as a
    job file's \code{0.05/0.9}); one value stands for all levels.}
  \item{seeds}{four whole numbers seeding the random number generator, which starts afresh
    for each call; one number \code{s} stands for \code{c(s, 34, 56, 78)}, as a job file's
    \code{Seeds: s fresh} line.}
  \item{threads}{worker threads; 0 takes every processor the process may use. The numbers do
    not depend on it.}
  \item{progress}{show a text progress bar for calls that run longer than a second, or a
    function \code{(step, total)} called about every 100 ms instead. The call can be
    interrupted (Ctrl-C) at any time.}
}
\value{
  A data frame with a row per gene, ordered as \code{mt.maxT} orders them (by decreasing
  absolute statistic, or statistic for \code{side = "upper"}, or increasing statistic for
  \code{"lower"}; tied statistics in the engine's own order), row names those of \code{X}
  (or the gene numbers), and the columns
  \item{index}{the gene's row in \code{X}.}
  \item{teststat}{the statistic; for the t tests (the paired one too) class 1 minus class 0
    and for the Wilcoxon
    test the sign of class 1's rank sum less its mean, as in \code{mt.maxT}, for every side.}
  \item{rawp, adjp}{the unadjusted and the adjusted p-value (capped at 1).}
  \item{logFC}{mean log2 value of class 1 minus that of class 0.}
  \item{holm, BH, BY}{Holm, Benjamini-Hochberg and Benjamini-Yekutieli adjustments of
    \code{rawp}, as \code{p.adjust} gives them.}
  \item{count}{null samples whose statistic reaches the gene's (the step-down count for
    \code{maxT}); \code{NA} without null samples.}
  \item{rejects_<level>}{with cross-validation: the samples that rejected the gene at the
    level.}
  The attribute \code{"job"} holds the settings the run took. The engine's warnings (such as
  null samples too few for any rejection) are R warnings.
}
\seealso{\code{\link{minP}}, \code{\link{runJobs}}, \code{multtest::mt.maxT}}
\examples{
set.seed(1)
X <- matrix(rnorm(200 * 8), 200, 8)
cl <- rep(0:1, each = 4)
X[1:5, cl == 1] <- X[1:5, cl == 1] + 3
head(maxT(X, cl, B = 0, threads = 1))
head(bonferroni(X, cl, test = "ks", pvalues = "exact", threads = 1))
head(maxT(X, cl, test = "wilcoxon", side = "upper", B = 0, threads = 1))
# Four pairs, each pair's class 0 array beside its class 1 array: all 16 flips.
head(maxT(X, rep(0:1, 4), test = "pairt", side = "upper", B = 0, threads = 1))
# Four classes of two, and four treatments in two blocks of four columns.
head(maxT(X, rep(0:3, 2), test = "f", B = 0, threads = 1))
head(maxT(X, c(0, 1, 2, 3, 3, 2, 1, 0), test = "blockf", B = 0, threads = 1))
}
