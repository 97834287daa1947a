// Command-line and file conventions shared by the simulation tools: argument conversion, help
// texts, reading text matrices and printing statistic vectors.
#pragma once

#include "sim_functions.h"

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>

// Decimal conversions without validation; a non-numeric text reads as 0, an out-of-range
// integer as the nearest representable one.
int arg_int(const char* text);
double arg_double(const char* text);
unsigned long arg_seed(const char* text);

// Writes the help text to standard output and returns the exit status of a wrong call (1).
int print_help(std::initializer_list<const char*> pieces);

// Reads rows x cols numbers in row-major order from path ("-" is standard input when
// dash_is_stdin). On failure returns null and puts a one-line reason into why.
// Dimensions come from the command line, so they are checked before anything is allocated.
MatrixPtr read_text_matrix(const char* path, int rows, int cols, bool dash_is_stdin,
                           std::string& why);

// read_text_matrix that ends the tool with "tool: reason" on standard error and status 1.
MatrixPtr load_matrix(const char* tool, const char* path, int rows, int cols, bool dash_is_stdin);

// load_matrix of a permutation file whose entries must all name columns 1 .. slidenum.
MatrixPtr load_permutations(const char* tool, const char* path, int rows, int cols, int slidenum);

// Prints every value with "%f " (each followed by one space, no line end).
void print_values(const gsl_vector* v, std::FILE* out = stdout);

// Prints the two-sided p-value of every statistic under t(nu) with "%f " (no line end).
void print_pvalues(const gsl_vector* t, double nu, std::FILE* out = stdout);
