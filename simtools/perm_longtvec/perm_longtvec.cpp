// perm_longtvec: for every row of a permutation file, prints the pooled t statistics of pn
// further random reorderings of that row's slides side by side on one line.
#include "tool_io.h"

#include <gsl/gsl_permute_vector.h>
#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <cstdio>

// Reshuffles each row of the permutation file pn times and computes the t statistics of every
// reordering. Group membership depends on position, so moving a column number across new_cutoff
// moves its slide to the other group. The generator, the permutation and the work vector are
// created once and reused; the generator's state runs on through all rows, so later reorderings
// depend on the draws before them. Each output line holds pn blocks of one value per gene.
int main(int argc, char** argv) {
    if (argc != 9)
        return print_help(
            {"This is a \"generic function\" in the sense that it can be served to find either "
             "h0_longtvec or h1_longtvec. The only thing which changes is the permute.txt file "
             "(second arg).\n\n",
             "It takes a genenum x slidenum dimensional data.txt, a permute_num x new_slidenum "
             "dimensional permute.txt and some variables (see below) then produces a permute_num "
             "x (pn * genenum) dimensional matrix. Here pn is the number of permutations needed "
             "for each sub-dataset.\n\n",
             "The arguements should be: \n", "0. program name (automatic, don't input!!). \n",
             "1. data.txt; \n", "2. permute.txt; \n", "3. genenum (=12558 for instance); \n",
             "4. slidenum (=86 for instance); \n",
             "5. permute_num (the number of permutations (rows) from the permute.txt, 200 for "
             "example); \n",
             "6. new_slidenum (the number of columns of permute.txt, 72 or 86 for example); \n",
             "7. new_cutoff (=43 for h0 case, 36, h1 case); \n",
             "8. pn (for each permutation row in the permute list, how many furthur permutations "
             "needed to compute the long tvec2 ? Example: 20). \n"});

    const char* tool = "perm_longtvec";
    const int slidenum = arg_int(argv[4]);
    const MatrixPtr data = load_matrix(tool, argv[1], arg_int(argv[3]), slidenum, false);
    const MatrixPtr perm =
        load_permutations(tool, argv[2], arg_int(argv[5]), arg_int(argv[6]), slidenum);
    const int new_cutoff = arg_int(argv[7]);
    const int pn = arg_int(argv[8]);

    // Type and seed come from GSL_RNG_TYPE and GSL_RNG_SEED; the tool never seeds it itself.
    gsl_rng_env_setup();
    // gsl_rng_env_setup sets gsl_rng_default, so it has to run before this allocation.
    const RngPtr rng(gsl_rng_alloc(gsl_rng_default));

    const std::size_t width = perm->size2;
    const VectorPtr reordered(gsl_vector_alloc(width));
    const PermutationPtr p(gsl_permutation_alloc(width));
    for (std::size_t i = 0; i < perm->size1; ++i) {
        const gsl_vector_const_view row = gsl_matrix_const_row(perm.get(), i);
        for (int k = 0; k < pn; ++k) {
            // Starts from the file's row again, so each reordering is a single shuffle of it and
            // not of the one before.
            gsl_vector_memcpy(reordered.get(), &row.vector);
            gsl_permutation_init(p.get());
            // Shuffles the index array in place; its elements are size_t, which the element size
            // must match.
            gsl_ran_shuffle(rng.get(), p->data, width, sizeof(std::size_t));
            // Element j becomes the old element p[j]: columns 3 1 2 under p = 2 0 1 turn into 2 3
            // 1.
            gsl_permute_vector(p.get(), reordered.get());
            const VectorPtr t = sample_t_stats(data.get(), reordered.get(), new_cutoff);
            print_values(t.get());
        }
        std::printf("\n");
    }
    return 0;
}
