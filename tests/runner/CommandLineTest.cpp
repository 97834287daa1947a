// The command line: which arguments are options, titles or errors, and which title names which
// job file.
#include "XCommandLine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
enum class Outcome { Prompt, Title, Help, Version, UnknownOption, TooMany, BadValue };

struct ParseCase {
    std::vector<const char*> args; // after the program name
    Outcome outcome;
    std::string detail; // the title, the unknown option, or the refused value
    int threads = 0;    // as parsed, with a title or a prompt
};

struct Parsed {
    Outcome outcome;
    std::string detail;
    int threads = 0;
};

// Runs the parser on the arguments and tells what it made of them.
Parsed Parse(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"Orvanel"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    const auto parsed = ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    if (const auto* error = std::get_if<CXCommandLineError>(&parsed)) {
        if (error->kind == CXCommandLineError::Kind::TooManyArguments)
            return {Outcome::TooMany, ""};
        if (error->kind == CXCommandLineError::Kind::BadValue)
            return {Outcome::BadValue, error->argument + " " + error->value};
        return {Outcome::UnknownOption, error->argument};
    }
    const CXCommandLine& line = std::get<CXCommandLine>(parsed);
    if (line.help) return {Outcome::Help, ""};
    if (line.version) return {Outcome::Version, ""};
    if (!line.titleGiven) return {Outcome::Prompt, "", line.threads};
    return {Outcome::Title, line.title.GetPChar(), line.threads};
}
} // namespace

TEST(CommandLine, ParsesOptionsTitlesAndErrors) {
    const ParseCase cases[] = {
        {{}, Outcome::Prompt, ""},
        {{"jobs"}, Outcome::Title, "jobs"},
        // An empty title is a title; the runner refuses it with its own message.
        {{""}, Outcome::Title, ""},
        {{"a", "b"}, Outcome::TooMany, ""},
        {{"a", "b", "c"}, Outcome::TooMany, ""},
        {{"--help"}, Outcome::Help, ""},
        {{"-h"}, Outcome::Help, ""},
        {{"--version"}, Outcome::Version, ""},
        {{"--help", "--version"}, Outcome::Help, ""},
        {{"--version", "-h"}, Outcome::Help, ""},
        // Help and version run nothing, so titles beside them do not matter.
        {{"-h", "a", "b"}, Outcome::Help, ""},
        {{"--version", "jobs"}, Outcome::Version, ""},
        // Options come first: after the title a '-' word is a second title.
        {{"jobs", "--help"}, Outcome::TooMany, ""},
        {{"--bogus"}, Outcome::UnknownOption, "--bogus"},
        {{"-x", "jobs"}, Outcome::UnknownOption, "-x"},
        {{"-"}, Outcome::UnknownOption, "-"},
        {{"--Help"}, Outcome::UnknownOption, "--Help"},
        {{"--help=yes"}, Outcome::UnknownOption, "--help=yes"},
        {{"-hv"}, Outcome::UnknownOption, "-hv"},
        {{"--help", "--bogus"}, Outcome::UnknownOption, "--bogus"},
        {{"--", "-jobs"}, Outcome::Title, "-jobs"},
        {{"--", "--help"}, Outcome::Title, "--help"},
        {{"--"}, Outcome::Prompt, ""},
        {{"--", "a", "b"}, Outcome::TooMany, ""},
        // Threads: a count from 1 to 4096 in plain digits, after the option or attached to it.
        {{"--threads", "4", "jobs"}, Outcome::Title, "jobs", 4},
        {{"-j", "15", "jobs"}, Outcome::Title, "jobs", 15},
        {{"-j8", "jobs"}, Outcome::Title, "jobs", 8},
        {{"--threads=1", "jobs"}, Outcome::Title, "jobs", 1},
        {{"-j", "4096"}, Outcome::Prompt, "", 4096},
        {{"jobs"}, Outcome::Title, "jobs", 0},
        {{"-j", "2", "--", "-jobs"}, Outcome::Title, "-jobs", 2},
        {{"--threads", "0", "jobs"}, Outcome::BadValue, "--threads 0"},
        {{"-j", "-3", "jobs"}, Outcome::BadValue, "--threads -3"},
        {{"-j", "+3", "jobs"}, Outcome::BadValue, "--threads +3"},
        {{"--threads", "four", "jobs"}, Outcome::BadValue, "--threads four"},
        {{"--threads", "4097", "jobs"}, Outcome::BadValue, "--threads 4097"},
        {{"--threads", "99999999999", "jobs"}, Outcome::BadValue, "--threads 99999999999"},
        {{"--threads", "2.5", "jobs"}, Outcome::BadValue, "--threads 2.5"},
        {{"--threads", " 4", "jobs"}, Outcome::BadValue, "--threads  4"},
        {{"--threads=", "jobs"}, Outcome::BadValue, "--threads "},
        {{"-j"}, Outcome::BadValue, "--threads "},
        {{"--thread", "4"}, Outcome::UnknownOption, "--thread"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const char* a : c.args)
            shown += std::string("'") + a + "' ";
        SCOPED_TRACE(shown);
        const Parsed parsed = Parse(c.args);
        EXPECT_EQ(static_cast<int>(parsed.outcome), static_cast<int>(c.outcome));
        EXPECT_EQ(parsed.detail, c.detail);
        EXPECT_EQ(parsed.threads, c.threads);
    }
}

TEST(CommandLine, TitleEndingInTxtNamesTheJobFileUnlessTitleTxtIsThere) {
    char pattern[] = "/tmp/orvanel-cmdline-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "both.txt") << "";
    std::ofstream(dir / "both.txt.txt") << "";
    std::ofstream(dir / "one.txt") << "";
    fs::create_directory(dir / "folder.txt.txt");
    const struct {
        std::string title;
        std::string expected;
    } cases[] = {
        {"one.txt", "one"},
        {"both.txt", "both.txt"},
        // Neither file is there: the message names the one under the shorter title as missing.
        {"none.txt", "none"},
        // Start takes a folder for a job file that is not there.
        {"folder.txt", "folder"},
        {"one", "one"},
        {"one.TXT", "one.TXT"},
        {"one.txt.bak", "one.txt.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string given = (dir / c.title).string();
        EXPECT_EQ(std::string(JobFileTitle(given.c_str()).GetPChar()), (dir / c.expected).string());
    }
    // A title that would be nothing once ".txt" is gone stays as it is.
    EXPECT_EQ(std::string(JobFileTitle(".txt").GetPChar()), ".txt");
    fs::remove_all(dir);
}
