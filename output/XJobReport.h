// The job report (.uwy or .ub): the ranked gene table, its legend, the job's description and,
// after the cross-validation pass, its summary; all formed from the job's results record.
#pragma once

#include "XJobResults.h"
#include "XString.h"
#include "XTable.h"

#include <ostream>
#include <vector>

// The report's table of genes in report order; its cross-validation columns stay hidden until
// the record holds the rejections of that pass.
CXTable ReportTable(const CXJobResults& r);
// The cross-validation summary: each sample's rejections per level, their mean and spread.
CXTable CrossValidationTable(const CXJobResults& r);
void WriteJobReport(std::ostream& out, const CXJobResults& r);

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
