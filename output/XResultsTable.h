// The tidy results table of a job: tab-separated, one header line, one row per gene in report
// order, LF line ends, plain numbers; what R's read.delim and pandas.read_csv load as it is.
#pragma once

#include "XJobResults.h"

#include <ostream>
#include <string>
#include <vector>

void WriteResultsTable(std::ostream& out, const CXJobResults& results);
// The table's columns of the group means, mean_<group> for every group in order, as its header
// names them: for the packages, whose records name the means alike.
std::vector<std::string> MeanColumns(const CXJobResults& results);
