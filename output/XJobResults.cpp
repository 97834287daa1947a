// CXJobResults: the number form shared by the results table and the job record.
#include "XJobResults.h"

#include <charconv>
#include <cmath>

std::string PlainNumber(double value) {
    if (std::isnan(value)) return "NA";
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}
