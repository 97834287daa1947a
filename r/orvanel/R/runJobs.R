#' Run a job file as the command-line program does
#'
#' Runs every job of the job file in the current folder, writing the files the program writes,
#' and returns the results of the jobs that ran; a failed job is told in the run log.
#'
#' @param file The job file, with or without its ".txt".
#' @param threads Worker threads; 0 for every processor the process may use.
#' @param progress Show a text progress bar for a run that takes more than a second.
#' @return A list of data.frames, one per job that ran, named by the job's table file: the
#'   columns of the program's results table (\code{rank}, \code{index}, \code{gene},
#'   \code{meanA}, \code{meanB}, \code{log2FoldChange}, \code{statistic},
#'   \code{signedStatistic}, \code{rawP}, \code{adjP}, \code{holm}, \code{bh}, \code{by},
#'   \code{count}, and \code{rejects.<level>} with cross-validation), the job's settings in
#'   the attribute "job".
#' @export
runJobs <- function(file, threads = 0, progress = interactive()) {
    call <- sys.call()
    if (!is.character(file) || length(file) != 1L || is.na(file))
        stop(simpleError("'file' must be the name of one job file", call))
    threads <- .checkCount(threads, "threads", call)
    jobs <- .withProgress(progress, call,
                          function(update) .engine(.runJobFile(file, threads, update), call))
    frames <- lapply(jobs, .frame)
    names(frames) <- vapply(frames, function(f) attr(f, "job")$table, character(1))
    frames
}
