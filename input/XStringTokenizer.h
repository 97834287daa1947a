// CXStringTokenizer: a string queue filled by splitting a text at a set of delimiter characters;
// leading, trailing and adjacent delimiters yield no empty tokens.
#pragma once

#include "XString.h"
#include "XStringList.h"

class CXStringTokenizer final : public CXStringList {
  public:
    CXStringTokenizer(const CXString& text, char delimiter);
    CXStringTokenizer(const CXString& text, const char* delimiters);
    CXStringTokenizer(const CXString& text, const CXString& delimiters);
    CXStringTokenizer(const char* text, char delimiter);
    CXStringTokenizer(const char* text, const char* delimiters);
    CXStringTokenizer(const char* text, const CXString& delimiters);

    CXString GetNextToken() { return GetNextString(); }
    int CountTokens() const { return CountStrings(); }
    // Appends the tokens of `text`; with an empty delimiter set the whole text is one token.
    void Tokenize(const char* text, const char* delimiters);
};
