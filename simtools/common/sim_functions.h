// Matrix, statistics and printing functions shared by the simulation tools.
// Matrices hold one row per gene and one column per slide; every builder returns a new owner.
#pragma once

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_permutation.h>
#include <gsl/gsl_rng.h>
#include <gsl/gsl_vector.h>

#include <cstddef>
#include <cstdio>
#include <memory>

struct GslMatrixFree {
    void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};
struct GslVectorFree {
    void operator()(gsl_vector* v) const { gsl_vector_free(v); }
};
struct GslRngFree {
    void operator()(gsl_rng* r) const { gsl_rng_free(r); }
};
struct GslPermutationFree {
    void operator()(gsl_permutation* p) const { gsl_permutation_free(p); }
};

using MatrixPtr = std::unique_ptr<gsl_matrix, GslMatrixFree>;
using VectorPtr = std::unique_ptr<gsl_vector, GslVectorFree>;
using RngPtr = std::unique_ptr<gsl_rng, GslRngFree>;
using PermutationPtr = std::unique_ptr<gsl_permutation, GslPermutationFree>;

// Pearson correlation with sample (n - 1) covariance and variances.
double vector_correlation(const gsl_vector* x, const gsl_vector* y);

// Element (r, c) becomes sqrt(1 - rho) * m(r, c) + sqrt(rho) * z(c).
MatrixPtr add_column_correlation(const gsl_matrix* m, const gsl_vector* z, double rho);

// v(c) is added to every element of column c.
MatrixPtr add_column_constants(const gsl_matrix* m, const gsl_vector* v);

// True when the 1-based column number, truncated to an integer, names one of `columns` columns.
bool column_number_valid(double number, std::size_t columns);

// Column c of the result is column v(c) - 1 of m (v holds 1-based column numbers, truncated).
// An invalid column number goes to GSL's error handler; the result is then empty.
MatrixPtr select_columns(const gsl_matrix* m, const gsl_vector* v);

// Every element but the last is followed by one space, the last by a line end.
void print_vector(const char* fmt, const gsl_vector* v, std::FILE* out = stdout);
void print_matrix(const char* fmt, const gsl_matrix* m, std::FILE* out = stdout);

// sqrt(b * (N - 1) * var(v) / (a * N)) for a vector of size N.
double scaled_sd(const gsl_vector* v, int a, int b);

// Two-sample t statistics of the first n1 elements against the rest, with pooled or separate
// variances. n1 outside 0 .. size(v) goes to GSL's error handler and gives NaN.
double t_stat_pooled(const gsl_vector* v, int n1);
double t_stat_welch(const gsl_vector* v, int n1);

// One statistic per row of m.
VectorPtr row_t_stats_pooled(const gsl_matrix* m, int n1);
VectorPtr row_t_stats_welch(const gsl_matrix* m, int n1);

// Pooled t statistics of the sample whose slides the 1-based column numbers in `columns` pick.
VectorPtr sample_t_stats(const gsl_matrix* data, const gsl_vector* columns, int cutoff);

// Two-sided p-value of t under Student's t distribution with nu degrees of freedom.
double theoretical_pvalue(double t, double nu);
