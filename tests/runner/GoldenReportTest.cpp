// Whole runs of Orvanel checked byte for byte: the golden run, whose log and reports
// tests/runner/golden/make_golden.py works out independently of the program, and the bundled
// example.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class GoldenRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvanel-golden-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Copies the inputs into the test folder and runs Orvanel on the job file title there.
    int Run(const fs::path& from, const std::string& title, const char* data) {
        fs::copy_file(from / (title + ".txt"), dir / (title + ".txt"));
        fs::copy_file(from / data, dir / data);
        const std::string cmd =
            "cd '" + dir.string() + "' && '" ORVANEL_EXE "' " + title + " > /dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};
} // namespace

TEST_F(GoldenRun, LogAndReportsMatchTheWorkedOutFiles) {
    const fs::path golden = fs::path(ORVANEL_SOURCE_DIR) / "tests/runner/golden";
    // One job fails, so the run says so in its exit status.
    ASSERT_EQ(Run(golden, "golden", "golden.marr"), 2);
    for (const char* name :
         {"golden.mtlog", "wy_ttest.uwy", "ks_KS.ub", "es_ttest.ub", "cv_ttest.uwy"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dir / name));
        EXPECT_EQ(ReadFile(dir / name), ReadFile(golden / name));
    }
    // The time lines vary; the step line ends the file.
    const std::string progress = ReadFile(dir / "wy_ttest.progress");
    EXPECT_EQ(progress.rfind("Program started at: ", 0), 0u);
    const std::string last = "\r\nStep 101 of 101\r\n";
    ASSERT_GE(progress.size(), last.size());
    EXPECT_EQ(progress.substr(progress.size() - last.size()), last);
}

TEST_F(GoldenRun, BundledExampleRunsAllItsJobs) {
    const fs::path examples = fs::path(ORVANEL_SOURCE_DIR) / "examples";
    ASSERT_EQ(Run(examples, "example", "example.marr"), 0);
    const std::string log = ReadFile(dir / "example.mtlog");
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    for (const char* name : {"example_ttest.uwy", "example_KS.ub", "example_cv_ttest.uwy"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    // The 20 truly shifted genes lead the t-test ranking.
    std::istringstream report(ReadFile(dir / "example_ttest.uwy"));
    std::string line;
    std::getline(report, line);
    for (int row = 1; row <= 20; ++row) {
        ASSERT_TRUE(std::getline(report, line));
        std::istringstream fields(line);
        int position = 0;
        int gene = 0;
        fields >> position >> gene;
        EXPECT_LE(gene, 20) << line;
    }
}
