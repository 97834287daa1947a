// The value of a field: from_chars where it agrees with strtod, strtod through AtofWhole elsewhere.
#include "XNumberText.h"

#include "XString.h"

#include <cfenv>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {
constexpr std::ptrdiff_t kLongestQuickField = 24; // "-2.2250738585072014e-308"
} // namespace

bool FromCharsReadsAsStrtod() {
    const char* const point = std::localeconv()->decimal_point;
    return point[0] == '.' && point[1] == 0 && std::fegetround() == FE_TONEAREST;
}

const char* QuickNumber(const char* first, const char* end, double& value) {
    double x = 0;
    const std::from_chars_result r = std::from_chars(first, end, x);
    // The limit is inclusive and counts the characters the number took, not the length of the
    // field: 24 pass, 25 go to strtod.
    if (r.ec != std::errc() || r.ptr - first > kLongestQuickField) return nullptr;
    if (!std::isfinite(x) || (x != 0 && std::fabs(x) < DBL_MIN)) return nullptr;
    value = x;
    return r.ptr;
}

bool ReadWholeNumber(std::string_view field, bool quick, double& value) {
    const char* const end = field.data() + field.size();
    // The number must reach the end of the field. In "1.5x" it stops before the x, so AtofWhole
    // decides, although value already holds 1.5.
    if (quick && !field.empty() && QuickNumber(field.data(), end, value) == end) return true;
    // A view need not end in a zero byte, so its characters are copied into a string of the same
    // length.
    CXString text(' ', static_cast<int>(field.size()));
    std::memcpy(text.GetPChar(), field.data(), field.size());
    return AtofWhole(text, value);
}
