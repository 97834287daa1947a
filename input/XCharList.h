// CXCharList: a queue of characters that collects one piece of text while it is read from a stream,
// and the stream scanning shared by every line reader.
#pragma once

#include "XString.h"

#include <istream>
#include <memory>
#include <ostream>
#include <vector>

// Left uninitialised on purpose: the list writes both fields whenever it hands out a node.
struct CXCharListNode {
    char value;
    CXCharListNode* next;
};

// True when `c` is one of the characters of the zero-terminated `set`. A zero byte is never a
// member (strchr would match the terminator), and a null set is empty. It runs once per character
// read, hence inline.
inline bool IsInCharSet(char c, const char* set) {
    if (c == 0 || set == nullptr) return false;
    for (; *set != 0; ++set)
        if (*set == c) return true;
    return false;
}

// Feeds the characters of the stream to `take` until `take` returns false or no character can be
// read. One sentry per call keeps the per-character cost to a buffer read. Returns false when the
// input is exhausted; the stream is then at end of input (eofbit and failbit), as a failed
// single-character read leaves it. A stream that was already failed counts as exhausted too, so
// that loops waiting for end of input terminate.
template <typename Take> bool ScanStream(std::istream& is, Take take) {
    using Traits = std::istream::traits_type;
    const std::istream::sentry ok(is, true);
    std::streambuf* buffer = ok ? is.rdbuf() : nullptr;
    if (buffer != nullptr) {
        for (Traits::int_type c = buffer->sbumpc(); !Traits::eq_int_type(c, Traits::eof());
             c = buffer->sbumpc())
            if (!take(Traits::to_char_type(c))) return true;
    }
    is.setstate(std::ios::eofbit | std::ios::failbit);
    return false;
}

class CXCharList final {
  public:
    CXCharList() = default;
    CXCharList(const CXCharList& other);
    CXCharList& operator=(const CXCharList& other);
    ~CXCharList() = default;

    void InsertAtFront(const char c);
    void InsertAtBack(const char c);
    void RemoveFromFront(char& c);
    // Linear in the count: the nodes link forwards only.
    void RemoveFromBack(char& c);

    int GetNodes() const { return count; }
    int IsEmpty() const { return count == 0 ? 1 : 0; }
    void SetLineEndChar(const char c) { lineEnd = c; }
    int IsLineEndChar(const char c) const { return c == lineEnd ? 1 : 0; }

    void GetFirstToken(CXCharList& token, const char* delimiters);
    // Removes every character in constant time; the node store is kept for the next piece.
    void EmptyList();

    // The text of the list is its characters from the front up to the first zero byte, since a
    // CXString cannot hold one; these leave the list unchanged.
    CXString GetText() const;
    int GetTextLength() const;
    // Copies the first n characters of the text (n at most GetTextLength()) to `out`.
    void CopyText(char* out, int n) const;

    friend std::istream& operator>>(std::istream& is, CXCharList& list);
    friend std::ostream& operator<<(std::ostream& os, CXCharList& list);

  private:
    struct Block {
        std::unique_ptr<CXCharListNode[]> nodes;
        int size;
    };

    CXCharListNode* NewNode(char c, CXCharListNode* next);
    CXCharListNode* NextStoreNode();
    void Recycle(CXCharListNode* node);
    void AppendAll(const CXCharList& other);

    CXCharListNode* head = nullptr;
    CXCharListNode* tail = nullptr;
    int count = 0;
    char lineEnd = 10;

    // Nodes come first from a small store inside the list, then from heap blocks of growing size
    // owned by the list; removed nodes are recycled. A short piece thus allocates nothing and a
    // long one allocates once per block rather than once per character.
    static constexpr int kLocalNodes = 64;
    CXCharListNode local[kLocalNodes];
    std::vector<Block> blocks;
    CXCharListNode* current = local; // store that serves fresh nodes
    int capacity = kLocalNodes;      // its size
    int used = 0;                    // its nodes handed out so far
    std::size_t nextBlock = 0;       // heap block to serve once the current store is used up
    CXCharListNode* spare = nullptr; // chain of recycled nodes
};

// The two operations below run once per character read; they stay inline, and only moving on to
// a new block leaves the header.
inline CXCharListNode* CXCharList::NewNode(char c, CXCharListNode* next) {
    CXCharListNode* node = spare;
    if (node != nullptr)
        spare = node->next;
    else
        node = used < capacity ? &current[used++] : NextStoreNode();
    node->value = c;
    node->next = next;
    return node;
}

inline void CXCharList::InsertAtBack(const char c) {
    CXCharListNode* node = NewNode(c, nullptr);
    if (tail == nullptr)
        head = node;
    else
        tail->next = node;
    tail = node;
    ++count;
}
