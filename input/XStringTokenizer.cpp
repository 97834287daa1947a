// CXStringTokenizer: one scan of the text with strpbrk, each token copied once into the queue.
#include "XStringTokenizer.h"

#include <cstring>

namespace {
// A single delimiter as a zero-terminated set; a zero delimiter gives the empty set.
struct SingleCharSet {
    explicit SingleCharSet(char c) : chars{c, 0} {}
    char chars[2];
};
} // namespace

CXStringTokenizer::CXStringTokenizer(const CXString& text, char delimiter)
    : CXStringTokenizer(text.GetPChar(), delimiter) {}

CXStringTokenizer::CXStringTokenizer(const CXString& text, const char* delimiters)
    : CXStringTokenizer(text.GetPChar(), delimiters) {}

CXStringTokenizer::CXStringTokenizer(const CXString& text, const CXString& delimiters)
    : CXStringTokenizer(text.GetPChar(), delimiters.GetPChar()) {}

CXStringTokenizer::CXStringTokenizer(const char* text, char delimiter)
    : CXStringTokenizer(text, SingleCharSet(delimiter).chars) {}

CXStringTokenizer::CXStringTokenizer(const char* text, const CXString& delimiters)
    : CXStringTokenizer(text, delimiters.GetPChar()) {}

CXStringTokenizer::CXStringTokenizer(const char* text, const char* delimiters) {
    Tokenize(text, delimiters);
}

void CXStringTokenizer::Tokenize(const char* text, const char* delimiters) {
    if (text == nullptr) return;
    if (delimiters == nullptr) delimiters = "";
    for (const char* rest = text;;) {
        const char* stop = std::strpbrk(rest, delimiters);
        if (stop == nullptr) {
            InsertNode(rest);
            return;
        }
        InsertNode(rest, static_cast<int>(stop - rest));
        rest = stop + 1;
    }
}
