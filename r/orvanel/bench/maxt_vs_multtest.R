# The whole call of orvanel::maxT against multtest::mt.maxT on 12,558 genes x (43 + 43) arrays
# of random normal values, 50 genes shifted, with B = 10,000 random permutations.
#   Rscript r/orvanel/bench/maxt_vs_multtest.R [THREADS] [MULTTEST_B]
# THREADS (default: every processor) runs orvanel; mt.maxT runs with MULTTEST_B permutations
# (default 10,000) and, when fewer, its time is scaled linearly to 10,000.
suppressPackageStartupMessages({
    library(orvanel)
    library(multtest)
})
args <- commandArgs(trailingOnly = TRUE)
threads <- if (length(args) >= 1) as.integer(args[1]) else parallel::detectCores()
multtestB <- if (length(args) >= 2) as.integer(args[2]) else 10000L
B <- 10000L

set.seed(2024)
genes <- 12558
X <- matrix(rnorm(genes * 86), genes)
cl <- rep(0:1, each = 43)
X[1:50, cl == 1] <- X[1:50, cl == 1] + 1

ours <- system.time(result <- maxT(X, cl, B = B, threads = threads, progress = FALSE))[["elapsed"]]
theirs <- system.time(invisible(capture.output(
    reference <- mt.maxT(X, cl, B = multtestB))))[["elapsed"]]
theirs10k <- theirs * B / multtestB

cat(sprintf("orvanel::maxT    B = %d, %d threads: %8.2f s\n", B, threads, ours))
cat(sprintf("multtest::mt.maxT B = %d: %8.2f s%s\n", multtestB, theirs,
            if (multtestB != B) sprintf(" (scaled to B = %d: %.1f s)", B, theirs10k) else ""))
cat(sprintf("speed-up: %.1fx\n", theirs10k / ours))
cat(sprintf("genes at adjp <= 0.05: orvanel %d, multtest %d\n",
            sum(result$adjp <= 0.05), sum(reference$adjp <= 0.05)))
