# Prints the case table of MinPProcTest.cpp: multtest's mt.minP with complete enumeration (B = 0)
# on small designs with ties, for the pooled t ("t.equalvar"), Welch ("t") and Wilcoxon tests and
# the paired t ("pairt"), on each side. Group A is multtest's class 1. The rows of a data set are
# its genes, group A's arrays first; a paired design pairs the i-th arrays of the two groups.
# Run: Rscript tests/mtest/make_minp_cases.R
suppressPackageStartupMessages(library(multtest))

sets <- list(
  list(name = "4+4", nA = 4, X = rbind(
    c(1.2, 0.3, 2.2, 1.9, 2.0, 0.4, 1.7, 1.0),
    c(1.2, 0.3, 2.2, 1.9, 2.0, 0.4, 1.7, 1.0),   # a copy of the gene above
    c(0, 0, 0, 0, 1.1, 0.6, 1.3, 0.2),           # one group constant
    c(1, 2, 1, 2, 1, 2, 1, 3),                   # few distinct values
    c(3.1, 2.9, 3.4, 3.0, 1.9, 2.4, 2.4, 2.1),
    c(0.5, -0.2, 0.1, 0.9, 0.3, 1.4, 1.2, 0.8),
    c(0.6, -0.1, 0.2, 1.0, 0.4, 1.5, 1.3, 0.9))), # the gene above shifted: the same statistics
  list(name = "5+3", nA = 5, X = rbind(
    c(2.1, 2.5, 1.8, 2.2, 2.9, 1.1, 1.4, 0.9),
    c(1, 1, 2, 2, 3, 1, 2, 3),
    c(0.2, 0.8, 0.5, 0.1, 0.4, 0.9, 1.2, 0.7),
    c(4.0, 4.4, 3.9, 4.8, 4.1, 4.2, 3.6, 4.5),
    c(1.5, 1.5, 1.5, 1.5, 1.6, 1.5, 1.5, 1.5))))
paired <- list(name = "4 pairs", nA = 4, X = rbind(
  c(1.2, 2.3, 1.9, 2.8, 2.1, 2.2, 3.0, 3.9),
  c(0.3, 1.1, 0.7, 0.2, 0.9, 1.4, 0.5, 1.0),
  c(1.0, 2.0, 3.0, 4.0, 2.0, 3.0, 2.0, 2.0),   # differences -1, -1, 1, 2: ties under flips
  c(0.1, 0.4, 0.2, 0.3, 0.8, 0.9, 0.7, 1.6),
  c(3.3, 2.9, 3.8, 3.1, 3.0, 3.6, 3.4, 2.7)))

numbers <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
row <- function(set, kind, test, side, r) {
  o <- order(r$index)
  cat(sprintf("    {\"%s\", %s, ESide::%s, {%s}, {%s}},\n", set, kind,
              c(abs = "TwoSided", upper = "Upper", lower = "Lower")[[side]],
              numbers(r$rawp[o]), numbers(r$adjp[o])))
}
minP <- function(X, cl, test, side)
  { invisible(capture.output(r <- mt.minP(X, cl, test = test, side = side, B = 0))); r }

kinds <- c(t.equalvar = "Kind::Pooled", t = "Kind::Welch", wilcoxon = "Kind::Wilcoxon")
for (s in sets) {
  cl <- c(rep(1, s$nA), rep(0, ncol(s$X) - s$nA))
  for (test in names(kinds)) for (side in c("abs", "upper", "lower"))
    row(s$name, kinds[[test]], test, side, minP(s$X, cl, test, side))
}
# multtest's pairs are neighbouring columns, labelled 0 and 1 within each.
n <- paired$nA
X <- paired$X[, as.vector(rbind(1:n, n + 1:n))]
for (side in c("abs", "upper", "lower"))
  row(paired$name, "Kind::Paired", "pairt", side, minP(X, rep(c(1, 0), n), "pairt", side))
