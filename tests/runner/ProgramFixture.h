// ProgramRun: runs the built Orvanel program in a fresh folder of its own and keeps what it
// printed, for the tests of the program as a whole.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ProgramRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvanel-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs Orvanel in the test folder, after the shell's prefix, with `input` on its standard
    // input; returns its exit status and keeps its standard output and standard error.
    int Run(const std::string& args, const std::string& input = "",
            const std::string& prefix = "") {
        const std::string cmd = "cd '" + dir.string() + "' && " + prefix + "printf '" + input +
                                "' | '" ORVANEL_EXE "' " + args + " > stdout.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        output = Read("stdout.txt");
        errors = Read("stderr.txt");
        std::filesystem::remove(dir / "stdout.txt");
        std::filesystem::remove(dir / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    int FileCount() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    std::filesystem::path dir;
    std::string output;
    std::string errors;
};
