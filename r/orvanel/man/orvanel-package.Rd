\name{orvanel-package}
\alias{orvanel-package}
\alias{orvanel}
\docType{package}
\title{Exact, reproducible maxT, minP and Bonferroni multiple testing}
\description{
  The Orvanel C++ engine from R: \code{\link{maxT}}, \code{\link{minP}} and
  \code{\link{bonferroni}} test every gene of a two-group expression matrix in memory,
  \code{\link{runJobs}} runs a job file.
}
