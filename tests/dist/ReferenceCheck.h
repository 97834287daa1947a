// Checks shared by the special-function tests: closeness to a reference value with its tolerance,
// and the message a call fails with.
#pragma once

#include "XException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>

// |value - ref| <= tol |ref|, or <= tol when ref is 0.
inline ::testing::AssertionResult Close(double value, double ref, double tol) {
    const double err = std::fabs(value - ref);
    const double bound = ref == 0.0 ? tol : tol * std::fabs(ref);
    if (err <= bound) return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << std::setprecision(17) << value << " differs from " << ref << " by " << err << " (allowed "
       << bound << ")";
    return ::testing::AssertionFailure() << os.str();
}

inline std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CXException& e) {
        return e.GetMessage();
    }
    return "(no exception)";
}
