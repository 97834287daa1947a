// CXRunLog: the run log, title + ".mtlog", written in binary mode with every line ending in
// "\r\n". Only the first process of a cluster run keeps it; the others' stays closed.
#pragma once

#include "XString.h"

#include <fstream>

class CXRunLog {
  public:
    // Begins the log of a run anew; a process that keeps it creates the file, and false tells
    // that it could not.
    bool Open(const CXString& fileName, bool keeps);

    template <typename T> CXRunLog& operator<<(const T& value) {
        out << value;
        return *this;
    }

    // Each checked: a write that failed is told once on standard error, with the reason the
    // system gave. The run goes on, since its reports do not depend on the log.
    void Flush();
    void Close();
    bool WriteFailed() const { return failed; }

  private:
    void Check();

    std::ofstream out;
    CXString name;
    bool keeps = false;
    bool failed = false;
};
