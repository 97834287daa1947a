// The reading of a value field, shared by the data file reader and the matrix readers so that a
// number reads to the same double whichever file holds it.
#pragma once

#include <string_view>

// from_chars reads a decimal number as strtod does, rounded to the nearest double, only while
// strtod's decimal point is '.' and the rounding mode is to nearest; a program may change both.
bool FromCharsReadsAsStrtod();

// The end of the number from_chars reads at `first`, with its value, or nullptr to leave the
// field to strtod: only short normal numbers and zeros are kept, since longer digit strings and
// subnormal values are where the two could part, and all that from_chars refuses (a leading '+'
// or white space, hex floats, overflows, "inf", "nan") goes to strtod as well.
const char* QuickNumber(const char* first, const char* end, double& value);

// The value of a whole field as atof reads it, when the field is wholly a finite number; `quick`
// says whether FromCharsReadsAsStrtod holds.
bool ReadWholeNumber(std::string_view field, bool quick, double& value);
