// Whole-or-nothing output files: the new text replaces the old file only when every step
// succeeded, and a failure leaves the old file as it was and no temporary file behind.
#include "XSafeFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
class SafeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvanel-safefile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    CXString Name(const std::string& file) const { return (dir / file).string().c_str(); }
    std::string Read(const std::string& file) const {
        std::ifstream in(dir / file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& file, const std::string& text) const {
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static CXSafeFile::Writer Text(const std::string& text) {
        return [text](std::ostream& out) { out << text; };
    }

    fs::path dir;
};
} // namespace

TEST_F(SafeFile, WritesAndReplacesWithoutLeavingATemporaryFile) {
    ASSERT_TRUE(CXSafeFile::Write(Name("r.ub"), Text("first\r\n")));
    EXPECT_EQ(Read("r.ub"), "first\r\n");
    ASSERT_TRUE(CXSafeFile::Write(Name("r.ub"), Text("")));
    EXPECT_EQ(Read("r.ub"), "");
    ASSERT_TRUE(CXSafeFile::Write(Name("r.ub"), Text(std::string(1 << 20, 'x'))));
    EXPECT_EQ(Read("r.ub").size(), 1u << 20);
    EXPECT_EQ(Files(), std::vector<std::string>{"r.ub"});
}

TEST_F(SafeFile, FailureKeepsTheOldFile) {
    fs::create_directory(dir / "folder.ub");
    const struct {
        const char* name;
        CXSafeFile::Writer write;
    } cases[] = {
        // A stream that fails part way, as a formatting error would.
        {"r.ub",
         [](std::ostream& out) {
             out << "half";
             out.setstate(std::ios::badbit);
         }},
        {"folder.ub", Text("x")},
        {"missing/r.ub", Text("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("r.ub", "old report\r\n");
        EXPECT_FALSE(CXSafeFile::Write(Name(c.name), c.write));
        EXPECT_EQ(Read("r.ub"), "old report\r\n");
        EXPECT_EQ(Files(), (std::vector<std::string>{"folder.ub", "r.ub"}));
    }
}

// A full disk, seen as a file-size limit: the write fails part way through the new text.
TEST_F(SafeFile, FileSizeLimitKeepsTheOldFile) {
    Write("r.ub", "old report\r\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = CXSafeFile::Write(Name("r.ub"), Text(std::string(100000, 'x')));
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read("r.ub"), "old report\r\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"r.ub"});
}

TEST_F(SafeFile, CanCreateTellsWithoutLeavingAnything) {
    fs::create_directory(dir / "folder.ub");
    Write("old.ub", "old");
    EXPECT_TRUE(CXSafeFile::CanCreate(Name("new.ub")));
    EXPECT_TRUE(CXSafeFile::CanCreate(Name("old.ub")));
    EXPECT_FALSE(CXSafeFile::CanCreate(Name("folder.ub")));
    EXPECT_FALSE(CXSafeFile::CanCreate(Name("missing/new.ub")));
    EXPECT_EQ(Read("old.ub"), "old");
    EXPECT_EQ(Files(), (std::vector<std::string>{"folder.ub", "old.ub"}));
}

// Permissions bind only a user who is not root.
TEST_F(SafeFile, FileThatMayNotBeWrittenStays) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    Write("r.ub", "old");
    fs::permissions(dir / "r.ub", fs::perms::owner_read);
    EXPECT_FALSE(CXSafeFile::CanCreate(Name("r.ub")));
    EXPECT_FALSE(CXSafeFile::Write(Name("r.ub"), Text("new")));
    EXPECT_EQ(Read("r.ub"), "old");
}
