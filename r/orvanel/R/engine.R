# The request to the engine built from R's arguments, and the engine's columns turned into
# data.frames: the one path that maxT, bonferroni and runJobs share.

# Runs an engine call, turning its errors into errors of the user's call.
.engine <- function(expr, call) {
    tryCatch(expr, error = function(e) stop(simpleError(conditionMessage(e), call)))
}

# A txtProgressBar opened on the engine's first report, which comes once a run has taken a
# second, so that short calls show nothing.
.progressBar <- function() {
    bar <- NULL
    list(update = function(step, total) {
             if (is.null(bar)) bar <<- utils::txtProgressBar(max = 1, style = 3)
             utils::setTxtProgressBar(bar, if (total > 0) step / total else 0)
         },
         close = function() if (!is.null(bar)) close(bar))
}

# Runs run(update), update feeding a progress bar when progress is TRUE and NULL otherwise.
.withProgress <- function(progress, call, run) {
    if (!.checkFlag(progress, "progress", call)) return(run(NULL))
    bar <- .progressBar()
    on.exit(bar$close())
    run(bar$update)
}

.checkFlag <- function(value, name, call) {
    if (!is.logical(value) || length(value) != 1L || is.na(value))
        stop(simpleError(sprintf("'%s' must be TRUE or FALSE", name), call))
    value
}

.checkCount <- function(value, name, call, length = 1L) {
    if (!is.numeric(value) || !(length(value) %in% length) || anyNA(value) ||
        any(value < 0) || any(value != round(value)) || any(value > .Machine$integer.max))
        stop(simpleError(sprintf("'%s' must be %s", name,
                                 if (identical(length, 1L)) "a whole number >= 0"
                                 else "whole numbers >= 0"), call))
    as.integer(value)
}

# A single seed s stands for the four seeds s, s + 1, s + 2, s + 3.
.seeds <- function(seeds, call) {
    if (!is.numeric(seeds) || !(length(seeds) %in% c(1L, 4L)) || anyNA(seeds) ||
        any(seeds != round(seeds)) || any(abs(seeds) > .Machine$integer.max - 3))
        stop(simpleError("'seeds' must be one whole number or four", call))
    as.integer(if (length(seeds) == 1L) seeds + 0:3 else seeds)
}

# X as a numeric matrix with genes in rows, refusing what mt.maxT would quietly recode.
.matrixOf <- function(X, call) {
    if (is.data.frame(X)) {
        if (!all(vapply(X, is.numeric, logical(1))))
            stop(simpleError("X must be numeric: a data.frame of numeric columns", call))
        X <- as.matrix(X)
    }
    if (!is.matrix(X) || !is.numeric(X))
        stop(simpleError("X must be a numeric matrix or data.frame with genes in rows", call))
    bad <- which(!is.finite(X), arr.ind = TRUE)
    if (nrow(bad) > 0L)
        stop(simpleError(sprintf(
            "X holds %d missing or non-finite values (the first at gene %d, array %d)",
            nrow(bad), bad[1L, 1L], bad[1L, 2L]), call))
    storage.mode(X) <- "double"
    X
}

# classlabel as mt.maxT takes it, 0/1 or a factor of two levels (the first one as 0), checked
# against X's arrays.
.groupsOf <- function(classlabel, arrays, call) {
    if (length(classlabel) != arrays)
        stop(simpleError(sprintf("classlabel has %d labels for the %d arrays (columns) of X",
                                 length(classlabel), arrays), call))
    if (is.factor(classlabel)) {
        if (nlevels(classlabel) != 2L || anyNA(classlabel))
            stop(simpleError(sprintf("classlabel must be a factor of two levels, not %d",
                                     nlevels(classlabel)), call))
        classlabel <- as.integer(classlabel) - 1L
    }
    if (!is.numeric(classlabel) || anyNA(classlabel) || !all(classlabel %in% c(0, 1)) ||
        length(unique(classlabel)) != 2L)
        stop(simpleError("classlabel must label the arrays 0 or 1, with both groups present",
                         call))
    classlabel == 1
}

# The analysis of the arguments of maxT and bonferroni. Group A is class 1 and group B class 0,
# so that the engine's A-minus-B sign is mt.maxT's.
.analyse <- function(X, classlabel, test, side, B, procedure, exact, power, bootstrap, cv,
                     cv.leftout, levels, cv.share, seeds, threads, progress, call) {
    X <- .matrixOf(X, call)
    inA <- .groupsOf(classlabel, ncol(X), call)
    engineTest <- .engineTest(test, call)
    if (!identical(side, "abs"))
        stop(simpleError(sprintf(
            "side = \"%s\" is not available yet: the engine tests two-sided only (side = \"abs\")",
            paste(side, collapse = " ")), call))
    B <- .checkCount(B, "B", call)
    bootstrap <- .checkFlag(bootstrap, "bootstrap", call)
    # As in mt.maxT, more permutations than there are splits of the arrays means every split once.
    if (!bootstrap && B >= choose(ncol(X), sum(inA))) B <- 0L
    cv <- .checkCount(cv, "cv", call)
    leftOut <- rep_len(.checkCount(cv.leftout, "cv.leftout", call, 1:2), 2L)
    options <- list(
        test = engineTest, power = .checkCount(power, "power", call),
        procedure = procedure, exact = exact, nullSamples = B, bootstrap = bootstrap,
        crossValidations = cv,
        leftOutA = leftOut[2L], leftOutB = leftOut[1L],
        levels = as.character(levels),
        proportions = if (cv > 0L)
                          rep_len(as.character(cv.share), length(levels)) else character(),
        seeds = .seeds(seeds, call), threads = .checkCount(threads, "threads", call))
    columns <- .withProgress(progress, call, function(update) .engine(
        .analysis(X[, c(which(inA), which(!inA)), drop = FALSE], sum(inA), rownames(X),
                  options, update), call))
    for (w in columns$warnings) warning(simpleWarning(w, call))
    frame <- .frame(columns)
    .multtestFrame(frame, rownames(X, do.NULL = FALSE, prefix = ""))
}

# The engine's columns of one job as a data.frame, its settings in the attribute "job".
.frame <- function(columns) {
    frame <- as.data.frame(columns$rows, stringsAsFactors = FALSE)
    if (length(columns$rejects) > 0L)
        frame[paste0("rejects.", columns$levels)] <- columns$rejects
    attr(frame, "job") <- columns$job
    frame
}

# mt.maxT's columns, order and row names, then the engine's further columns.
.multtestFrame <- function(frame, genes) {
    ours <- setdiff(names(frame), c("rank", "index", "gene", "meanA", "meanB", "statistic",
                                    "signedStatistic", "rawP", "adjP"))
    result <- data.frame(index = frame$index, teststat = frame$signedStatistic,
                         rawp = frame$rawP, adjp = frame$adjP, frame[ours],
                         row.names = genes[frame$index], check.names = FALSE)
    names(result)[match(c("log2FoldChange", "holm", "bh", "by"), names(result))] <-
        c("log2FC", "Holm", "BH", "BY")
    attr(result, "job") <- attr(frame, "job")
    result
}
