// Data sets of the procedure suites written as rows of values, a gene a row, group A's arrays
// first.
#pragma once

#include "XMicroArray.h"

#include <vector>

using Matrix = std::vector<std::vector<double>>;

inline CXMicroArray MakeData(const Matrix& rows, int nA) {
    const int genes = static_cast<int>(rows.size());
    const int slides = static_cast<int>(rows[0].size());
    CXMicroArray data(genes, nA, slides - nA);
    for (int g = 1; g <= genes; ++g)
        for (int s = 1; s <= slides; ++s)
            data.Expression(g, s) = rows[g - 1][s - 1];
    return data;
}
