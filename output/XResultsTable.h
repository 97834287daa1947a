// The tidy results table of a job: tab-separated, one header line, one row per gene in report
// order, LF line ends, plain numbers; what R's read.delim and pandas.read_csv load as it is.
#pragma once

#include "XJobResults.h"

#include <ostream>

void WriteResultsTable(std::ostream& out, const CXJobResults& results);
