// A fresh working folder per test, in which job files and data files are written and the job
// runner runs in this process.
#pragma once

#include "XException.h"
#include "XOmbrel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// 4 genes, 3 + 3 arrays, log2 values without ties; group names Normal and Tumour.
inline const char* const kSmallData = "3 Normal 3 Tumour\n"
                                      "GA 6.12 6.47 5.83 8.91 9.36 8.64\n"
                                      "GB 7.21 7.05 7.48 7.33 6.92 7.14\n"
                                      "GC 9.83 10.21 9.56 7.62 8.04 7.35\n"
                                      "GD 5.41 5.97 5.18 6.23 5.66 6.45\n";

// The tab-separated fields of a line of a results table; leading blank fields are kept, unlike
// with std::getline on a stream of words.
inline std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvanel-runner-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        previous = fs::current_path();
        fs::current_path(dir);
        Write("small.marr", kSmallData);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return fs::exists(dir / name); }

    // Runs every job of the text as the job file jobs.txt; returns the run log.
    std::string RunJobs(const std::string& jobs) {
        Write("jobs.txt", jobs);
        runner.Start("jobs");
        while (!runner.NoJobs())
            runner.ProcessNext();
        return Read("jobs.mtlog");
    }

    // Reads the job file and sets up its first job only; returns the exception message, empty
    // when the set-up succeeded.
    std::string SetUpFirstJob(CXOmbrel& r, const std::string& jobs) {
        Write("jobs.txt", jobs);
        r.Start("jobs");
        try {
            r.Initialize();
            r.SetUp();
        } catch (const CXException& e) {
            return e.GetMessage();
        }
        return "";
    }
    std::string SetUpFirstJob(const std::string& jobs) { return SetUpFirstJob(runner, jobs); }

    // The log line of a job that failed with the message.
    static std::string ExceptionLine(const std::string& message) {
        return "     *** Exception occurred: " + message + " ***   \r\n";
    }

    fs::path dir;
    fs::path previous;
    CXOmbrel runner;
};
