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
    const char* help;
    void (*set)(CXCommandLine&);
};

const Option kOptions[] = {
    {"-h", "--help", "print this help and exit", [](CXCommandLine& c) { c.help = true; }},
    {"", "--version", "print the version and exit", [](CXCommandLine& c) { c.version = true; }},
};

const Option* FindOption(std::string_view argument) {
    for (const Option& option : kOptions)
        if (argument == option.shortName || argument == option.longName) return &option;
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
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            ++i;
            break;
        }
        const Option* option = FindOption(argument);
        if (!option)
            return CXCommandLineError{CXCommandLineError::Kind::UnknownOption,
                                      std::string(argument)};
        option->set(line);
    }
    if (line.help || line.version) return line;
    const int titles = argc - i;
    if (titles > 1) return CXCommandLineError{CXCommandLineError::Kind::TooManyArguments, ""};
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

std::string HelpText() {
    std::string text = UsageText() +
                       "Runs every job of the job file FileTitle.txt and writes the run log\n"
                       "FileTitle.mtlog; a FileTitle ending in .txt names the job file itself\n"
                       "when FileTitle.txt does not exist. Without FileTitle, asks for it.\n"
                       "\n"
                       "Options:\n";
    for (const Option& option : kOptions) {
        std::string names = *option.shortName ? std::string(option.shortName) + ", " : "    ";
        names += option.longName;
        text += "  " + names + std::string(names.size() < 16 ? 16 - names.size() : 1, ' ') +
                option.help + "\n";
    }
    text += "  --              end of the options, for a FileTitle beginning with '-'\n"
            "\n"
            "Exit status: 0 when every job ran, 2 when a job failed, 1 when the run could\n"
            "not start. README.md of the Orvanel sources describes job files, data files\n"
            "and reports.\n";
    return text;
}

CXString JobFileTitle(const CXString& title) {
    const std::string_view given = title.GetPChar();
    constexpr std::string_view kExtension = ".txt";
    if (given.size() <= kExtension.size() || !EndsWith(given, kExtension)) return title;
    // As Start sees it: a folder of that name is no job file.
    const std::filesystem::path asTitle = std::string(given) + ".txt";
    std::error_code error;
    if (std::filesystem::exists(asTitle, error) && !std::filesystem::is_directory(asTitle, error))
        return title;
    return CXString(std::string(given.substr(0, given.size() - kExtension.size())).c_str());
}
