// CXStringList: a first-in, first-out queue of non-empty strings, the base of the line readers and
// the tokenizer.
#pragma once

#include "XCharList.h"
#include "XString.h"

#include <memory>

class CXStringNode final {
  public:
    explicit CXStringNode(const CXString& text) : value(text) {}
    // Holds the text of the piece, built in place to spare a copy per piece read.
    explicit CXStringNode(const CXCharList& piece);
    // Copies the value and the successor pointer (the copy does not own the successor).
    CXStringNode(const CXStringNode& other) = default;
    CXStringNode& operator=(const CXStringNode& other) = default;
    virtual ~CXStringNode() = default;

    CXString value;
    CXStringNode* next = nullptr;
};

class CXStringList {
  public:
    CXStringList() = default;
    CXStringList(const CXStringList& other);
    CXStringList& operator=(const CXStringList& other);
    ~CXStringList();

    // Each appends a copy at the tail; an empty text is ignored. The counted form copies at most
    // `n` characters and stops early at a zero byte; a piece gives its text (see CXCharList).
    void InsertNode(const char* text);
    void InsertNode(const char* text, int n);
    void InsertNode(const CXString& text);
    void InsertNode(const CXCharList& piece);

    // The oldest string, removed from the list; the empty string when the list is empty.
    CXString GetNextString();
    int CountStrings() const { return count; }
    void DeleteFirstStrings(int n);
    void EmptyList();

  private:
    void Append(const CXStringList& other);
    void Link(std::unique_ptr<CXStringNode> node);

    CXStringNode* head = nullptr;
    CXStringNode* tail = nullptr;
    int count = 0;
};
