// The texts of the report's cells that depend on more than a plain format: the adjusted p-value
// with its marks, the statistic's decimals, the cross-validation counts and the spread.
#pragma once

#include "XString.h"

#include <vector>

// Integer part (towards zero) of log10(v) + 1; degenerate values (0, infinite, undefined) give
// -1000 or 1000 instead of an undefined conversion.
int IntegerLog10Plus1(double v);

// q printed with "%.8g", or, above 1 (a Bonferroni product), q / genes with "%10.8f" and the
// mark 'U'; then one '*' for each level that q does not exceed.
CXString AdjustedPValueText(double q, int genes, const std::vector<double>& levels);

// Decimals of the statistics column, from the largest statistic: 8 - IntegerLog10Plus1(s1),
// and 1 when that is negative or s1 is not positive.
int StatisticDecimals(double s1);

// Width of the count in a cross-validation column named with nameLength characters, which
// centres 'count/samples' under the name.
int RejectsWidth(int nameLength, int samples);

// The count right-aligned in the width, '/', the number of samples, and '+' when marked.
CXString RejectsText(int count, int width, int samples, bool marked);

// The spread of the per-sample rejection counts: their population standard deviation scaled by
// the square root of arrays kept over arrays left out; "NA" when none are left out.
CXString SpreadText(double sum, double sumOfSquares, int samples, int arrays, int leftOut);
