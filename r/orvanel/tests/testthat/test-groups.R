# The tests of several groups and of blocks against mt.maxT with complete enumeration, the
# Kruskal-Wallis test against an enumeration of its own, random null samples against the
# program's job file with a Groups line and a sheet's block column, and the labellings refused.

# Three groups of three as mt.maxT's classes 0, 1, 2, interleaved; values of one decimal tie
# within and across genes, gene 2 is gene 1 and gene 3 differs in class 2.
groupLabels <- c(0, 1, 2, 2, 0, 1, 1, 2, 0)
groupDesign <- function(seed) {
    X <- design(8, groupLabels == 2, seed = seed, digits = 1, shifted = 0)
    X[2, ] <- X[1, ]
    X[3, groupLabels == 2] <- X[3, groupLabels == 2] + 2
    X
}

# Three treatments in four blocks of three consecutive columns, mt.maxT's blocks, in varied
# order within the blocks.
blockLabels <- c(0, 1, 2, 2, 0, 1, 1, 2, 0, 0, 2, 1)
blockDesign <- function(seed) {
    X <- design(6, blockLabels == 1, seed = seed, digits = 1)
    X[5, ] <- X[6, ]
    X
}

# Every distinct assignment of the labels to the columns, one per column of the result.
arrangements <- function(labels) {
    if (length(unique(labels)) == 1) return(matrix(labels, ncol = 1))
    first <- min(labels)
    rest <- labels[labels != first]
    tails <- arrangements(rest)
    places <- combn(length(labels), sum(labels == first))
    do.call(cbind, lapply(seq_len(ncol(places)), function(p) {
        apply(tails, 2, function(tail) {
            out <- numeric(length(labels))
            out[places[, p]] <- first
            out[-places[, p]] <- tail
            out
        })
    }))
}

# Westfall and Young's step-down maxT by its definition over every null assignment (columns of
# `null`, genes x assignments): the tie rule of the engine's complete enumeration.
stepDownMaxT <- function(observed, null) {
    reach <- function(x, o) x >= o - 1e-10 * pmax(1, abs(o))
    order <- order(observed, decreasing = TRUE)
    rawp <- rowMeans(reach(null, observed))
    ranked <- null[order, , drop = FALSE]
    successive <- apply(ranked, 2, function(x) rev(cummax(rev(x))))
    adjp <- cummax(rowMeans(reach(successive, observed[order])))
    list(rawp = rawp, adjp = adjp[order(order)])
}

# R's kruskal.test statistic from the ranks of each gene, for any assignment of the classes.
kruskalStatistics <- function(X, labels) {
    n <- ncol(X)
    ranks <- t(apply(X, 1, rank))
    ties <- apply(X, 1, function(x) sum(table(x)^3 - table(x)))
    sizes <- table(labels)
    sums <- sapply(names(sizes), function(k) rowSums(ranks[, labels == k, drop = FALSE]))
    h <- 12 / (n * (n + 1)) * rowSums(sweep(sums^2, 2, sizes, "/")) - 3 * (n + 1)
    h / (1 - ties / (n^3 - n))
}

# Our rows against the expected ones gene for gene, by index.
expect_genes <- function(ours, teststat, rawp, adjp, info) {
    ours <- ours[order(ours$index), ]
    expect_ulps(ours$teststat, unname(teststat))
    expect_equal(ours$rawp, unname(rawp), tolerance = 1e-12, info = info)
    expect_equal(ours$adjp, unname(adjp), tolerance = 1e-12, info = info)
}

test_that("f and blockf over every arrangement equal mt.maxT and mt.minP, ties included", {
    skip_if_not_installed("multtest")
    cases <- list(list(test = "f", X = groupDesign(3), labels = groupLabels),
                  list(test = "blockf", X = blockDesign(5), labels = blockLabels))
    procedures <- list(list(ours = maxT, theirs = mtMaxT), list(ours = minP, theirs = mtMinP))
    for (case in cases) for (p in procedures) {
        theirs <- p$theirs(case$X, case$labels, test = case$test, B = 0)
        theirs <- theirs[order(theirs$index), ]
        ours <- p$ours(case$X, case$labels, test = case$test, B = 0, threads = 3)
        expect_genes(ours, theirs$teststat, theirs$rawp, theirs$adjp, case$test)
    }
    for (case in cases) {
        ours <- maxT(case$X, case$labels, test = case$test, B = 0, threads = 1)
        # A factor's levels are the classes 0, 1, ... in order.
        named <- factor(c("lo", "mid", "hi")[case$labels + 1], levels = c("lo", "mid", "hi"))
        expect_identical(numbers(maxT(case$X, named, test = case$test, B = 0))[1:9],
                         numbers(ours)[1:9])
    }
})

test_that("kruskal over every arrangement is kruskal.test's statistic, adjusted by definition", {
    X <- groupDesign(7)
    observed <- apply(X, 1, function(x) kruskal.test(x, groupLabels)$statistic)
    null <- apply(arrangements(groupLabels), 2, function(l) kruskalStatistics(X, l))
    expect_equal(ncol(null), 1680)
    expected <- stepDownMaxT(observed, null)
    ours <- maxT(X, groupLabels, test = "kruskal", B = 0, threads = 2)
    expect_genes(ours, observed, expected$rawp, expected$adjp, "kruskal")
})

# The record's columns beside maxT's.
recordColumns <- c(index = "index", teststat = "signedStatistic", rawp = "rawP", adjp = "adjP",
                   logFC = "log2FoldChange", count = "count")

# mt.maxT's classes and blocks as a matrix and a sample sheet with a block column. A job keeps
# each group's arrays in column order, or with blocks in the order of the first group's: the
# columns of the matrix are moved without changing that order, against the sheet's rows.
test_that("random null samples are the program's job with a Groups line and a block column", {
    dir <- tempfile("orvanel-groups")
    dir.create(dir)
    old <- setwd(dir)
    on.exit(setwd(old))
    seeds <- c(5L, 6L, 7L, 8L)
    cases <- list(
        list(test = "f", word = "F", X = groupDesign(11), labels = groupLabels),
        list(test = "kruskal", word = "H", X = groupDesign(12), labels = groupLabels),
        list(test = "blockf", word = "G", X = blockDesign(13), labels = blockLabels)
    )
    for (i in seq_along(cases)) {
        case <- cases[[i]]
        samples <- sprintf("s%02d", seq_along(case$labels))
        first <- which(case$labels == 0)
        shuffled <- if (case$test == "blockf") c(first, rev(seq_along(samples)[-first]))
                    else order(case$labels)
        matrix <- data.frame(gene = rownames(case$X), case$X[, shuffled])
        names(matrix)[-1] <- samples[shuffled]
        utils::write.csv(matrix, sprintf("m%d.csv", i), row.names = FALSE)
        k <- max(case$labels) + 1
        sheet <- data.frame(sample = samples, group = c("lo", "mid", "hi")[case$labels + 1],
                            block = sprintf("b%d", (seq_along(samples) - 1) %/% k + 1))
        utils::write.csv(sheet, sprintf("sheet%d.csv", i), row.names = FALSE)
        writeLines(sprintf(paste0("Data: m%d.csv\nGroups: sheet%d.csv lo mid hi\nTest: %s\nM: WY\n",
                                  "N: 199\nS: 5 6 7 8 fresh\nR: 0.05 j%d\n;"), i, i, case$word, i),
                   "groups.txt")
        record <- runJobs("groups", threads = 1)[[1]]
        ours <- maxT(case$X, case$labels, case$test, B = 200, seeds = seeds, threads = 3)
        for (column in names(recordColumns))
            expect_identical(ours[[column]], record[[recordColumns[[column]]]],
                             info = paste(case$test, column))
        means <- sapply(0:2, function(k) rowMeans(2^case$X[, case$labels == k]))
        expect_equal(as.matrix(record[c("meanA", "meanB", "mean_hi")]),
                     means[record$index, ], ignore_attr = TRUE, tolerance = 1e-14)
    }
})

test_that("labellings of several groups and blocks that mt.maxT does not take are refused", {
    X <- groupDesign(1)
    Y <- blockDesign(1)
    cases <- list(
        list(quote(maxT(X, c(0, 2, 3, 3, 0, 2, 2, 3, 0), "f")), "class 1 has no column"),
        list(quote(maxT(X, groupLabels - 1, "kruskal")), "takes the classes 0, 1, ..., k - 1"),
        list(quote(maxT(X, groupLabels + 0.5, "f")), "takes the classes 0, 1, ..., k - 1"),
        list(quote(maxT(X, rep(0, 9), "f")), "at least two classes"),
        list(quote(maxT(X, groupLabels[-1], "f")), "8 labels for the 9 columns"),
        list(quote(maxT(X, groupLabels, "t")), "exactly two groups"),
        list(quote(maxT(X, c(0, 1, 2, 0, 1, 2, 0, 1, 2), "f", side = "upper")),
             "The F test has no one-sided form: upper"),
        list(quote(maxT(X, groupLabels, "kruskal", bootstrap = TRUE)), "not bootstrap samples"),
        list(quote(maxT(X[, 1:3], 0:2, "f")), "needs more arrays than groups"),
        list(quote(maxT(Y[, -1], blockLabels[-1], "blockf")),
             'test = "blockf" takes blocks of 3 consecutive columns of X, one of each class, as mt.maxT does; X has 11 columns'),
        list(quote(maxT(Y, c(0, 1, 2, 2, 0, 0, 1, 2, 1, 0, 2, 1), "blockf")),
             "block 2, columns 4 to 6, holds the classes 2, 0, 0"),
        list(quote(maxT(Y[, 1:3], 0:2, "blockf")), "needs at least two blocks"),
        list(quote(maxT(Y, blockLabels, "blockf", crossValidation = 2)),
             "takes no cross-validation samples")
    )
    for (case in cases)
        expect_error(eval(case[[1]]), case[[2]], info = deparse(case[[1]]))
})
