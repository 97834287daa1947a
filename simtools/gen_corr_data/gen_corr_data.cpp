// gen_corr_data: writes a simulated genes x slides matrix of correlated normal values with a
// shifted block of differentially expressed genes and uniform per-slide noise.
#include "tool_io.h"

#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <cmath>
#include <cstdio>
#include <vector>

// Draws one shared normal value and one uniform offset per slide, then computes and prints each
// cell as it goes, so only these two per-slide vectors are held in memory. Each cell adds a normal
// draw of its own, while the shared value ties the cells of a column together. Output is one line
// per gene.
int main(int argc, char** argv) {
    if (argc != 10)
        return print_help(
            {"This program produce an nrow by ncol dim i.i.d. random matrix with N[0, 1] "
             "distribution, then add rho correlation to each slide (column), then add diff units "
             "of difference to the first ndiff_row x cutoff submatrix, then add "
             "Uniform[noise_min, noise_max] noise to produce the final data.\n",
             "The arguements should be: \n", "0. program name (automatic, don't input!!). \n",
             "1. nrow. \n", "2. ncol. \n", "3. ndiff_row, the number of different genes. \n",
             "4. cutoff. \n", "5. rho, the within column correlation coefficient.\n",
             "6. diff. The difference between truly correlated genes.\n",
             "7. noise_min. The mininum of the uniformly distributed noise.\n",
             "8. noise_max. The maximum of the uniformly distributed noise.\n",
             "9. rand_seed, the random seed. \n"});

    const int nrow = arg_int(argv[1]);
    const int ncol = arg_int(argv[2]);
    const int ndiff_row = arg_int(argv[3]);
    const int cutoff = arg_int(argv[4]);
    const double rho = arg_double(argv[5]);
    const double diff = arg_double(argv[6]);
    const double noise_min = arg_double(argv[7]);
    const double noise_max = arg_double(argv[8]);

    const RngPtr rng(gsl_rng_alloc(gsl_rng_mt19937));
    gsl_rng_set(rng.get(), arg_seed(argv[9]));

    // The draw order (per-slide factor and noise interleaved, then the cells row by row) fixes
    // the matrix a seed gives.
    const std::size_t slides = ncol > 0 ? static_cast<std::size_t>(ncol) : 0;
    // A negative ncol has become 0 slides, so the vectors are empty and the inner loop below never
    // runs.
    std::vector<double> z(slides);
    std::vector<double> u(slides);
    for (std::size_t j = 0; j < slides; ++j) {
        z[j] = gsl_ran_gaussian(rng.get(), 1.0);
        u[j] = gsl_ran_flat(rng.get(), noise_min, noise_max);
    }

    // The squared weights add up to 1, so the mix keeps unit variance and two genes on one slide
    // correlate by rho: 0.25 gives weights 0.5 and about 0.866. rho must lie in 0 .. 1 for both
    // roots to be real.
    const double shared = std::sqrt(rho);
    const double own = std::sqrt(1 - rho);
    for (int i = 0; i < nrow; ++i) {
        for (int j = 0; j < ncol; ++j) {
            const double g = gsl_ran_gaussian(rng.get(), 1.0);
            double x = shared * z[j] + own * g;
            x = x + u[j];
            // Both indices are 0-based, so ndiff_row 2 and cutoff 3 shift rows 0 and 1 in columns
            // 0 to 2.
            if (i < ndiff_row && j < cutoff) x = x + diff;
            std::printf("%f ", x);
        }
        std::printf("\n");
    }
    return 0;
}
