// CXStringVector: owns its strings and copies them deeply.
#include "XStringVector.h"

#include <algorithm>

// Allocates max(n, 1) strings but counts max(n, 0), so a size of 0 or less still owns one string
// while GetStrings gives 0; copying and resizing keep this rule.
CXStringVector::CXStringVector(int n)
    : strings(new CXString[static_cast<std::size_t>(std::max(n, 1))]), count(std::max(n, 0)) {}

CXStringVector::CXStringVector(const CXStringVector& other) : CXStringVector(other.count) {
    for (int i = 0; i < count; ++i)
        strings[i] = other.strings[i];
}

CXStringVector& CXStringVector::operator=(const CXStringVector& other) {
    if (this == &other) return *this;
    if (other.count != count) ReSetStrings(other.count);
    for (int i = 0; i < count; ++i)
        strings[i] = other.strings[i];
    return *this;
}

// A change of size discards the old strings and leaves empty ones; with n equal to count they stay
// untouched.
void CXStringVector::ReSetStrings(int n) {
    if (n == count) return;
    strings.reset(new CXString[static_cast<std::size_t>(std::max(n, 1))]);
    count = std::max(n, 0);
}
