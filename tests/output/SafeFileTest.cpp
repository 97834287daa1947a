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
#include <iterator>
#include <optional>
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

namespace {
// A pid that no process has: a child that has ended and been waited for.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

const char* const kSet[] = {"r.uwy", "r.uwy.tsv", "r.uwy.svg", "r.uwy.json"};
} // namespace

TEST_F(SafeFile, SetReplacesEveryFileWithoutLeavingATemporaryFile) {
    for (const char* text : {"old", "new"}) {
        std::vector<CXSafeFile::File> files;
        for (const char* name : kSet)
            files.push_back({Name(name), std::string(text) + " " + name});
        EXPECT_FALSE(CXSafeFile::WriteSet(files).has_value());
    }
    for (const char* name : kSet)
        EXPECT_EQ(Read(name), std::string("new ") + name);
    EXPECT_EQ(Files(), (std::vector<std::string>{"r.uwy", "r.uwy.json", "r.uwy.svg", "r.uwy.tsv"}));
}

// A full disk, seen as a file-size limit, at each file of the set in turn: that file is named,
// and every earlier file stays as it was, none half replaced and no temporary file left.
TEST_F(SafeFile, SetThatFailsAtAnyFileKeepsTheEarlierSetWhole) {
    for (std::size_t failing = 0; failing < std::size(kSet); ++failing) {
        SCOPED_TRACE(kSet[failing]);
        for (const char* name : kSet)
            Write(name, std::string("old ") + name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::vector<CXSafeFile::File> files;
            for (std::size_t i = 0; i < std::size(kSet); ++i)
                files.push_back({Name(kSet[i]), std::string(i == failing ? 100000 : 10, 'x')});
            const auto failed = CXSafeFile::WriteSet(files);
            _exit(failed ? static_cast<int>(*failed) : 100);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(failing));
        for (const char* name : kSet)
            EXPECT_EQ(Read(name), std::string("old ") + name);
        EXPECT_EQ(Files().size(), std::size(kSet));
    }
}

// A file of the set that cannot be replaced fails the set before any file is touched.
TEST_F(SafeFile, SetWithAFileThatCannotBeReplacedTouchesNothing) {
    for (const char* name : kSet)
        Write(name, "old");
    fs::remove(dir / kSet[2]);
    fs::create_directory(dir / kSet[2]);
    std::vector<CXSafeFile::File> files;
    for (const char* name : kSet)
        files.push_back({Name(name), "new"});
    EXPECT_EQ(CXSafeFile::WriteSet(files), std::optional<std::size_t>(2));
    for (const char* name : {kSet[0], kSet[1], kSet[3]})
        EXPECT_EQ(Read(name), "old");
    EXPECT_EQ(Files().size(), std::size(kSet));
}

// What a killed run left for the files of a set goes when the set is written next; a live
// run's temporary files, other files' and files that only look alike stay.
TEST_F(SafeFile, SetRemovesTheStaleTemporaryFilesOfItsFiles) {
    const auto temporary = [](const std::string& name, pid_t pid, unsigned n) {
        return fs::path(CXSafeFile::TemporaryName(name, pid, n)).filename().string();
    };
    const pid_t dead = DeadPid();
    const std::vector<std::string> stale = {
        temporary("r.uwy", dead, 1), temporary("r.uwy", dead, 2), temporary("r.uwy.json", dead, 7),
        temporary("r.uwy.svg", getpid(), 3)};
    const std::vector<std::string> kept = {
        temporary("r.uwy", getppid(), 1), temporary("other.uwy", dead, 1),
        ".r.uwy.orvanel-tmp-x-1",         ".r.uwy.orvanel-tmp-0-1",
        ".r.uwy.orvanel-tmp--1-1",        "r.uwy.tmp" + std::to_string(dead) + "-1"};
    ASSERT_EQ(stale[0], ".r.uwy.orvanel-tmp-" + std::to_string(dead) + "-1");
    for (const auto& names : {stale, kept})
        for (const std::string& name : names)
            Write(name, "partial");
    std::vector<CXSafeFile::File> files;
    for (const char* name : kSet)
        files.push_back({Name(name), "new"});
    ASSERT_FALSE(CXSafeFile::WriteSet(files).has_value());
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), std::begin(kSet), std::end(kSet));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(), expected);
}
