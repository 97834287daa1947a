// CXConsole: what Orvanel tells the user on the terminal: a line on standard output per job, and
// warnings on standard error about job lines that most likely do not say what their writer
// meant. The run log and the reports never hold them.
#pragma once

#include "XJobResults.h"
#include "XProcedureKind.h"
#include "XString.h"
#include "XTestKind.h"

#include <string>
#include <vector>

class CXConsole {
  public:
    // The texts of the warnings, each empty when there is nothing to warn of.

    // A test word that is none of its test's names, though its first letter selects that test.
    static std::string TestWordWarning(const CXString& word, const CXTestKind& kind, int power);
    static std::string ProcedureWordWarning(const CXString& word, const CXProcedureKind& kind);
    // A count written with thousands separators: the commas split it into several numbers.
    // `what` names the line, as in "permutations".
    static std::string SeparatorWarning(const char* what, const CXString& value);
    // A second word on a Permutations line, which takes none: bootstrap samples are asked for
    // on a Null samples line.
    static std::string PermutationWordWarning(const CXString& word, const CXString& count);
    static std::string SameReportWarning(const CXString& report, int earlierJob);
    // An output title such as ".05": most likely a level written without its leading 0.
    static std::string NumberTitleWarning(const CXString& title);
    // Genes whose values, taken to log2, include 0 or less: their statistics are undefined.
    static std::string UndefinedLogWarning(const CXString& dataFile, int genes);
    // Random null samples too few for the smallest adjusted p-value the table can give, (1 or
    // genes) / (null samples + 1), to reach the loosest level.
    static std::string FewNullSamplesWarning(int genes, int nullSamples, bool stepDown,
                                             const std::vector<std::string>& levels);
    // Genes that the report's count / null samples mark at a level the table's p-values miss.
    static std::string ReportMarksWarning(const CXJobResults& results);

    // Writes the warning, when there is one, as one line on standard error that names the job
    // file and the job's ordinal in it.
    static void Warn(const CXString& jobFile, int job, const std::string& text);

    // Once a run, when the system gave fewer worker threads than were asked for.
    static void WarnOfThreads(int started, int requested);

    // One line on standard output when a job ends: its ordinal and first line in the job file,
    // the report, how many genes each level rejects and the time; or that it failed, and why.
    static std::string JobDoneLine(const CXJobResults& results);
    static std::string JobFailedLine(int job, int line, const std::string& message);
    static void Say(const std::string& line);

    // The progress line of a running job, rewritten in place on standard error, and only when
    // that is a terminal (a log file or a pipe would collect every state of it).
    static bool ProgressShown();
    static std::string ProgressLine(int job, int jobs, const std::string& what, int step, int total,
                                    double secondsLeft);
    static void ShowProgress(const std::string& line);
    static void EndProgress();
};
