# The statistics of GroupsTestsTest.cpp: multtest's F and block F statistics and R's
# Kruskal-Wallis H on four genes of nine arrays, the second and fourth with ties.
#   Rscript tests/twosample/make_groups_reference.R
suppressMessages(library(multtest))
X <- rbind(c(6.12, 6.47, 5.83, 8.91, 9.36, 8.64, 7.10, 7.52, 7.70),
           c(5, 6, 5, 6, 5, 6, 5, 7, 6),
           c(9.83, 10.21, 9.56, 7.62, 8.04, 7.35, 5.11, 5.90, 6.30),
           c(1, 2, 3, 1, 2, 3, 2, 2, 1))
groups <- c(0, 0, 0, 0, 1, 1, 1, 2, 2)   # groups of 4, 3 and 2 arrays in array order
blocks <- rep(0:2, each = 3)             # 3 treatments in 3 blocks, the j-th array of each
                                         # group in block j: columns ordered block by block
byBlock <- X[, c(1, 4, 7, 2, 5, 8, 3, 6, 9)]
f <- mt.teststat(X, groups, test = "f")
blockf <- mt.teststat(byBlock, rep(0:2, 3), test = "blockf")
h <- apply(X, 1, function(x) kruskal.test(x, factor(groups))$statistic)
print(cbind(f, h, blockf), digits = 17)
