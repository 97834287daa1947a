// CXSafeFile: the text is formed in memory, written to a temporary file beside the target and
// renamed over it, which the file system does in one step.
#include "XSafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>

namespace {
// A temporary file of its own: the pid and a counter keep two runs in one folder apart, and
// O_EXCL never takes over a file that is already there.
int CreateTemporary(const std::string& name, std::string& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = name + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++counter);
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

bool IsFolder(const char* name) {
    struct stat s;
    return stat(name, &s) == 0 && S_ISDIR(s.st_mode);
}

// A file that is there but may not be written stays as it is, as it would with a plain write.
bool MayReplace(const char* name) {
    return !IsFolder(name) && (access(name, F_OK) != 0 || access(name, W_OK) == 0);
}

bool g_writesFiles = true;
} // namespace

void CXSafeFile::SetWritesFiles(bool on) {
    g_writesFiles = on;
}

bool CXSafeFile::Write(const CXString& name, const Writer& write, bool sync) {
    if (!g_writesFiles) return true;
    std::ostringstream text;
    write(text);
    if (!text || !MayReplace(name.GetPChar())) return false;

    std::string temporary;
    const int fd = CreateTemporary(name.GetPChar(), temporary);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text.str());
    ok = ok && (!sync || fsync(fd) == 0);
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), name.GetPChar()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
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
