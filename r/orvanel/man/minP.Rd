\name{minP}
\alias{minP}
\title{Westfall and Young step-down minP adjusted p-values for two-group and paired expression
  data}
\description{
  For every gene (row of \code{X}) a two-sample statistic, its unadjusted p-value and the
  p-value adjusted by the step-down minP procedure of Westfall and Young, over permutation,
  pair-flip or bootstrap null samples. The arguments and the columns \code{index},
  \code{teststat}, \code{rawp} and \code{adjp} are those of \code{multtest::mt.minP}; the
  numbers are those of the Orvanel program for the same job (\code{Multiple testing procedure:
  minP}), bit for bit, for any number of threads.
}
\usage{
minP(X, classlabel, test = "t", side = "abs", B = 10000, power = 1,
     bootstrap = FALSE, crossValidation = 0, leftOut = 1, levels = 0.05,
     shares = 0.8, seeds = c(12L, 34L, 56L, 78L), threads = 0,
     progress = interactive())
}
\arguments{
  \item{X, classlabel, test, side, B, power, bootstrap, crossValidation, leftOut, levels,
    shares, seeds, threads, progress}{as for \code{\link{maxT}}. \code{B = 0}, or a \code{B}
    beyond the number of splits (for \code{"pairt"}, flips), takes every one once, as in
    \code{mt.minP}.}
}
\details{
  Each gene's unadjusted p-value is the share of the null samples whose statistic reaches the
  observed one (the observed labelling among them unless every split is taken once). Under each
  null sample every gene's statistic gets a p-value of its own, the share of the gene's null
  statistics that reach it. A gene's adjusted p-value is the share of null samples in which the
  smallest of these p-values, over the gene and the genes after it in the order of the
  unadjusted p-values, is at most the gene's unadjusted p-value, made monotone down that order.
  The unadjusted p-values always come from the null samples, so there is no \code{pvalues}
  choice as in \code{\link{bonferroni}}. With \code{B = 0} every \code{rawp} and \code{adjp}
  equals \code{mt.minP(X, classlabel, test, side, B = 0)}'s for \code{"t"},
  \code{"t.equalvar"}, \code{"wilcoxon"} and \code{"pairt"}, on every side.
}
\value{
  A data frame with a row per gene, ordered as \code{mt.minP} orders them: by \code{adjp},
  then \code{rawp}, then decreasing absolute statistic (statistic for \code{side = "upper"},
  increasing statistic for \code{"lower"}), then \code{index}; genes without a statistic come
  last. Row names are those of \code{X} (or the gene numbers), and the columns are those of
  \code{\link{maxT}}:
  \item{index, teststat, rawp, adjp}{as in \code{mt.minP}. A gene without a statistic (a
    paired gene without differences) has \code{NA} in all three, where \code{mt.minP} gives
    it an \code{adjp} of 1.}
  \item{logFC, holm, BH, BY, rejects_<level>}{as for \code{\link{maxT}}.}
  \item{count}{the null samples, the observed labelling not among them, in which the smallest
    p-value over the gene and the genes after it reaches the gene's \code{rawp}.}
  \code{mt.minP}'s column \code{plower} is not produced. The attribute \code{"job"} holds the
  settings the run took; the engine's warnings are R warnings.
}
\seealso{\code{\link{maxT}}, \code{\link{runJobs}}, \code{multtest::mt.minP}}
\examples{
set.seed(1)
X <- matrix(rnorm(200 * 12), 200, 12)
cl <- rep(0:1, each = 6)
X[1:5, cl == 1] <- X[1:5, cl == 1] + 3
head(minP(X, cl, B = 0, threads = 1))  # every one of the 924 splits
head(minP(X, cl, test = "wilcoxon", side = "upper", B = 500, seeds = 1, threads = 1))
}
