\name{orvanel-package}
\alias{orvanel-package}
\alias{orvanel}
\docType{package}
\title{Exact, reproducible maxT and Bonferroni multiple testing}
\description{
  The Orvanel C++ engine from R: \code{\link{maxT}} and \code{\link{bonferroni}} test every
  gene of a two-group expression matrix in memory, \code{\link{runJobs}} runs a job file.
}
