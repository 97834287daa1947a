# The whole call, orvanel::maxT against multtest::mt.maxT, on 12,558 genes x (43 + 43) arrays
# with B = 10,000 random permutations: normal data with the first 50 genes shifted, a fixed seed.
# mt.maxT runs with B_MULTTEST permutations (10,000 by default, about 70 s here); a smaller
# B_MULTTEST has its time scaled linearly to B = 10,000.
# Run: Rscript bench/maxt_vs_multtest.R   (after scripts/install-r; THREADS=0 takes every core)
suppressPackageStartupMessages({
    library(orvanel)
    library(multtest)
})

genes <- 12558
labels <- rep(0:1, each = 43)
B <- 10000
bMulttest <- as.integer(Sys.getenv("B_MULTTEST", "10000"))
threads <- as.integer(Sys.getenv("THREADS", "0"))

set.seed(20240601)
X <- matrix(rnorm(genes * length(labels)), genes, length(labels))
X[1:50, labels == 1] <- X[1:50, labels == 1] + 1.5

seconds <- function(expr) unname(system.time(expr)[["elapsed"]])

ours <- seconds(res <- maxT(X, labels, B = B, threads = threads, progress = FALSE))
invisible(utils::capture.output(theirs <- seconds(mt <- mt.maxT(X, labels, B = bMulttest))))
scaled <- theirs * B / bMulttest

cat(sprintf("orvanel::maxT     B = %d, threads = %s: %.2f s\n", B,
            if (threads == 0) paste0("all (", parallel::detectCores(), ")") else threads, ours))
cat(sprintf("multtest::mt.maxT B = %d: %.2f s%s\n", bMulttest, theirs,
            if (bMulttest != B) sprintf(", scaled to B = %d: %.1f s", B, scaled) else ""))
cat(sprintf("speed-up: %.0f x\n", scaled / ours))
cat(sprintf("genes with adjp <= 0.05: orvanel %d, multtest %d\n", sum(res$adjp <= 0.05),
            sum(mt$adjp <= 0.05)))
