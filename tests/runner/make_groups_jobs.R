# The expected tables of GroupsJobTest.cpp: mt.maxT(B = 0) for the F test, the block F test and
# the paired t-test, and for the Kruskal-Wallis test a loop over all 560 arrangements of the
# arrays into the three groups with kruskal.test, the maxT step-down written out.
#   Rscript tests/runner/make_groups_jobs.R
suppressMessages(library(multtest))
X <- rbind(GA = c(6.12, 6.47, 5.83, 8.91, 9.36, 8.64, 7.10, 7.52),
           GB = c(7.21, 7.05, 7.48, 7.33, 6.92, 7.14, 7.30, 7.01),
           GC = c(9.83, 10.21, 9.56, 7.62, 8.04, 7.35, 5.11, 5.90),
           GD = c(5, 6, 5, 6, 5, 6, 5, 7),
           GE = c(1, 2, 3, 1, 2, 3, 2, 2))
groups <- c(0, 0, 0, 1, 1, 1, 2, 2)
print(mt.maxT(X, groups, test = "f", B = 0), digits = 17)

h <- function(x, g) unname(kruskal.test(x, factor(g))$statistic)
observed <- apply(X, 1, h, groups)
labelings <- list()
for (a in combn(8, 3, simplify = FALSE))
    for (b in combn(setdiff(1:8, a), 3, simplify = FALSE)) {
        g <- rep(2, 8); g[a] <- 0; g[b] <- 1
        labelings[[length(labelings) + 1]] <- g
    }
null <- sapply(labelings, function(g) apply(X, 1, h, g))  # genes x 560
reach <- function(s, t) s >= t - 1e-10 * max(1, abs(t))
order <- order(-observed)
rawp <- sapply(seq_len(nrow(X)), function(i) mean(reach(null[i, ], observed[i])))
adjp <- numeric(nrow(X))
for (j in seq_along(order)) {
    rest <- order[j:length(order)]
    u <- apply(null[rest, , drop = FALSE], 2, max)
    adjp[order[j]] <- mean(reach(u, observed[order[j]]))
}
adjp[order] <- cummax(adjp[order])
print(data.frame(h = observed, rawp, adjp)[order, ], digits = 17)

# Three treatments in four blocks, the columns block by block.
Y <- rbind(GA = c(6.12, 6.47, 5.83, 8.91, 9.36, 8.64, 7.10, 7.52, 7.7, 6.6, 6.9, 7.3),
           GB = c(7.21, 7.05, 7.48, 7.33, 6.92, 7.14, 7.30, 7.01, 7.2, 7.25, 7.0, 6.95),
           GC = c(9.83, 10.21, 9.56, 7.62, 8.04, 7.35, 5.11, 5.90, 6.3, 8.8, 9.9, 10.4),
           GD = c(5, 6, 5, 6, 5, 6, 5, 7, 6, 5, 6, 7))
print(mt.maxT(Y, rep(0:2, 4), test = "blockf", B = 0), digits = 17)
# Treatments a and b as pairs, the pairs side by side.
print(mt.maxT(Y[, c(1, 2, 4, 5, 7, 8, 10, 11)], rep(0:1, 4), test = "pairt", B = 0), digits = 17)
