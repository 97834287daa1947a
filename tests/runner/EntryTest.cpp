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

    // Runs Orvanel in the test folder, after the shell's prefix; returns its exit status and
    // keeps its standard output and standard error.
    int Run(const std::string& args, const std::string& input = "",
            const std::string& prefix = "") {
        const std::string cmd = "cd '" + dir.string() + "' && " + prefix + "printf '" + input +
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

// The exit status tells a run in which a job failed from one in which every job ran.
TEST_F(OrvanelRun, ExitStatusSaysWhetherEveryJobRan) {
    Write("small.marr", "2 2\ng1 1 2 3 4\ng2 4 3 2 1\n");
    const struct {
        const char* jobs;
        int status;
        const char* report; // written in either case
    } cases[] = {
        {"Data: small\nT: t\nM: B\n;\n", 0, "small_ttest.ub"},
        {"Data: small\nT: t\nM: B\n;\nT: Durbin\nM: B\n;\n", 2, "small_ttest.ub"},
        {"T: Durbin\n;\nData: small\nT: KS\nM: B\n;\n", 2, "small_KS.ub"},
        {"Data: small\nT: t\nM: B\n;\n// the end\n", 0, "small_ttest.ub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        Write("jobs.txt", c.jobs);
        EXPECT_EQ(Run("jobs"), c.status);
        EXPECT_TRUE(fs::exists(dir / c.report));
        fs::remove(dir / c.report);
    }
}

// A run that cannot keep its log says so and stops, instead of running without a trace.
TEST_F(OrvanelRun, RunWithoutALogStopsWithStatusOne) {
    Write("jobs.txt", "Data: small\nT: t\nM: B\n;\n");
    fs::create_directory(dir / "jobs.mtlog");
    EXPECT_EQ(Run("jobs"), 1);
    EXPECT_EQ(output, "Can't create the run log: jobs.mtlog\n");
    EXPECT_EQ(Run("missing/jobs"), 1);
    EXPECT_EQ(output, "Can't create the run log: missing/jobs.mtlog\n");
    // An empty title at the prompt would make the hidden log ".mtlog".
    EXPECT_EQ(Run(""), 1);
    EXPECT_EQ(output, "Enter file name: No job file title given.\n");
    EXPECT_EQ(Run("''"), 1);
    EXPECT_EQ(output, "No job file title given.\n");
    EXPECT_FALSE(fs::exists(dir / ".mtlog"));
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(OrvanelRun, ReportThatCannotBeWrittenFailsBeforeTheComputation) {
    Write("small.marr", "2 2\ng1 1 2 3 4\ng2 4 3 2 1\n");
    Write("jobs.txt", "Data: small\nT: t\nM: WY\nN: 10\nR: nofolder/run\n;\n");
    EXPECT_EQ(Run("jobs"), 2);
    EXPECT_EQ(Read("jobs.mtlog"), "Input file: jobs.txt. \r\n  All input file read in. \r\n"
                                  "     *** Exception occurred: CXOmbrel::Can't write the report "
                                  "file: nofolder/run_ttest.uwy ***   \r\n"
                                  "\r\n  All jobs were done!\r\n");
    EXPECT_EQ(FileCount(), 3);
}

// A full disk, seen as a file-size limit, while a report is rewritten: the job fails with the
// report message and the earlier report stays as it was, byte for byte.
TEST_F(OrvanelRun, FailedReportWriteKeepsTheEarlierReport) {
    std::string data = "3 3\n";
    for (int g = 1; g <= 300; ++g)
        data += "gene" + std::to_string(g) + " 1 2 3 " + std::to_string(g) + " 5 6\n";
    Write("big.marr", data);
    Write("jobs.txt", "Data: big\nT: t\nM: B\n;\n");
    ASSERT_EQ(Run("jobs"), 0);
    const std::string earlier = Read("big_ttest.ub");
    ASSERT_GT(earlier.size(), 8192u);
    Write("jobs.txt", "Data: big\nT: t\nM: B\nS: 1\n;\n");
    EXPECT_EQ(Run("jobs", "", "ulimit -f 8 && "), 2);
    EXPECT_NE(Read("jobs.mtlog").find("CXOmbrel::Can't write the report file: big_ttest.ub"),
              std::string::npos);
    EXPECT_EQ(Read("big_ttest.ub"), earlier);
    EXPECT_EQ(FileCount(), 4);
}
