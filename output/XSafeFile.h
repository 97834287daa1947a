// CXSafeFile: writes an output file whole or not at all, so that a kill, a full disk or a failed
// write never leaves a truncated file in place of a good earlier one.
#pragma once

#include "XString.h"

#include <functional>
#include <ostream>

class CXSafeFile {
  public:
    using Writer = std::function<void(std::ostream&)>;

    // Writes the text to a fresh temporary file in the file's folder, flushes it (with sync, to
    // the disk itself, so that even a power cut leaves the old file or the whole new one) and
    // renames it over the file. On any failure the temporary file is removed, the old file stays
    // as it was, and false is returned.
    static bool Write(const CXString& name, const Writer& write, bool sync = true);

    // Whether the file could be written now: its folder exists and takes a new file, and the
    // name is not a folder. Leaves nothing behind.
    static bool CanCreate(const CXString& name);

    // Off in the processes of a cluster run but the first: Write then writes nothing and
    // succeeds, and CanCreate says yes, since the first process alone writes the files.
    static void SetWritesFiles(bool on);
};
