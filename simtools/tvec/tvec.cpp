// tvec: prints the pooled two-sample t statistic of every gene, group 1 being the first cutoff
// slides.
#include "tool_io.h"

int main(int argc, char** argv) {
    if (argc != 5)
        return print_help(
            {"This program takes one dataset and then produces a vector of two-sample "
             "tstatistics according to the cutoff.\n",
             "The arguements should be: \n", "1. data.txt \n", "2. nrow. (genenum) \n",
             "3. ncol. (slidenum) \n", "4. cutoff. \n"});

    const MatrixPtr data = load_matrix("tvec", argv[1], arg_int(argv[2]), arg_int(argv[3]), true);
    const VectorPtr t = row_t_stats_pooled(data.get(), arg_int(argv[4]));
    print_values(t.get());
    return 0;
}
