// perm_tvec: prints one line of pooled t statistics per row of a permutation file, each row
// picking and ordering the slides of one sample.
#include "tool_io.h"

#include <cstdio>

// Prints the raw statistics of the samples that the permutation rows describe. The data matrix is
// loaded once and stays unchanged; each row goes to sample_t_stats as a list of column numbers,
// and the resulting vector, one value per gene, is printed and freed before the next row. Line i
// of the output therefore belongs to row i of the permutation file.
int main(int argc, char** argv) {
    if (argc != 8)
        return print_help(
            {"This is a \"generic function\" in the sense that it can be served to find either "
             "h0_tvec or h1_tvec. The only thing which changes is the permute.txt file (second "
             "arg).\n\n",
             "It takes an nrow x ncol (genenum x slidenum) dimensional matrix data.txt, an "
             "permute_num x new_slidenum matrix of permutations permute.txt, then it produces "
             "permute_num x nrow tstatistics matrix. \n\n",
             "The arguements should be: \n",
             "0. program name (automatic, don't input!!). \n1. data.txt; \n2. permute.txt; \n3. "
             "genenum (=12558 for instance); \n4. slidenum (=86 for instance); \n5. permute_num "
             "(the number of permutations (rows) from the permute.txt); \n6. new_slidenum (the "
             "number of columns of permute.txt, = 86 for H0 case, = 72 for H1 case, for "
             "instance); \n7. new_cutoff (=43 for h0 case, 36, h1 case). \n"});

    const char* tool = "perm_tvec";
    const int slidenum = arg_int(argv[4]);
    const MatrixPtr data = load_matrix(tool, argv[1], arg_int(argv[3]), slidenum, false);
    // slidenum is passed besides the row width because entries are checked against the data's
    // columns: with 72 entries per row and 86 slides, an entry may be 1 to 86.
    const MatrixPtr perm =
        load_permutations(tool, argv[2], arg_int(argv[5]), arg_int(argv[6]), slidenum);
    const int new_cutoff = arg_int(argv[7]);

    for (std::size_t i = 0; i < perm->size1; ++i) {
        const gsl_vector_const_view row = gsl_matrix_const_row(perm.get(), i);
        const VectorPtr t = sample_t_stats(data.get(), &row.vector, new_cutoff);
        print_values(t.get());
        std::printf("\n");
    }
    return 0;
}
