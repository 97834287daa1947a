// CXSafeFile: writes an output file, or a set of them, whole or not at all, so that a kill, a
// full disk or a failed write never leaves a truncated file in place of a good earlier one.
#pragma once

#include "XString.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

class CXSafeFile {
  public:
    using Writer = std::function<void(std::ostream&)>;

    // A file of a set, with its whole text.
    struct File {
        CXString name;
        std::string text;
    };

    // Writes the text to a fresh temporary file in the file's folder, flushes it (with sync, to
    // the disk itself, so that even a power cut leaves the old file or the whole new one) and
    // renames it over the file. On any failure the temporary file is removed, the old file stays
    // as it was, and false is returned.
    static bool Write(const CXString& name, const Writer& write, bool sync = true);

    // The text a writer writes; false when its stream failed on the way.
    static bool Form(const Writer& write, std::string& text);

    // Writes the files of a set together: first every temporary file, then the renames in the
    // order given, so that the last file (a job's record) replaces its old one last of all. A
    // failure before the renames leaves every old file as it was and no temporary file. Removes
    // the stale temporary files of the set's files first. Returns the file that failed, none
    // when all were written.
    static std::optional<std::size_t> WriteSet(const std::vector<File>& files);

    // Whether the file could be written now: its folder exists and takes a new file, and the
    // name is not a folder. Leaves nothing behind.
    static bool CanCreate(const CXString& name);

    // Off in the processes of a cluster run but the first: Write then writes nothing and
    // succeeds, and CanCreate says yes, since the first process alone writes the files.
    static void SetWritesFiles(bool on);
    static bool WritesFiles();

    // The name of a temporary file for the file, beside it: hidden, and holding the writing
    // process's id, so that a later run can tell which ones were left by a process that died.
    static std::string TemporaryName(const std::string& name, pid_t pid, unsigned count);

    // Removes the temporary files for the file that this program's processes left when they
    // were killed: those of a process that no longer runs, and this process's own (none of
    // which is being written while this runs), never a live run's.
    static void RemoveStaleTemporaries(const CXString& name);
};
