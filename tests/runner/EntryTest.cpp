// The Orvanel program as a whole: arguments, the job file, the run log and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
class OrvanelRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvanel-entry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs Orvanel in the test folder; returns its exit status and keeps its standard output.
    int Run(const std::string& args, const std::string& input = "") {
        const std::string cmd = "cd '" + dir.string() + "' && printf '" + input +
                                "' | '" ORVANEL_EXE "' " + args + " > stdout.txt 2>&1";
        const int status = std::system(cmd.c_str());
        output = Read("stdout.txt");
        fs::remove(dir / "stdout.txt");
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
        for (const auto& e : fs::directory_iterator(dir))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    fs::path dir;
    std::string output;
};
} // namespace

TEST_F(OrvanelRun, TwoArgumentsPrintUsageAndWriteNothing) {
    EXPECT_EQ(Run("a b"), 1);
    EXPECT_EQ(output, "Usage: Orvanel [FileTitle]\n");
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(OrvanelRun, MissingJobFileIsLoggedAndStops) {
    EXPECT_EQ(Run("abc"), 1);
    EXPECT_EQ(Read("abc.mtlog"), "No such input file: abc.txt, The program stopped. \r\n");
    EXPECT_EQ(FileCount(), 1);
    // A folder of that name is no job file either.
    fs::create_directory(dir / "folder.txt");
    EXPECT_EQ(Run("folder"), 1);
    EXPECT_EQ(Read("folder.mtlog"), "No such input file: folder.txt, The program stopped. \r\n");
    EXPECT_FALSE(fs::exists(dir / "Orvanel.txt"));
}

TEST_F(OrvanelRun, EmptyJobFileGivesExactlyTheThreeLogLines) {
    const std::string expected =
        "Input file: jobs.txt. \r\n  All input file read in. \r\n\r\n  All jobs were done!\r\n";
    for (const char* content : {"", "\n\n", "\r\n  \r\n\t\r\n"}) {
        Write("jobs.txt", content);
        EXPECT_EQ(Run("jobs"), 0);
        EXPECT_EQ(Read("jobs.mtlog"), expected);
        EXPECT_EQ(FileCount(), 2);
    }
}

TEST_F(OrvanelRun, TitleIsPromptedWhenNotGiven) {
    Write("jobs.txt", "");
    EXPECT_EQ(Run("", "jobs\\n"), 0);
    EXPECT_EQ(output, "Enter file name: ");
    EXPECT_EQ(Read("jobs.mtlog").rfind("Input file: jobs.txt. \r\n", 0), 0u);
}
