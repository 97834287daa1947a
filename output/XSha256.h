// SHA-256 of a text, as lower-case hex: the job record lists it for each file of the job's set,
// so that a reader (or `sha256sum`) can tell the files of one save from a mix of two.
#pragma once

#include <string>

std::string Sha256Hex(const std::string& text);
