# The R face of the Orvanel engine: the caller's matrix and labels become one analysis request
# to the C++ entry, and the engine's record becomes a data frame in mt.maxT's form.

# The names R gives the engine's tests where they differ from the engine's own: mt.maxT's "t" is
# Welch's statistic and "t.equalvar" the pooled one, and R writes names with a dot. Every other
# test, those to come included, goes by the engine's name.
.tests <- data.frame(
    name = c("t", "t.equalvar", "ntest.normalized"),
    engine = c("welch", "t", "ntest_normalized"),
    stringsAsFactors = FALSE
)

# mt.maxT's sides and the engine's words for them. Its "upper" rejects for large class 1 minus
# class 0, and class 1 is the engine's group A, whose upper side is large A minus B.
.sides <- c(abs = "", upper = "upper", lower = "lower")

# One seed s stands for these four with s in front, as a job file's Seeds line with one number.
.defaultSeeds <- c(12L, 34L, 56L, 78L)

.fail <- function(...) stop(..., call. = FALSE)

.isWhole <- function(x, n = 1) {
    is.numeric(x) && length(x) %in% n && !anyNA(x) && all(x == round(x)) &&
        all(abs(x) <= .Machine$integer.max)
}

.values <- function(X) {
    if (is.data.frame(X)) {
        if (!all(vapply(X, is.numeric, NA)))
            .fail("X must be numeric: a matrix or data frame of numbers, genes in rows")
        X <- as.matrix(X)
    }
    if (!is.matrix(X) || !is.numeric(X))
        .fail("X must be a numeric matrix or data frame, genes in rows and arrays in columns")
    if (!all(is.finite(X))) {
        bad <- which(!is.finite(X), arr.ind = TRUE)
        .fail(sprintf("X holds %d missing or non-finite values (NA, NaN, Inf); the first is in row %d, column %d",
                      nrow(bad), bad[1, 1], bad[1, 2]))
    }
    storage.mode(X) <- "double"
    X
}

.oneLabelPerColumn <- function(classlabel, arrays) {
    if (length(classlabel) != arrays)
        .fail(sprintf("classlabel has %d labels for the %d columns of X", length(classlabel), arrays))
}

# Class 1 becomes the engine's first group: mt.maxT's statistic is class 1 minus class 0.
.classOne <- function(classlabel, arrays) {
    .oneLabelPerColumn(classlabel, arrays)
    if (is.factor(classlabel)) {
        classlabel <- droplevels(classlabel)
        if (anyNA(classlabel) || nlevels(classlabel) != 2)
            .fail("classlabel must hold exactly two groups: this factor has ",
                  nlevels(classlabel), " levels in use", if (anyNA(classlabel)) " and NA labels")
        return(list(one = classlabel == levels(classlabel)[2], names = rev(levels(classlabel))))
    }
    if (!is.numeric(classlabel) || anyNA(classlabel) || !all(classlabel %in% c(0, 1)) ||
        length(unique(classlabel)) != 2)
        .fail("classlabel must hold exactly two groups, labelled 0 and 1 (or a factor of two levels)")
    list(one = classlabel == 1, names = c("1", "0"))
}

# The columns of X in the engine's order, group A (class 1) first, the arrays and names of the
# groups and how many null assignments a complete enumeration runs through.
.split <- function(classes, assignments) {
    one <- classes$one
    list(order = c(which(one), which(!one)), sizes = c(sum(one), sum(!one)),
         names = classes$names, assignments = assignments)
}

.twoGroups <- function(classlabel, arrays, test) {
    classes <- .classOne(classlabel, arrays)
    .split(classes, choose(arrays, sum(classes$one)))
}

# mt.maxT's pairs: columns 2i - 1 and 2i of X are pair i, one array of each class. Class 1's
# arrays, then class 0's, each in pair order, put pair i at position i of both groups, as the
# engine pairs them; the null samples flip pairs, 2^pairs ways.
.pairs <- function(classlabel, arrays, test) {
    classes <- .classOne(classlabel, arrays)
    if (arrays %% 2 != 0)
        .fail(sprintf(paste('test = "%s" pairs columns 2i - 1 and 2i of X, as mt.maxT does; X has',
                            '%d columns'), test, arrays))
    pairs <- matrix(classes$one, nrow = 2)
    same <- which(pairs[1, ] == pairs[2, ])
    if (length(same) > 0)
        .fail(sprintf(paste('test = "%s" pairs columns 2i - 1 and 2i of X, one of class 1 and one',
                            'of class 0, as mt.maxT does; columns %d and %d are both of class %s'),
                      test, 2 * same[1] - 1, 2 * same[1], classes$names[2 - pairs[1, same[1]]]))
    .split(classes, 2^(arrays / 2))
}

# mt.maxT's classes of several groups: 0, 1, ..., k - 1, every one with a column (or the levels
# of a factor), each class number from 0 on as an index `labels`.
.classes <- function(classlabel, arrays, test) {
    .oneLabelPerColumn(classlabel, arrays)
    if (is.factor(classlabel)) {
        classlabel <- droplevels(classlabel)
        if (anyNA(classlabel)) .fail("classlabel holds NA labels")
        classes <- list(labels = as.integer(classlabel) - 1L, names = levels(classlabel))
    } else {
        if (!.isWhole(classlabel, arrays) || any(classlabel < 0))
            .fail(sprintf('test = "%s" takes the classes 0, 1, ..., k - 1, as mt.maxT does', test))
        k <- max(classlabel) + 1
        missing <- setdiff(seq_len(k) - 1, classlabel)
        if (length(missing) > 0)
            .fail(sprintf(paste('test = "%s" takes the classes 0, 1, ..., k - 1, as mt.maxT does;',
                                'class %d has no column'), test, missing[1]))
        classes <- list(labels = as.integer(classlabel), names = as.character(seq_len(k) - 1))
    }
    if (length(classes$names) < 2) .fail("classlabel must hold at least two classes")
    classes
}

# Class 0 is the engine's first group, then class 1 and so on, each class's columns in column
# order, as a job's Groups line naming the classes in order takes them; the statistics of
# several groups are unsigned. The null samples permute the columns across the classes.
.severalGroups <- function(classlabel, arrays, test) {
    classes <- .classes(classlabel, arrays, test)
    sizes <- tabulate(classes$labels + 1L, length(classes$names))
    list(order = order(classes$labels), sizes = sizes, names = classes$names,
         assignments = round(exp(lfactorial(arrays) - sum(lfactorial(sizes)))))
}

# mt.maxT's blocks: the columns stand block after block, k consecutive ones, one of every class
# in each, in any order. Each class's columns in column order put block i at place i of every
# group, as the engine's blocks stand; the null samples exchange the classes within each block,
# (k!)^blocks ways.
.blocks <- function(classlabel, arrays, test) {
    classes <- .classes(classlabel, arrays, test)
    k <- length(classes$names)
    rule <- sprintf(paste('test = "%s" takes blocks of %d consecutive columns of X, one of each',
                          'class, as mt.maxT does'), test, k)
    if (arrays %% k != 0) .fail(sprintf("%s; X has %d columns", rule, arrays))
    blocks <- matrix(classes$labels, nrow = k)
    bad <- which(apply(blocks, 2, anyDuplicated) > 0)
    if (length(bad) > 0)
        .fail(sprintf("%s; block %d, columns %d to %d, holds the classes %s", rule, bad[1],
                      k * (bad[1] - 1) + 1, k * bad[1],
                      paste(classes$names[blocks[, bad[1]] + 1], collapse = ", ")))
    list(order = order(classes$labels), sizes = rep(arrays %/% k, k), names = classes$names,
         assignments = factorial(k)^(arrays %/% k))
}

# How each of the engine's designs takes classlabel, by the words of .engineTests().
.designs <- list("two groups" = .twoGroups, pairs = .pairs, "several groups" = .severalGroups,
                 blocks = .blocks)

.groups <- function(classlabel, arrays, test) {
    design <- .designs[[test$design]]
    if (is.null(design))
        .fail(sprintf('classlabel for test = "%s", whose arrays stand as %s, is not yet supported',
                      test$name, test$design))
    design(classlabel, arrays, test$name)
}

# The engine's tests under the names R gives them, with the design of each.
.testTable <- function() {
    tests <- .engineTests()
    row <- match(tests$engine, .tests$engine)
    tests$name <- ifelse(is.na(row), tests$engine, .tests$name[row])
    tests
}

.engineTest <- function(test) {
    tests <- .testTable()
    row <- if (is.character(test) && length(test) == 1) match(test, tests$name) else NA
    if (is.na(row))
        .fail(sprintf("no test is named %s; the tests are %s", deparse(test),
                      paste(tests$name, collapse = ", ")))
    as.list(tests[row, ])
}

.engineSide <- function(side) {
    if (!is.character(side) || length(side) != 1 || !side %in% names(.sides))
        .fail(sprintf("side must be one of %s, not %s",
                      paste0('"', names(.sides), '"', collapse = ", "), deparse(side)))
    .sides[[side]]
}

# mt.maxT's B counts the observed labelling among its permutations, and B = 0 or a B beyond
# the number of assignments (splits, or flips of pairs) asks for every one once; the engine
# draws B - 1 null samples beside the observed one, or enumerates with 0.
.nullSamples <- function(B, assignments, bootstrap) {
    if (!.isWhole(B) || B < 0)
        .fail("B must be one whole number: 0 for every split once, else the number of permutations")
    if (B == 0 || (!bootstrap && B > assignments)) return(0L)
    if (B == 1)
        .fail("B counts the observed labelling: give 0 for every split once, or at least 2")
    as.integer(B - 1)
}

.seeds <- function(seeds) {
    if (!.isWhole(seeds, c(1, 4))) .fail("seeds must be one or four whole numbers")
    if (length(seeds) == 1) seeds <- c(seeds, .defaultSeeds[-1])
    as.integer(seeds)
}

# Levels and shares as a job file writes them, which the engine reads.
.levelText <- function(x, what) {
    if (!is.numeric(x) || length(x) < 1 || anyNA(x)) .fail(what, " must be numbers")
    trimws(formatC(x, format = "fg", digits = 15))
}

# Arrays left out per group: one number for both, or c(class 0, class 1).
.leftOut <- function(leftOut) {
    if (!.isWhole(leftOut, 1:2) || any(leftOut < 0))
        .fail("leftOut must be one or two whole numbers: arrays left out of each group")
    rev(as.integer(rep_len(leftOut, 2)))
}

# A text progress bar fed by the engine's poll; none when not asked for, and none for the first
# second, which short calls do not outlast. A function given in its place is called instead.
.progressBar <- function(show) {
    none <- function(done) invisible()
    if (is.function(show)) return(list(update = show, close = none))
    if (!isTRUE(show)) return(list(update = NULL, close = none))
    bar <- NULL
    total <- 0
    start <- proc.time()[["elapsed"]]
    list(
        update = function(step, steps) {
            if (is.null(bar) && proc.time()[["elapsed"]] - start < 1) return(invisible())
            if (is.null(bar) || steps != total) {
                if (!is.null(bar)) close(bar)
                bar <<- txtProgressBar(min = 0, max = steps, style = 3)
                total <<- steps
            }
            setTxtProgressBar(bar, step)
        },
        # A stopped run leaves the bar where it stopped.
        close = function(done) {
            if (is.null(bar)) return(invisible())
            if (done) setTxtProgressBar(bar, total)
            close(bar)
        }
    )
}

# The engine's refusals come as plain errors; they are passed on with the caller's call gone,
# like the package's own.
.engine <- function(run, progress) {
    bar <- .progressBar(progress)
    done <- FALSE
    on.exit(bar$close(done))
    result <- tryCatch(run(bar$update), error = function(e) .fail(conditionMessage(e)))
    done <- TRUE
    result
}

# A job's record as a data frame, in report order; the cross-validation rejections get a
# column per level, and the groups after the second a column each after meanB, named as the
# results table names it (mean_<group>).
.recordFrame <- function(columns) {
    job <- attr(columns, "job")
    rejects <- columns$rejects
    columns$rejects <- NULL
    means <- columns$moreMeans
    columns$moreMeans <- NULL
    frame <- as.data.frame(columns[names(columns)], stringsAsFactors = FALSE)
    if (!is.null(means)) {
        after <- match("meanB", names(frame))
        means <- as.data.frame(means, optional = TRUE)
        frame <- cbind(frame[seq_len(after)], means, frame[-seq_len(after)])
    }
    if (!is.null(rejects)) frame[paste0("rejects_", job$levels)] <- as.data.frame(rejects)
    attr(frame, "job") <- job
    frame
}

# The rows of a record in the order of multtest's function for the procedure. mt.maxT's is the
# engine's report order. mt.minP lists the genes by adjp, rawp and the statistic for the side,
# as the engine's step-down order does, and genes tied in all three by index, where the engine
# keeps its ranked order.
.rowOrder <- function(record, procedure) {
    if (procedure != "minP") return(seq_len(nrow(record)))
    order(record$adjP, record$rawP, -record$statistic, record$index)
}

# procedure is the engine's name for the procedure, the one its record gives back in
# attr(, "job")$procedure.
.run <- function(X, classlabel, test, side, B, power, bootstrap, crossValidation, leftOut,
                 levels, shares, seeds, threads, progress, procedure, exact) {
    X <- .values(X)
    test <- .engineTest(test)
    groups <- .groups(classlabel, ncol(X), test)
    if (!.isWhole(power) || !.isWhole(crossValidation) || !.isWhole(threads) || threads < 0)
        .fail("power, crossValidation and threads must be whole numbers, threads from 0 on")
    if (!is.logical(bootstrap) || length(bootstrap) != 1 || is.na(bootstrap))
        .fail("bootstrap must be TRUE or FALSE")
    options <- list(
        test = test$engine, side = .engineSide(side), power = as.integer(power),
        procedure = procedure, exact = exact,
        nullSamples = .nullSamples(B, groups$assignments, bootstrap),
        bootstrap = bootstrap, crossValidations = as.integer(crossValidation),
        leftOut = .leftOut(leftOut), levels = .levelText(levels, "levels"),
        proportions = rep_len(.levelText(shares, "shares"), length(levels)),
        seeds = .seeds(seeds), threads = as.integer(threads)
    )
    genes <- rownames(X, do.NULL = FALSE, prefix = "")
    columns <- .engine(function(update) {
        .analysis(X[, groups$order, drop = FALSE], groups$sizes, genes, groups$names,
                  options, update)
    }, progress)
    for (w in attr(columns, "warnings")) warning(w, call. = FALSE)
    record <- .recordFrame(columns)
    job <- attr(record, "job")
    record <- record[.rowOrder(record, procedure), , drop = FALSE]
    result <- data.frame(
        index = record$index, teststat = record$signedStatistic, rawp = record$rawP,
        adjp = record$adjP, logFC = record$log2FoldChange, holm = record$holm, BH = record$bh,
        BY = record$by, count = record$count, row.names = make.unique(genes[record$index])
    )
    cv <- startsWith(names(record), "rejects_")
    if (any(cv)) result[names(record)[cv]] <- record[cv]
    attr(result, "job") <- job
    result
}

maxT <- function(X, classlabel, test = "t", side = "abs", B = 10000, power = 1,
                 bootstrap = FALSE, crossValidation = 0, leftOut = 1, levels = 0.05,
                 shares = 0.8, seeds = .defaultSeeds, threads = 0, progress = interactive()) {
    .run(X, classlabel, test, side, B, power, bootstrap, crossValidation, leftOut, levels,
         shares, seeds, threads, progress, procedure = "Westfall and Young", exact = FALSE)
}

minP <- function(X, classlabel, test = "t", side = "abs", B = 10000, power = 1,
                 bootstrap = FALSE, crossValidation = 0, leftOut = 1, levels = 0.05,
                 shares = 0.8, seeds = .defaultSeeds, threads = 0, progress = interactive()) {
    .run(X, classlabel, test, side, B, power, bootstrap, crossValidation, leftOut, levels,
         shares, seeds, threads, progress, procedure = "minP", exact = FALSE)
}

bonferroni <- function(X, classlabel, test = "t", side = "abs", pvalues = c("resampled", "exact"),
                       B = 10000, power = 1, bootstrap = FALSE, crossValidation = 0,
                       leftOut = 1, levels = 0.05, shares = 0.8, seeds = .defaultSeeds,
                       threads = 0, progress = interactive()) {
    pvalues <- match.arg(pvalues)
    exact <- pvalues == "exact"
    .run(X, classlabel, test, side, B, power, bootstrap, crossValidation, leftOut, levels,
         shares, seeds, threads, progress, procedure = "Bonferroni", exact = exact)
}

runJobs <- function(file, threads = 0, progress = interactive()) {
    if (!is.character(file) || length(file) != 1 || is.na(file))
        .fail("file must be the name of one job file")
    if (!.isWhole(threads) || threads < 0) .fail("threads must be a whole number from 0 on")
    jobs <- .engine(function(update) .jobFile(file, as.integer(threads), update), progress)
    lapply(jobs, .recordFrame)
}
