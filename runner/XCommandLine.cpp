// CXCommandLine: the options table, the parser over it, the help texts drawn from it, and the
// job file title of an argument.
#include "XCommandLine.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace {
// One table feeds both the parser and the help, so that neither can name an option the other
// does not know.
struct Option {
    const char* shortName; // empty when the option has none
    const char* longName;
    const char* valueName; // empty for an option without a value
    const char* help;
    // Null in a row that has setValue, so ParseCommandLine tests setValue before it calls this.
    void (*set)(CXCommandLine&);
    // For an option with a value: false when the value is refused.
    bool (*setValue)(CXCommandLine&, std::string_view);
};

// A count of threads in plain digits, 1..kMaxThreads: no sign, no spaces, no exponent.
bool SetThreads(CXCommandLine& line, std::string_view value) {
    // The largest count, 4096, has four digits, so a longer value is refused unread and n can't
    // pass 9999, far from overflow. Leading zeros count as digits: "0004" reads as 4, "00004" is
    // refused.
    if (value.empty() || value.size() > 4) return false;
    int n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // Also turns away a value of zeros, which would otherwise store the 0 that stands for every
    // processor.
    if (n < 1 || n > kMaxThreads) return false;
    line.threads = n;
    return true;
}

// Each row fills exactly one of set and setValue, and has a valueName just where it has setValue:
// FindOption goes by valueName to look for an attached value, ParseCommandLine by setValue to ask
// for one. HelpText lists the rows in this order. A short name that takes a value claims every
// argument that begins with it, so a later row could not use "-jx".
const Option kOptions[] = {
    {"-h", "--help", "", "print this help and exit", [](CXCommandLine& c) { c.help = true; },
     nullptr},
    {"", "--version", "", "print the version and exit", [](CXCommandLine& c) { c.version = true; },
     nullptr},
    {"-j", "--threads", "N", "evaluate null samples on N threads (default: all processors)",
     nullptr, SetThreads},
};

// The option an argument names, and the value attached to it ("--threads=4", "-j4"), if any.
const Option* FindOption(std::string_view argument, std::string_view& attached, bool& hasValue) {
    // Stays false on a match of the bare name, which tells ParseCommandLine to look for the value
    // in the next argument.
    hasValue = false;
    for (const Option& option : kOptions) {
        if (argument == option.shortName || argument == option.longName) return &option;
        // Options without a value match whole or not at all: "--help=x" and "-hx" are unknown
        // options.
        if (!*option.valueName) continue;
        const std::string_view longName = option.longName;
        // substr stops at the end of a shorter argument, so no length test is needed. "--threads="
        // matches with an empty value, which SetThreads then refuses.
        if (argument.substr(0, longName.size() + 1) == std::string(longName) + "=") {
            attached = argument.substr(longName.size() + 1);
            hasValue = true;
            return &option;
        }
        const std::string_view shortName = option.shortName;
        // The size test leaves a bare "-j" to the equality above. All that follows the short name
        // is the value: "-j4" gives "4", and "-j=4" gives "=4", which SetThreads refuses.
        if (!shortName.empty() && argument.size() > shortName.size() &&
            argument.substr(0, shortName.size()) == shortName) {
            attached = argument.substr(shortName.size());
            hasValue = true;
            return &option;
        }
    }
    return nullptr;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
} // namespace

std::variant<CXCommandLine, CXCommandLineError> ParseCommandLine(int argc,
                                                                 const char* const argv[]) {
    CXCommandLine line;
    int i = 1;
    // A lone "-" enters the loop too and fails as an unknown option; an empty argument ends the
    // loop and counts as a title.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            ++i;
            break;
        }
        std::string_view value;
        bool hasValue = false;
        const Option* option = FindOption(argument, value, hasValue);
        if (!option)
            return CXCommandLineError{CXCommandLineError::Kind::UnknownOption,
                                      std::string(argument), ""};
        if (!option->setValue) {
            option->set(line);
            continue;
        }
        // Without an attached value the next argument is taken whatever it looks like: "--threads
        // --help" fails with "--help" as the refused value. When the option is the last argument
        // there is nothing to take, and it fails with an empty value.
        if (!hasValue && i + 1 < argc) {
            value = argv[++i];
            hasValue = true;
        }
        // setValue runs only when a value was found. A repeated option overwrites the earlier
        // setting, so the last one counts.
        if (!hasValue || !option->setValue(line, value))
            return CXCommandLineError{CXCommandLineError::Kind::BadValue, option->longName,
                                      std::string(value)};
    }
    // Comes before the titles are counted, so "--help a b" is accepted. A bad option on either
    // side of --help is still an error, because the loop has returned by then.
    if (line.help || line.version) return line;
    const int titles = argc - i;
    if (titles > 1) return CXCommandLineError{CXCommandLineError::Kind::TooManyArguments, "", ""};
    if (titles == 1) {
        line.titleGiven = true;
        line.title = argv[i];
    }
    return line;
}

std::string VersionText() {
    return "Orvanel " ORVANEL_VERSION;
}

std::string UsageText() {
    return "Usage: Orvanel [FileTitle]\n";
}

std::string UnknownOptionText(const std::string& option) {
    return "Orvanel: unknown option: " + option + "\n" + UsageText() +
           "Run 'Orvanel --help' for the options.\n";
}

std::string BadValueText(const std::string& option, const std::string& value) {
    // An empty value, whether missing or given as "--threads=", leaves out the "not '...'" part.
    return "Orvanel: " + option + " takes a whole number of threads from 1 to " +
           std::to_string(kMaxThreads) + (value.empty() ? "" : ", not '" + value + "'") + "\n" +
           UsageText() + "Run 'Orvanel --help' for the options.\n";
}

std::string HelpText() {
    std::string text = UsageText() +
                       "Runs every job of the job file FileTitle.txt and writes the run log\n"
                       "FileTitle.mtlog; a FileTitle ending in .txt names the job file itself\n"
                       "when FileTitle.txt does not exist. Without FileTitle, asks for it.\n"
                       "\n"
                       "Options:\n";
    for (const Option& option : kOptions) {
        // Four blanks take the place of "-x, ", so that the long names line up.
        std::string names = *option.shortName ? std::string(option.shortName) + ", " : "    ";
        names += option.longName;
        if (*option.valueName) names += std::string(" ") + option.valueName;
        // Pads the names to 20 characters, so that the help texts line up: "-j, --threads N" has
        // 15 and gets 5 blanks. Names of 20 or more get one blank, which keeps them apart from the
        // help.
        text += "  " + names + std::string(names.size() < 20 ? 20 - names.size() : 1, ' ') +
                option.help + "\n";
    }
    // Written by hand because ParseCommandLine handles "--" outside the table; its blanks match
    // the padding above.
    text += "  --                  end of the options, for a FileTitle beginning with '-'\n"
            "\n"
            "Job file: jobs of 'Keyword: value' lines, each job closed by a line ';'. The\n"
            "first letter of the keyword selects it; other lines are comments.\n"
            "  Data file: TITLE [raw]       TITLE.marr; raw values are taken to log2\n"
            "                               (PREV keeps the data set in memory)\n"
            "  Test method: t|KS|CM|L p|E [norm]|W|B|R [upper|lower]\n"
            "                               R: Wilcoxon rank sum; upper or lower: one-sided\n"
            "                               alternative of the t, Welch and Wilcoxon tests\n"
            "  Multiple testing procedure: WY|Bonferroni [estimate]\n"
            "  Null samples: N [R]          N null samples (R: bootstrap); 'all': every split\n"
            "  Permutations: N|all\n"
            "  Cross-validation: J [kA [kB]]\n"
            "  Seeds: S1 S2 S3 S4 [fresh]   fresh: the same stream wherever the job stands\n"
            "  Report: LEVEL[/SHARE]... [TITLE]\n"
            "  Groups: SHEET A B            with a matrix: sample sheet or CLS file, groups\n"
            "  Identifiers: COLUMN          with a matrix: the gene-name column\n"
            "  Undefined values: drop       with a matrix: drop genes with missing values\n"
            "\n"
            "Data files:\n"
            "  .marr  a header line, then per gene its name and one value per array; the\n"
            "         header gives the two groups' array counts (and names), or one label\n"
            "         per column\n"
            "  .csv .tsv .txt .gct  an expression matrix (genes in rows, a header of sample\n"
            "         names) with a Groups line naming a sample sheet or CLS file and the\n"
            "         groups A and B\n"
            "\n"
            "Orvanel import MATRIX --samples SHEET --groups A,B [--gene-column NAME]\n"
            "               [--missing drop] -o OUT.marr\n"
            "  writes a CSV, TSV or GCT expression matrix as a data file of groups A and B\n"
            "  (A's arrays first); SHEET is a sample sheet (sample and group columns) or\n"
            "  the GCT's CLS file. Errors go to standard error with exit status 1.\n"
            "\n"
            "Exit status: 0 when every job ran, 2 when a job failed, 1 when the run could\n"
            "not start or could not write its run log. README.md (installed in\n"
            "share/doc/orvanel) and the man page Orvanel(1) describe job files, data files\n"
            "and reports.\n";
    return text;
}

CXString JobFileTitle(const CXString& title) {
    const std::string_view given = title.GetPChar();
    constexpr std::string_view kExtension = ".txt";
    // A title of just ".txt" stays as it is, since cutting the extension would leave nothing.
    if (given.size() <= kExtension.size() || !EndsWith(given, kExtension)) return title;
    // As Start sees it: a folder of that name is no job file.
    const std::filesystem::path asTitle = std::string(given) + ".txt";
    std::error_code error;
    // The error_code overloads return false on failure instead of throwing, so a path whose
    // existence can't be determined counts as absent. For "runs.txt": if a file runs.txt.txt is
    // there the title stays, otherwise it becomes "runs".
    if (std::filesystem::exists(asTitle, error) && !std::filesystem::is_directory(asTitle, error))
        return title;
    return CXString(std::string(given.substr(0, given.size() - kExtension.size())).c_str());
}
