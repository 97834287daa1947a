\name{runJobs}
\alias{runJobs}
\title{Run an Orvanel job file}
\description{
  Runs every job of a job file as the Orvanel program does, in the current folder, writing
  the same files, and returns the results of each job that ran.
}
\usage{
runJobs(file, threads = 0, progress = interactive())
}
\arguments{
  \item{file}{the job file, with or without its \code{.txt}.}
  \item{threads}{worker threads; 0 takes every processor the process may use.}
  \item{progress}{as for \code{\link{maxT}}.}
}
\value{
  A list with a data frame per job that ran (a failed job is in the run log only), rows in
  the report's order, with the columns of the results table: \code{rank}, \code{index},
  \code{gene}, \code{meanA}, \code{meanB} (with more than two groups a column of the results
  table's name, \code{mean_<group>}, for each group after the second), \code{log2FoldChange},
  \code{statistic},
  \code{signedStatistic} (first group minus second), \code{rawP}, \code{adjP}, \code{holm},
  \code{bh}, \code{by}, \code{count} and, with cross-validation, \code{rejects_<level>}; the
  attribute \code{"job"} holds the job's settings and file names.
}
\seealso{\code{\link{maxT}}}
