// A gene's values for the statistic tests, written as a list: slide p at position p - 1.
#pragma once

#include "XSVector.h"

#include <vector>

inline CXSVector Gene(const std::vector<double>& values) {
    CXSVector v(static_cast<int>(values.size()));
    for (std::size_t s = 0; s < values.size(); ++s)
        v.GetAt(static_cast<int>(s) + 1) = values[s];
    return v;
}
