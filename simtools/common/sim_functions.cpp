// Shared functions of the simulation tools: column operations, t statistics and printing.
#include "sim_functions.h"

#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_math.h>
#include <gsl/gsl_statistics_double.h>

#include <cmath>

namespace {

// The two groups of a vector, read in place through its stride so that no copy is needed.
struct GroupMoments {
    std::size_t n1;
    std::size_t n2;
    double mean1;
    double mean2;
    // Sample variances, with divisor n - 1, so a group of one value has no usable variance.
    double var1;
    double var2;
};

// Both ends pass: a vector of 6 takes 0 to 6. GSL's default error handler aborts the program;
// false is returned only under a handler that returns.
bool split_valid(const gsl_vector* v, int n1) {
    if (n1 >= 0 && static_cast<std::size_t>(n1) <= v->size) return true;
    gsl_error("group size outside 0 .. vector size", __FILE__, __LINE__, GSL_EINVAL);
    return false;
}

// Needs n1 no larger than the vector, or the unsigned n2 would wrap; callers run split_valid
// first. With stride 2 and n1 = 4, the second group starts 8 doubles in.
GroupMoments group_moments(const gsl_vector* v, std::size_t n1) {
    const double* first = v->data;
    // An empty second group reads nothing; its start would lie past the end of a strided view.
    const double* second = n1 < v->size ? v->data + n1 * v->stride : v->data;
    GroupMoments g{};
    g.n1 = n1;
    g.n2 = v->size - n1;
    g.mean1 = gsl_stats_mean(first, v->stride, g.n1);
    g.mean2 = gsl_stats_mean(second, v->stride, g.n2);
    g.var1 = gsl_stats_variance(first, v->stride, g.n1);
    g.var2 = gsl_stats_variance(second, v->stride, g.n2);
    return g;
}

// Stat is fixed at compile time and sees each row as a view into m. A bad n1 is reported again for
// every row and leaves NaN in each element.
template <double (*Stat)(const gsl_vector*, int)> VectorPtr row_stats(const gsl_matrix* m, int n1) {
    VectorPtr t(gsl_vector_alloc(m->size1));
    for (std::size_t r = 0; r < m->size1; ++r) {
        const gsl_vector_const_view row = gsl_matrix_const_row(m, r);
        gsl_vector_set(t.get(), r, Stat(&row.vector, n1));
    }
    return t;
}

} // namespace

// The n - 1 divisors cancel out. y must be at least as long as x, whose size is used for both, and
// a constant vector gives 0 / 0, NaN.
double vector_correlation(const gsl_vector* x, const gsl_vector* y) {
    const double cov = gsl_stats_covariance(x->data, x->stride, y->data, y->stride, x->size);
    const double vx = gsl_stats_variance(x->data, x->stride, x->size);
    const double vy = gsl_stats_variance(y->data, y->stride, y->size);
    return cov / std::sqrt(vx * vy);
}

// Element (r, c) becomes sqrt(1 - rho) * m(r, c) + sqrt(rho) * z(c). With independent inputs of
// unit variance, the variance stays 1 and two rows correlate by rho: 0.25 gives weights of about
// 0.87 and 0.5. rho must lie in 0 to 1, and z needs an element for each column.
MatrixPtr add_column_correlation(const gsl_matrix* m, const gsl_vector* z, double rho) {
    VectorPtr shared(gsl_vector_alloc(z->size));
    gsl_vector_memcpy(shared.get(), z);
    gsl_vector_scale(shared.get(), std::sqrt(rho));
    const double own = std::sqrt(1 - rho);
    MatrixPtr result(gsl_matrix_alloc(m->size1, m->size2));
    gsl_matrix_memcpy(result.get(), m);
    for (std::size_t c = 0; c < m->size2; ++c) {
        gsl_vector_view col = gsl_matrix_column(result.get(), c);
        gsl_vector_scale(&col.vector, own);
        gsl_vector_add_constant(&col.vector, gsl_vector_get(shared.get(), c));
    }
    return result;
}

MatrixPtr add_column_constants(const gsl_matrix* m, const gsl_vector* v) {
    MatrixPtr result(gsl_matrix_alloc(m->size1, m->size2));
    gsl_matrix_memcpy(result.get(), m);
    for (std::size_t c = 0; c < m->size2; ++c) {
        gsl_vector_view col = gsl_matrix_column(result.get(), c);
        gsl_vector_add_constant(&col.vector, gsl_vector_get(v, c));
    }
    return result;
}

// Fractions pass: with 5 columns, 5.9 is accepted and 6.0 is not. NaN fails both comparisons.
bool column_number_valid(double number, std::size_t columns) {
    // Compared as a double first: converting an out-of-range or NaN value to an integer is
    // undefined.
    return number >= 1.0 && number < static_cast<double>(columns) + 1.0;
}

// Numbers count from 1, and order and repeats are kept: 3, 1, 3 gives a three-column matrix with
// the third column twice.
MatrixPtr select_columns(const gsl_matrix* m, const gsl_vector* v) {
    MatrixPtr result(gsl_matrix_alloc(m->size1, v->size));
    for (std::size_t c = 0; c < v->size; ++c) {
        const double number = gsl_vector_get(v, c);
        if (!column_number_valid(number, m->size2)) {
            gsl_error("column number out of range", __FILE__, __LINE__, GSL_EINVAL);
            return nullptr;
        }
        // The cast drops any fraction, so 3.7 reads column 3, at index 2.
        const auto source = static_cast<std::size_t>(number) - 1;
        const gsl_vector_const_view from = gsl_matrix_const_column(m, source);
        gsl_vector_view to = gsl_matrix_column(result.get(), c);
        gsl_vector_memcpy(&to.vector, &from.vector);
    }
    return result;
}

// fmt must consume exactly one double. An empty vector prints nothing, not even the line end.
void print_vector(const char* fmt, const gsl_vector* v, std::FILE* out) {
    for (std::size_t i = 0; i < v->size; ++i) {
        std::fprintf(out, fmt, gsl_vector_get(v, i));
        std::fputc(i + 1 < v->size ? ' ' : '\n', out);
    }
}

void print_matrix(const char* fmt, const gsl_matrix* m, std::FILE* out) {
    for (std::size_t r = 0; r < m->size1; ++r) {
        const gsl_vector_const_view row = gsl_matrix_const_row(m, r);
        print_vector(fmt, &row.vector, out);
    }
}

// Equals sqrt(b / a) times the population standard deviation, as (n - 1) * var / n turns the
// divisor into n. For values 1 and 3 with a = 1 and b = 4, var is 2 and the result 2.
double scaled_sd(const gsl_vector* v, int a, int b) {
    const auto n = static_cast<double>(v->size);
    const double var = gsl_stats_variance(v->data, v->stride, v->size);
    return std::sqrt(b * (n - 1) * var / (a * n));
}

double t_stat_pooled(const gsl_vector* v, int n1) {
    if (!split_valid(v, n1)) return GSL_NAN;
    const GroupMoments g = group_moments(v, static_cast<std::size_t>(n1));
    const auto n1d = static_cast<double>(g.n1);
    const auto n2d = static_cast<double>(g.n2);
    // For 1, 3, 5, 7, 9 with n1 = 2, the variances 2 and 4 pool to (2 + 8) / 3, and t is -5 /
    // sqrt(2.78) = -3.
    const double sp2 = ((n1d - 1) * g.var1 + (n2d - 1) * g.var2) / (n1d + n2d - 2);
    return (g.mean1 - g.mean2) / std::sqrt((1 / n1d + 1 / n2d) * sp2);
}

double t_stat_welch(const gsl_vector* v, int n1) {
    if (!split_valid(v, n1)) return GSL_NAN;
    const GroupMoments g = group_moments(v, static_cast<std::size_t>(n1));
    const auto n1d = static_cast<double>(g.n1);
    const auto n2d = static_cast<double>(g.n2);
    // Each variance is divided by its own group size instead of being pooled: the values 1, 3, 5,
    // 7, 9 with n1 = 2 give -5 / sqrt(1 + 4 / 3), about -3.27.
    return (g.mean1 - g.mean2) / std::sqrt(g.var1 / n1d + g.var2 / n2d);
}

VectorPtr row_t_stats_pooled(const gsl_matrix* m, int n1) {
    return row_stats<t_stat_pooled>(m, n1);
}

VectorPtr row_t_stats_welch(const gsl_matrix* m, int n1) {
    return row_stats<t_stat_welch>(m, n1);
}

// cutoff counts entries of columns, not columns of data: the first cutoff entries form group one.
// A bad column number gives nullptr, a bad cutoff a vector of NaN.
VectorPtr sample_t_stats(const gsl_matrix* data, const gsl_vector* columns, int cutoff) {
    const MatrixPtr sample = select_columns(data, columns);
    if (!sample) return nullptr;
    return row_t_stats_pooled(sample.get(), cutoff);
}

double theoretical_pvalue(double t, double nu) {
    // Doubling the lower tail at -|t| makes the test two-sided and keeps precision for large |t|,
    // where 1 minus the upper probability would round to 0.
    return 2 * gsl_cdf_tdist_P(-std::fabs(t), nu);
}
