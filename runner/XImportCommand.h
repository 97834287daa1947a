// The import command: writes an expression matrix with its sample groups as a ".marr" data file
// of the two groups compared, group A's arrays first.
#pragma once

#include <ostream>
#include <string>

// Whether the arguments ask for the import command: "import" followed by more arguments (alone,
// "import" is still the title of a job file).
bool IsImportCommand(int argc, const char* const argv[]);

// Runs "import MATRIX --samples SHEET --groups A,B [--gene-column NAME] [--missing drop] -o OUT";
// 0 when the file was written, 1 with the message on `err` and no file otherwise.
int RunImportCommand(int argc, const char* const argv[], std::ostream& err);

// The usage of the import command, for --help.
std::string ImportUsageText();
