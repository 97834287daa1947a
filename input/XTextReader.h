// CXTextReader: a string queue that fills itself from an input stream, piece by piece (split at a
// delimiter set) or line by line (line end kept).
//
// Zero bytes: a string cannot hold one, so a piece or line read from the stream keeps its bytes up
// to the first zero byte and loses the rest; a piece that starts with one is empty. Every other
// byte (control characters, bytes above 127) is kept as read.
#pragma once

#include "XCharList.h"
#include "XStringList.h"

#include <istream>

class CXTextReader final : public CXStringList {
  public:
    CXTextReader() = default;

    // Reads into `piece` up to the next delimiter (returns 1), line end (returns 0, tested first)
    // or end of input (returns -1); neither the delimiter nor the line end is stored.
    static int Get(CXCharList& piece, std::istream& is, const char* delimiters, char lineEnd);

    // Appends the pieces of the first line that has one holding more than spaces and tabs; pieces
    // of spaces and tabs alone are dropped.
    void ReadFirstLine(std::istream& is, const char* delimiters, char lineEnd);
    // Appends every non-empty piece of the next line.
    void ReadNextLine(std::istream& is, const char* delimiters, char lineEnd);

    // Appends the first line, line end included, that holds more than spaces, tabs, carriage
    // returns and line feeds.
    void ReadFirstLine(std::istream& is, char lineEnd);
    // Appends the next line whole, line end included.
    void ReadNextLine(std::istream& is, char lineEnd);

    // Appends every remaining line whole (line end 10 kept).
    friend std::istream& operator>>(std::istream& is, CXTextReader& reader);

    // Skips a UTF-8 byte-order mark at the stream's position (spreadsheet exports begin with
    // one); any other bytes stay unread.
    static void SkipByteOrderMark(std::istream& is);
};
