// The job record: a small JSON document that says how a job ran (its place in the job file, the
// data, the test and procedure with their settings, the files written, the version and the time).
#pragma once

#include "XJobResults.h"

#include <ostream>

void WriteJobRecord(std::ostream& out, const CXJobResults& results);
