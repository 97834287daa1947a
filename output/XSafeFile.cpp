// CXSafeFile: the text is formed in memory, written to a temporary file beside the target and
// renamed over it, which the file system does in one step.
#include "XSafeFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* kTemporaryMark = ".orvanel-tmp-";

// A temporary file of its own: the pid and a counter keep two runs in one folder apart, and
// O_EXCL never takes over a file that is already there. The counter is atomic so that files
// written from two threads never draw the same number.
int CreateTemporary(const std::string& name, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = CXSafeFile::TemporaryName(name, getpid(), ++counter);
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file's text in a fresh temporary file; empty when that failed, leaving nothing behind.
std::string WriteTemporary(const CXSafeFile::File& file, bool sync) {
    std::string temporary;
    const int fd = CreateTemporary(file.name.GetPChar(), temporary);
    if (fd < 0) return "";
    bool ok = WriteAll(fd, file.text);
    ok = ok && (!sync || fsync(fd) == 0);
    ok = close(fd) == 0 && ok;
    if (ok) return temporary;
    unlink(temporary.c_str());
    return "";
}

bool IsFolder(const char* name) {
    struct stat s;
    return stat(name, &s) == 0 && S_ISDIR(s.st_mode);
}

// A file that is there but may not be written stays as it is, as it would with a plain write.
bool MayReplace(const char* name) {
    return !IsFolder(name) && (access(name, F_OK) != 0 || access(name, W_OK) == 0);
}

// Every temporary file first, then the renames: a failure on the way removes the temporary
// files not yet renamed.
std::optional<std::size_t> Replace(const std::vector<CXSafeFile::File>& files, bool sync) {
    std::vector<std::string> temporaries;
    for (const CXSafeFile::File& file : files) {
        temporaries.push_back(WriteTemporary(file, sync));
        if (!temporaries.back().empty()) continue;
        for (const std::string& written : temporaries)
            if (!written.empty()) unlink(written.c_str());
        return temporaries.size() - 1;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::rename(temporaries[i].c_str(), files[i].name.GetPChar()) == 0) continue;
        for (std::size_t j = i; j < files.size(); ++j)
            unlink(temporaries[j].c_str());
        return i;
    }
    return std::nullopt;
}

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pid in "<pid>-<count>", the tail of a temporary file's name; 0 when the tail is not that.
// Nine digits at most keep it within an int, and beyond any pid the system gives.
pid_t TemporaryPid(const std::string& tail) {
    const std::size_t dash = tail.find('-');
    if (dash == std::string::npos || dash > 9) return 0;
    const std::string pid = tail.substr(0, dash);
    if (!AllDigits(pid) || !AllDigits(tail.substr(dash + 1))) return 0;
    return static_cast<pid_t>(std::stol(pid));
}

// This process writes one file at a time, so a temporary file of its own pid for the file at
// hand was left by a killed process that had the same pid, as runs in fresh containers do.
bool IsStale(pid_t pid) {
    return pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH);
}

bool g_writesFiles = true;
} // namespace

void CXSafeFile::SetWritesFiles(bool on) {
    g_writesFiles = on;
}

bool CXSafeFile::WritesFiles() {
    return g_writesFiles;
}

std::string CXSafeFile::TemporaryName(const std::string& name, pid_t pid, unsigned count) {
    const fs::path path(name);
    const std::string hidden = "." + path.filename().string() + kTemporaryMark +
                               std::to_string(pid) + "-" + std::to_string(count);
    return (path.parent_path() / hidden).string();
}

void CXSafeFile::RemoveStaleTemporaries(const CXString& name) {
    // The other processes of a cluster run write nothing; on another machine one of them could
    // even have the pid of a live writer.
    if (!g_writesFiles) return;
    const fs::path path(name.GetPChar());
    const std::string prefix = "." + path.filename().string() + kTemporaryMark;
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code error;
    for (fs::directory_iterator e(folder, error), end; !error && e != end; e.increment(error)) {
        const std::string file = e->path().filename().string();
        if (file.compare(0, prefix.size(), prefix) != 0) continue;
        const pid_t pid = TemporaryPid(file.substr(prefix.size()));
        // A pid of 0 or below would make kill() ask about a whole process group.
        if (pid > 0 && IsStale(pid)) unlink(e->path().c_str());
    }
}

bool CXSafeFile::Form(const Writer& write, std::string& text) {
    std::ostringstream out;
    write(out);
    if (!out) return false;
    text = out.str();
    return true;
}

bool CXSafeFile::Write(const CXString& name, const Writer& write, bool sync) {
    if (!g_writesFiles) return true;
    File file{name, ""};
    if (!Form(write, file.text) || !MayReplace(name.GetPChar())) return false;
    return !Replace({file}, sync);
}

std::optional<std::size_t> CXSafeFile::WriteSet(const std::vector<File>& files) {
    if (!g_writesFiles) return std::nullopt;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!MayReplace(files[i].name.GetPChar())) return i;
    for (const File& file : files)
        RemoveStaleTemporaries(file.name);
    return Replace(files, true);
}

bool CXSafeFile::CanCreate(const CXString& name) {
    if (!g_writesFiles) return true;
    if (!MayReplace(name.GetPChar())) return false;
    std::string temporary;
    const int fd = CreateTemporary(name.GetPChar(), temporary);
    if (fd < 0) return false;
    close(fd);
    unlink(temporary.c_str());
    return true;
}
