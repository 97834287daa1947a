// The --threads option as the program takes it: a count it cannot use is told on standard error
// with exit status 1, before any file is made.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

// Runs the built program through the shell in a scratch folder, once per unusable count and once
// with a usable one. A refusal must show in three places: exit status 1, the message at the start
// of standard error, and no jobs.mtlog. The closing run with -j 3 makes that log, so its absence
// earlier is down to the refusal.
TEST(ThreadsOption, UnusableCountsAreRefusedBeforeAnyFileIsMade) {
    char pattern[] = "/tmp/orvanel-threads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "jobs.txt") << "";
    for (const char* value : {"0", "-1", "x", "4097", "1e3", "''"}) {
        SCOPED_TRACE(value);
        const std::string cmd = "cd '" + dir.string() + "' && '" ORVANEL_EXE "' --threads " +
                                value + " jobs > out 2> err";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, and WEXITSTATUS has a meaning only once WIFEXITED
        // holds.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::ifstream err(dir / "err");
        std::stringstream text;
        text << err.rdbuf();
        // With a start position of 0, rfind tries the front of the text only, so this is a prefix
        // test.
        EXPECT_EQ(text.str().rfind("Orvanel: --threads takes a whole number of threads from 1 "
                                   "to 4096",
                                   0),
                  0u)
            << text.str();
        EXPECT_FALSE(fs::exists(dir / "jobs.mtlog"));
        fs::remove(dir / "out");
        fs::remove(dir / "err");
    }
    const std::string cmd =
        "cd '" + dir.string() + "' && '" ORVANEL_EXE "' -j 3 jobs > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(dir / "jobs.mtlog"));
    fs::remove_all(dir);
}
