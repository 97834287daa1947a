// The picture of a job's results: one self-contained SVG file (no scripts, fonts or other files)
// with a volcano plot, the histogram of the raw p-values and, after cross-validation, the
// stability of the top-ranked genes.
#pragma once

#include "XJobResults.h"

#include <ostream>

// Writes the SVG document of the job's results. Genes whose statistic, fold change or p-values
// are undefined are left out and counted in a note; every other gene is one point element with
// a <title> (its name, log2 fold change, raw and adjusted p-value) inside <g id="points">. Above
// 50,000 genes, genes that are significant at no level and fall on the pixel of an earlier one
// are merged into its point, whose title counts them.
void WriteJobPicture(std::ostream& out, const CXJobResults& results);
