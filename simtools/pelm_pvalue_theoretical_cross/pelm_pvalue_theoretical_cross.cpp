// pelm_pvalue_theoretical_cross: prints one line of theoretical two-sided t-test p-values per row
// of a permutation file, each row picking the slides of a permuted or cross-validation sample.
#include "tool_io.h"

#include <cstdio>

// Loads the data and the permutation file once, then handles each permutation row on its own: its
// entries pick columns of the data, the picked sample gives one t statistic per gene, and these
// become a line of p-values. Both loads end the process on bad input and come before the loop, so
// an invalid column number stops the tool before it prints a line.
int main(int argc, char** argv) {
    if (argc != 8)
        return print_help(
            {"This program takes a base genenum by slidenum dim matrix data.txt and a permute_num "
             "by slidenum dim matrix permute.txt then take each row of the permute.txt as the "
             "permutation vector to permute (or cross-validata) data.txt, then calculate the "
             "t-statistics and the final output is a matrix of p-values obtained from those "
             "t-stats by using the theoretical T-distribution, which is a data_num by genenum dim "
             "matrix.\n",
             "If we want to find the pvalues of a uncorrelated matrix, then use "
             "pelm_pvalue_theoretical instead.\n",
             "If we want to find the independently generated correlated dataset version of "
             "pvalues, use pelm_pvalue-theoretical_correlation instead.\n",
             "The arguements should be: \n",
             "0. program name (automatic, don't input!!). \n1. data.txt; \n2. permute.txt; \n3. "
             "genenum (=12558 for instance); \n4. slidenum (=86 for instance); \n5. permute_num "
             "(the number of permutations (rows) from the permute.txt); \n6. new_slidenum (the "
             "number of columns of permute.txt); \n7. new_cutoff (=43 for h0 case, 36, h1 case). "
             "\n"});

    const char* tool = "pelm_pvalue_theoretical_cross";
    const int slidenum = arg_int(argv[4]);
    const int new_slidenum = arg_int(argv[6]);
    // Degrees of freedom follow the sample size, not the width of the data: 72 picked slides out
    // of 86 give 70.
    const double nu = new_slidenum - 2.0;
    const MatrixPtr data = load_matrix(tool, argv[1], arg_int(argv[3]), slidenum, false);
    const MatrixPtr perm =
        load_permutations(tool, argv[2], arg_int(argv[5]), new_slidenum, slidenum);
    // Counts positions in a permutation row, not data columns: with 36, the first 36 entries of
    // the row form group 1.
    const int new_cutoff = arg_int(argv[7]);

    for (std::size_t i = 0; i < perm->size1; ++i) {
        // The view copies nothing and points into perm, which must stay alive while row is used.
        const gsl_vector_const_view row = gsl_matrix_const_row(perm.get(), i);
        const VectorPtr t = sample_t_stats(data.get(), &row.vector, new_cutoff);
        print_pvalues(t.get(), nu);
        std::printf("\n");
    }
    return 0;
}
