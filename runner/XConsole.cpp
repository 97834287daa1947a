// CXConsole: the names by which the job lines may call each test and procedure, the warnings
// about words and counts that fall outside them, and the one place that writes a warning.
#include "XConsole.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <string>

namespace {
// A word as the names below are written: lower case, without '-' and '_', so that "t-test",
// "T_Test" and "ttest" are one name.
std::string Plain(const CXString& word) {
    std::string plain;
    for (int i = 0; i < word.GetLength(); ++i) {
        // tolower is undefined for a negative char, so bytes above 127 have to pass through
        // unsigned char.
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c != '-' && c != '_') plain += static_cast<char>(std::tolower(c));
    }
    return plain;
}

std::string Quoted(const CXString& text) {
    return std::string("\"") + text.GetPChar() + "\"";
}

// Digits grouped in threes by commas, as in 1,000 or 10,000,000.
bool IsGroupedNumber(const std::string& word) {
    const std::size_t comma = word.find(',');
    // One to three digits stand before the first comma, and from there on the word is made of
    // fours, a comma and three digits. "10,000,000" has its comma at 2 and 8 characters from it
    // on, so it passes; "1,2" has only 2 and fails.
    if (comma == std::string::npos || comma == 0 || comma > 3) return false;
    if ((word.size() - comma) % 4 != 0) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const bool commaPlace = i >= comma && (i - comma) % 4 == 0;
        const bool digit = word[i] >= '0' && word[i] <= '9';
        if (commaPlace ? word[i] != ',' : !digit) return false;
    }
    return true;
}

// The first word of the value, cut at spaces, that is a grouped number; empty when none is,
// before a comment. A comma after the word separates it from the next number.
std::string GroupedNumber(const CXString& value) {
    const std::string text = value.GetPChar();
    std::size_t begin = 0;
    while ((begin = text.find_first_not_of(' ', begin)) != std::string::npos) {
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        std::string word = text.substr(begin, end - begin);
        if (word.compare(0, 2, "//") == 0) return "";
        while (!word.empty() && word.back() == ',')
            word.pop_back();
        if (IsGroupedNumber(word)) return word;
        begin = end;
    }
    return "";
}
} // namespace

std::string CXConsole::TestWordWarning(const CXString& word, const CXTestKind& kind, int power) {
    if (kind.IsNamedBy(Plain(word), std::string(word.GetPChar(), word.GetLength()))) return "";
    return "test method " + Quoted(word) + " selects " + kind.ConsoleName(power) +
           " by its first letter; write \"" + kind.Word(power) + "\" if that is what you mean.";
}

std::string CXConsole::ProcedureWordWarning(const CXString& word, const CXProcedureKind& kind) {
    const std::string plain = Plain(word);
    for (const std::string& name : kind.words)
        if (plain == name) return "";
    return "procedure " + Quoted(word) + " selects the " + kind.title +
           " procedure by its first letter; write \"" + kind.word + "\" if that is what you mean.";
}

std::string CXConsole::SeparatorWarning(const char* what, const CXString& value) {
    const std::string number = GroupedNumber(value);
    if (number.empty()) return "";
    std::string parts;
    std::string whole;
    // For "10,000" parts becomes "10, 000", the two numbers as the job line is read, and whole
    // becomes "10000".
    for (const char c : number) {
        parts += c == ',' ? std::string(", ") : std::string(1, c);
        if (c != ',') whole += c;
    }
    return std::string(what) + " \"" + number + "\" is read as " + parts +
           " (commas separate numbers); write " + whole + " for one number.";
}

std::string CXConsole::PermutationWordWarning(const CXString& word, const CXString& count) {
    return "permutations take no second word: " + Quoted(word) +
           " is ignored; for bootstrap samples write \"Null samples: " + count.GetPChar() + " R\".";
}

std::string CXConsole::SameReportWarning(const CXString& report, int earlierJob) {
    return std::string("its report ") + report.GetPChar() + " is also that of job " +
           std::to_string(earlierJob) + "; give one of them an output title of its own.";
}

std::string CXConsole::NumberTitleWarning(const CXString& title) {
    double value = 0;
    // The length test comes first, so that title[0] is there to read. The whole title has to be a
    // number: ".05" gets the advice to write "0.05", while ".05b" is left alone as a title.
    if (title.GetLength() < 2 || title[0] != '.' || !AtofWhole(title, value)) return "";
    return Quoted(title) + " is taken as the output title, since only words that begin with a " +
           "digit are levels; write \"0" + title.GetPChar() + "\" if it is a level.";
}

std::string CXConsole::UndefinedLogWarning(const CXString& dataFile, int genes) {
    if (genes == 0) return "";
    return std::to_string(genes) + (genes == 1 ? " gene" : " genes") + " of " +
           dataFile.GetPChar() +
           " have values of 0 or below, which have no log2: their statistics and p-values are "
           "undefined.";
}

namespace {
// The smallest adjusted p-value the results table can give over B random null samples.
double Floor(int genes, long long nullSamples, bool stepDown) {
    // A count of 0 gives the smallest p-value there is; step-down keeps it, and otherwise
    // Bonferroni scales it by the number of genes. FewNullSamplesWarning spells out the same two
    // formulas in its text, so both places have to change together.
    const double p = ResampledPValue(0, nullSamples);
    return stepDown ? p : BonferroniPValue(genes, p);
}

// The fewest null samples whose floor reaches the level; -1 beyond 10^15.
long long NullSamplesFor(int genes, double level, bool stepDown) {
    // Solves 1 / (b + 1) = level, or genes / (b + 1) = level, for b: 1000 genes at level 0.05
    // without step-down give 1000 / 0.05 - 1 = 19999.
    const double estimate = std::ceil((stepDown ? 1.0 : genes) / level) - 1;
    // Negated so that NaN is caught as well. A level of 0 divides to infinity and also ends here,
    // before the cast to long long, which could not hold it.
    if (!(estimate < 1e15)) return -1;
    long long b = std::max(1LL, static_cast<long long>(estimate));
    // Rounding may leave the estimate slightly off, so it moves up until Floor itself reaches the
    // level, then down while one sample fewer still does. The count therefore agrees with the
    // comparison FewNullSamplesWarning makes.
    while (Floor(genes, b, stepDown) > level)
        ++b;
    while (b > 1 && Floor(genes, b - 1, stepDown) <= level)
        --b;
    return b;
}

std::string Short(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}
} // namespace

std::string CXConsole::FewNullSamplesWarning(int genes, int nullSamples, bool stepDown,
                                             const std::vector<std::string>& levels) {
    if (nullSamples < 1 || levels.empty()) return "";
    std::size_t loosest = 0;
    // Only the largest level matters: if the floor reaches it, a rejection is possible and no
    // warning is due; if not, the floor lies above the smaller levels too. Of equal levels the
    // first is kept.
    for (std::size_t v = 1; v < levels.size(); ++v)
        if (std::atof(levels[v].c_str()) > std::atof(levels[loosest].c_str())) loosest = v;
    const double level = std::atof(levels[loosest].c_str());
    // Without step-down, 1000 genes and 999 null samples give min(1, 1000 / 1000) = 1, which is
    // above a level of 0.05 and leads to the warning.
    const double floor = Floor(genes, nullSamples, stepDown);
    if (floor <= level) return "";
    const long long needed = NullSamplesFor(genes, level, stepDown);
    const std::string b = std::to_string(nullSamples);
    const std::string formula = stepDown
                                    ? "1 / (" + b + " + 1)"
                                    : "min(1, " + std::to_string(genes) + " / (" + b + " + 1))";
    return "no gene can be rejected: with " + b +
           " null samples the smallest adjusted p-value is " + formula + " = " + Short(floor) +
           ", above every level; rejecting at " + levels[loosest] + " takes " +
           (needed < 0 ? std::string("more than 10^15") : "at least " + std::to_string(needed)) +
           " null samples.";
}

std::string CXConsole::ReportMarksWarning(const CXJobResults& r) {
    int marked = 0;
    for (const CXGeneResult& row : r.rows)
        for (const std::string& text : r.levels) {
            const double level = std::atof(text.c_str());
            // The report's p-value can be the lower one: 50 of 1000 null samples give 0.05, marked
            // at 0.05, while the table has 51 / 1001 = 0.05095. The negated test also counts a
            // gene whose adjP is NaN.
            if (row.reportAdjP <= level && !(row.adjP <= level)) {
                ++marked;
                // One such level is enough, so that a gene is counted once.
                break;
            }
        }
    if (marked == 0) return "";
    return "the report marks " + std::to_string(marked) + (marked == 1 ? " gene" : " genes") +
           " at a level that the results table does not: the report's p-values are count / " +
           "null samples, the table's (count + 1) / (null samples + 1), which counts the observed "
           "assignment as one of the null samples; the rejections counted on standard output are "
           "the table's. More null samples narrow the difference.";
}

void CXConsole::Warn(const CXString& jobFile, int job, const std::string& text) {
    // The functions that build the texts return an empty one when there is nothing to warn of, so
    // a caller can pass the result on unchecked.
    if (text.empty()) return;
    std::cerr << "Orvanel: warning: " << jobFile << ": job " << job << ": " << text << '\n';
}

void CXConsole::WarnOfThreads(int started, int requested) {
    std::cerr << "Orvanel: warning: only " << started << " of " << requested
              << " threads could be started; the jobs run on " << started << ".\n";
}

std::string CXConsole::JobDoneLine(const CXJobResults& r) {
    std::string line = "Orvanel: job " + std::to_string(r.jobNumber) + " (line " +
                       std::to_string(r.firstLine) + ") done: " + r.report + "; rejected at";
    for (std::size_t v = 0; v < r.levels.size(); ++v) {
        const double level = std::atof(r.levels[v].c_str());
        int rejected = 0;
        // An undefined p-value (NaN) compares false and so is not counted as rejected.
        for (const CXGeneResult& row : r.rows)
            if (row.adjP <= level) ++rejected;
        line += (v > 0 ? ", " : " ") + r.levels[v] + ": " + std::to_string(rejected);
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "; %.2f s", r.wallSeconds);
    return line + seconds;
}

std::string CXConsole::JobFailedLine(int job, int line, const std::string& message) {
    return "Orvanel: job " + std::to_string(job) + " (line " + std::to_string(line) +
           ") failed: " + message;
}

void CXConsole::Say(const std::string& line) {
    // endl flushes, so the line appears at once even when standard output is a file or a pipe.
    std::cout << line << std::endl;
}

bool CXConsole::ProgressShown() {
    // Asked once and kept, so the answer holds for the rest of the process.
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    return terminal;
}

std::string CXConsole::ProgressLine(int job, int jobs, const std::string& what, int step, int total,
                                    double secondsLeft) {
    // 100.0 makes the product a double, which avoids integer division and overflow; a total of 0
    // shows as 0 percent.
    const double percent = total > 0 ? 100.0 * step / total : 0;
    // Rounds to the nearest second; a negative or NaN estimate shows as 0.
    const long long left = secondsLeft > 0 ? static_cast<long long>(secondsLeft + 0.5) : 0;
    char text[64];
    // From an hour on the seconds are dropped: 3725 s shows as "1 h 02 min", while 125 s shows as
    // "2 min 05 s". The percentage has a fixed width, so that the text after it doesn't shift as
    // it grows.
    if (left >= 3600)
        std::snprintf(text, sizeof text, "%3.0f%%, about %lld h %02lld min left", percent,
                      left / 3600, left % 3600 / 60);
    else
        std::snprintf(text, sizeof text, "%3.0f%%, about %lld min %02lld s left", percent,
                      left / 60, left % 60);
    return "job " + std::to_string(job) + " of " + std::to_string(jobs) + ": " + what + ": " + text;
}

void CXConsole::ShowProgress(const std::string& line) {
    // Back to the start of the line, the new text, and the rest of the old one cleared.
    std::cerr << '\r' << line << "\x1b[K" << std::flush;
}

void CXConsole::EndProgress() {
    // Leaves the cursor at the start of an emptied line, ready for the next message.
    std::cerr << "\r\x1b[K" << std::flush;
}
