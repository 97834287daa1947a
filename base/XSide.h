// ESide: the alternative a test is asked for, and the one rule that turns a signed statistic
// (group A minus group B) into one where larger is more evidence for that alternative.
#pragma once

#include <cmath>
#include <type_traits>

enum class ESide { TwoSided, Upper, Lower };

// The job-file word of a one-sided alternative; none for two-sided.
inline const char* SideWord(ESide side) {
    if (side == ESide::Upper) return "upper";
    if (side == ESide::Lower) return "lower";
    return "";
}

// A floating-point value loses its sign as std::fabs takes it, for NaN and -0 too.
template <typename T> T Oriented(T signedValue, ESide side) {
    if (side == ESide::Upper) return signedValue;
    if (side == ESide::Lower) return -signedValue;
    if constexpr (std::is_floating_point_v<T>) return std::fabs(signedValue);
    return signedValue < 0 ? -signedValue : signedValue;
}
