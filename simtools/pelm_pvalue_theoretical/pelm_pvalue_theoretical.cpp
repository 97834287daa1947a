// pelm_pvalue_theoretical: prints every gene's two-sided p-value of the pooled t statistic under
// the theoretical t distribution, group 1 being the first cutoff slides.
#include "tool_io.h"

#include <cstdio>

// Loads the data, computes one t statistic per gene row and prints the matching p-values on a
// single line. A wrong argument count prints the help and returns 1, while an unreadable matrix
// ends the process inside load_matrix, before any statistic is computed.
int main(int argc, char** argv) {
    if (argc != 5)
        return print_help(
            {"This program takes a base genenum by slidenum dim matrix data.txt, split it into two "
             "groups of cutoff and slidenum - cutoff number of slides, then calculate the two "
             "sample t-stats for each gene, then out put the pvalues according to the theoretical "
             "T-distribution. This program is meant to calculate the pvalues of the *true* data. "
             "For cross-validata/permutation based version, try pelm_pvalue_theoretical_cross; "
             "for independently generated correlated data version, try "
             "pelm_pvalue_theoretical_correlation, \n",
             "The arguements should be: \n", "0. program name (automatic, don't input!!). \n",
             "1. data.txt, this is the uncorrelated base dataset; \n",
             "2. genenum (=12558 for instance); \n", "3. slidenum (=86 for instance); \n",
             "4. cutoff, (=43, for instance); \n"});

    const int slidenum = arg_int(argv[3]);
    // Pooling two groups estimates two means, which costs two degrees of freedom: 86 slides give
    // 84. The 2.0 makes this double arithmetic, so even the smallest int cannot overflow before
    // the dimensions are checked.
    const double nu = slidenum - 2.0;
    const MatrixPtr data =
        load_matrix("pelm_pvalue_theoretical", argv[1], arg_int(argv[2]), slidenum, true);
    const VectorPtr t = row_t_stats_pooled(data.get(), arg_int(argv[4]));
    print_pvalues(t.get(), nu);
    std::printf("\n");
    return 0;
}
