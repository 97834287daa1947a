# minP against multtest::mt.minP, through the Orvanel program (the R package has no minP yet):
#  1. Speed: the Welch test (mt.minP's default "t") on 12,558 genes x (43 + 43) arrays, normal
#     data with the first 50 genes shifted, B = 1,000 random permutations, Orvanel on one thread.
#  2. Agreement over random permutations on a real data set, multtest's golub (3,051 genes,
#     27 ALL and 11 AML arrays; group A is the AML class 1), B_GOLUB permutations each (10,000 by
#     default), the observed labelling one of them in both: every raw p-value within 4 Monte
#     Carlo standard errors of the other's, sqrt(p (1 - p) (1 / B + 1 / B)); and so every
#     adjusted p-value of the genes whose raw p-values the two runs found equal. A gene's minP
#     adjusted p-value is a steep step function of its own raw p-value, which over 3,051 genes
#     moves by a whole step with one null sample more or less: the adjusted p-values of genes
#     whose raw counts differ are not comparable by their own standard error.
# Run: ORVANEL=build/Orvanel Rscript bench/minp_vs_multtest.R
suppressPackageStartupMessages(library(multtest))

exe <- normalizePath(Sys.getenv("ORVANEL", "build/Orvanel"))
bGolub <- as.integer(Sys.getenv("B_GOLUB", "10000"))
seconds <- function(expr) unname(system.time(expr)[["elapsed"]])

# Runs one minP job on X (genes x arrays, group A the labels 1) in a fresh folder; returns the
# results table, in the order of X's rows, and the program's seconds.
orvanel <- function(X, labels, test, B, threads = 1) {
    dir <- tempfile("minp-"); dir.create(dir); old <- setwd(dir); on.exit(setwd(old))
    A <- X[, labels == 1, drop = FALSE]; Bg <- X[, labels == 0, drop = FALSE]
    lines <- c(sprintf("%d A %d B", ncol(A), ncol(Bg)),
               paste(rownames(X), apply(cbind(A, Bg), 1, paste, collapse = "\t"), sep = "\t"))
    writeLines(lines, "data.marr")
    writeLines(c("Data file: data", paste("Test method:", test), "Multiple testing procedure: minP",
                 paste("Permutations:", B), "Seeds: 1 2 3 4 fresh", "Report: 0.05 out", ";"),
               "job.txt")
    s <- seconds(status <- system2(exe, c("-j", threads, "job"), stdout = FALSE, stderr = FALSE))
    stopifnot(status == 0)
    tab <- read.delim(list.files(pattern = "\\.ump\\.tsv$"))
    list(table = tab[order(tab$index), ], seconds = s)
}

# 1. Speed.
genes <- 12558
labels <- rep(1:0, each = 43)
set.seed(20240601)
X <- matrix(rnorm(genes * length(labels)), genes, length(labels),
            dimnames = list(sprintf("g%05d", seq_len(genes)), NULL))
X[1:50, labels == 1] <- X[1:50, labels == 1] + 1.5
ours <- orvanel(X, labels, "W", 1000)
invisible(capture.output(theirs <- seconds(mt <- mt.minP(X, labels, test = "t", B = 1000))))
cat(sprintf("orvanel minP, Welch, B = 1000, 1 thread: %.2f s\n", ours$seconds))
cat(sprintf("multtest::mt.minP,   Welch, B = 1000:           %.2f s\n", theirs))
cat(sprintf("speed-up: %.0f x\n", theirs / ours$seconds))

# 2. Agreement on golub.
data(golub)
G <- golub
rownames(G) <- sprintf("gene%04d", seq_len(nrow(G)))
ours <- orvanel(G, golub.cl, "W", bGolub, threads = 4)$table
invisible(capture.output(mt <- mt.minP(G, golub.cl, test = "t", B = bGolub)))
mt <- mt[order(mt$index), ]
z <- function(a, b) {
    p <- (a + b) / 2
    se <- sqrt(pmax(p * (1 - p), 1 / bGolub) * 2 / bGolub)
    abs(a - b) / se
}
zRaw <- z(ours$raw_p, mt$rawp)
same <- round(ours$raw_p * (bGolub + 1)) == round(mt$rawp * bGolub)
zAdj <- z(ours$adj_p, mt$adjp)[same]
cat(sprintf("golub, B = %d: largest |difference| / SE of the raw p-values %.2f (beyond 4: %d of %d)\n",
            bGolub, max(zRaw), sum(zRaw > 4), length(zRaw)))
cat(sprintf("  of the adjusted p-values of the %d genes with equal raw counts %.2f (beyond 4: %d)\n",
            sum(same), max(zAdj), sum(zAdj > 4)))
cat(sprintf("  smallest adjusted p-value: orvanel %.4f, multtest %.4f\n", min(ours$adj_p),
            min(mt$adjp)))
