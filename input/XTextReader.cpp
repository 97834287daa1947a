// CXTextReader: one reusable character queue per call collects the pieces, so reading is linear in
// the input and allocates only for the strings it keeps.
#include "XTextReader.h"

namespace {
bool HasCharOutside(const CXString& text, int n, const char* blanks) {
    for (int i = 0; i < n; ++i)
        if (!IsInCharSet(text[i], blanks)) return true;
    return false;
}

// A line counts when it holds more than blanks; its line end is no part of the test, and a
// carriage return is blank so that CR LF files read like LF files.
bool IsMeaningfulLine(const CXString& line, char lineEnd) {
    int n = line.GetLength();
    if (n > 0 && line[n - 1] == lineEnd) --n;
    return HasCharOutside(line, n, " \t\n\r");
}

void ReadLine(std::istream& is, CXCharList& line, char lineEnd) {
    line.SetLineEndChar(lineEnd);
    is >> line;
}
} // namespace

int CXTextReader::Get(CXCharList& piece, std::istream& is, const char* delimiters, char lineEnd) {
    int result = -1;
    ScanStream(is, [&](char c) {
        if (c == lineEnd) {
            result = 0;
            return false;
        }
        if (IsInCharSet(c, delimiters)) {
            result = 1;
            return false;
        }
        piece.InsertAtBack(c);
        return true;
    });
    return result;
}

void CXTextReader::ReadFirstLine(std::istream& is, const char* delimiters, char lineEnd) {
    CXCharList piece;
    int appended = 0;
    for (;;) {
        piece.EmptyList();
        const int r = Get(piece, is, delimiters, lineEnd);
        const CXString text = piece.GetText();
        if (HasCharOutside(text, text.GetLength(), " \t")) {
            InsertNode(text);
            ++appended;
        }
        // Before the first kept piece a line end goes on to the next line; after it, it stops.
        if (r + (appended == 0 ? 1 : 0) <= 0) return;
    }
}

void CXTextReader::ReadNextLine(std::istream& is, const char* delimiters, char lineEnd) {
    CXCharList piece;
    int r = 1;
    while (r == 1) {
        piece.EmptyList();
        r = Get(piece, is, delimiters, lineEnd);
        InsertNode(piece);
    }
}

void CXTextReader::ReadFirstLine(std::istream& is, char lineEnd) {
    CXCharList line;
    while (!is.eof()) {
        line.EmptyList();
        ReadLine(is, line, lineEnd);
        const CXString text = line.GetText();
        if (IsMeaningfulLine(text, lineEnd)) {
            InsertNode(text);
            return;
        }
    }
}

void CXTextReader::ReadNextLine(std::istream& is, char lineEnd) {
    CXCharList line;
    ReadLine(is, line, lineEnd);
    InsertNode(line);
}

std::istream& operator>>(std::istream& is, CXTextReader& reader) {
    CXCharList line;
    while (!is.eof()) {
        line.EmptyList();
        ReadLine(is, line, 10);
        reader.InsertNode(line);
    }
    return is;
}

void CXTextReader::SkipByteOrderMark(std::istream& is) {
    static const char kMark[] = "\xEF\xBB\xBF";
    const std::istream::pos_type start = is.tellg();
    for (int i = 0; i < 3; ++i) {
        if (is.peek() == static_cast<unsigned char>(kMark[i])) {
            is.get();
            continue;
        }
        // Not a mark: go back to where the stream stood. A stream that cannot seek only ever
        // loses the bytes of a partial mark, which no text begins with.
        if (i > 0 && start != std::istream::pos_type(-1)) is.seekg(start);
        is.clear(is.rdstate() & ~std::ios::eofbit);
        return;
    }
}
