// CXCommandLine: Orvanel's arguments, read in one place into the settings of a run, with the
// texts that describe them and the job file title they name.
#pragma once

#include "XString.h"

#include <string>
#include <variant>

struct CXCommandLine {
    bool help = false;
    bool version = false;
    // Without a title on the command line it is asked for on the console.
    bool titleGiven = false;
    CXString title;
    // Threads that evaluate null samples; 0 for every processor the run may use.
    int threads = 0;
};

// The most threads --threads accepts.
constexpr int kMaxThreads = 4096;

// Arguments that cannot be run; the entry point tells each kind in its own way.
struct CXCommandLineError {
    enum class Kind { UnknownOption, TooManyArguments, BadValue };
    Kind kind = Kind::UnknownOption;
    std::string argument; // the unknown option, or the option whose value is refused
    std::string value;    // the refused value (empty when it is missing)
};

// Options come before the title; "--" ends them, for a title that begins with '-'. Help and
// version win over any titles, since they run nothing.
std::variant<CXCommandLine, CXCommandLineError> ParseCommandLine(int argc,
                                                                 const char* const argv[]);

// "Orvanel" and the version of the build.
std::string VersionText();
// The line for an argument count that cannot be right.
std::string UsageText();
std::string UnknownOptionText(const std::string& option);
std::string BadValueText(const std::string& option, const std::string& value);
std::string HelpText();

// A title that ends in ".txt" names the job file itself unless title + ".txt" is there.
CXString JobFileTitle(const CXString& title);
