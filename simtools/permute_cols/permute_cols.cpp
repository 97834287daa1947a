// permute_cols: prints a data matrix with its slides (columns) in a seeded random order.
#include "tool_io.h"

#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <vector>

// Shuffles the column numbers 1 to ncol, builds a matrix with the columns in that order and prints
// it. Rows keep their order and each column moves as a whole. The order depends on the seed and
// ncol, not on the values in the data.
int main(int argc, char** argv) {
    if (argc != 5)
        return print_help({"This function takes an nrow x ncol dim matrix data.txt, a random seed "
                           "then it randomly permute the columns of data.\n",
                           "The arguements should be: \n", "1. data, the name of the datafile.\n",
                           "2. nrow. (genenum)\n", "3. ncol. (slidenum)\n",
                           "4. rand_seed. An unsigned long integer, this is the random seed.\n"});

    const int nrow = arg_int(argv[2]);
    const int ncol = arg_int(argv[3]);
    const RngPtr rng(gsl_rng_alloc(gsl_rng_mt19937));
    gsl_rng_set(rng.get(), arg_seed(argv[4]));

    const MatrixPtr data = load_matrix("permute_cols", argv[1], nrow, ncol, true);

    // load_matrix has ended the process unless ncol is positive, so the cast cannot wrap.
    const auto slides = static_cast<std::size_t>(ncol);
    std::vector<int> perm(slides);
    for (std::size_t c = 0; c < slides; ++c)
        perm[c] = static_cast<int>(c) + 1;
    gsl_ran_shuffle(rng.get(), perm.data(), slides, sizeof(int));

    const VectorPtr columns(gsl_vector_alloc(slides));
    // select_columns takes a vector of doubles with 1-based numbers: 3 1 2 puts the third data
    // column first.
    for (std::size_t c = 0; c < slides; ++c)
        gsl_vector_set(columns.get(), c, perm[c]);
    const MatrixPtr permuted = select_columns(data.get(), columns.get());
    print_matrix("%f", permuted.get());
    return 0;
}
