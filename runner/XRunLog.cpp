// CXRunLog: opening the run log, and its checked flush and close.
#include "XRunLog.h"

#include "XConsole.h"

#include <cerrno>
#include <cstring>
#include <iostream>

bool CXRunLog::Open(const CXString& fileName, bool keepsLog) {
    if (out.is_open()) out.close();
    out.clear();
    name = fileName;
    keeps = keepsLog;
    failed = false;
    if (!keeps) return true;
    out.open(fileName.GetPChar(), std::ios::binary | std::ios::out | std::ios::trunc);
    return static_cast<bool>(out);
}

void CXRunLog::Flush() {
    errno = 0;
    out.flush();
    Check();
}

void CXRunLog::Close() {
    errno = 0;
    out.close();
    Check();
}

// The stream keeps its failure, so that a later check still sees it: one message is enough.
void CXRunLog::Check() {
    if (failed || out.good() || !keeps) return;
    failed = true;
    const char* reason = errno != 0 ? std::strerror(errno) : "write error";
    if (CXConsole::ProgressShown()) CXConsole::EndProgress();
    std::cerr << "Orvanel: cannot write the run log " << name << ": " << reason << "\n";
}
