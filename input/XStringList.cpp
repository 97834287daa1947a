// CXStringList: the nodes are linked forwards and released one by one, never recursively, so a
// queue of millions of lines is freed in linear time without deep call chains.
#include "XStringList.h"

#include <cstring>
#include <utility>

CXStringList::CXStringList(const CXStringList& other) {
    Append(other);
}

CXStringList& CXStringList::operator=(const CXStringList& other) {
    // Without this test, assigning a list to itself would empty it before anything was copied.
    if (this == &other) return *this;
    EmptyList();
    Append(other);
    return *this;
}

CXStringList::~CXStringList() {
    EmptyList();
}

// The other list must not be this one: each insertion would lengthen the chain being walked, and
// the loop would not end.
void CXStringList::Append(const CXStringList& other) {
    for (const CXStringNode* n = other.head; n != nullptr; n = n->next)
        InsertNode(n->value);
}

CXStringNode::CXStringNode(const CXCharList& piece) : value(' ', piece.GetTextLength()) {
    piece.CopyText(value.GetPChar(), value.GetLength());
}

// Ownership passes from the unique_ptr to the raw links, so the list must delete the node later.
// Head and tail are either both null or both set.
void CXStringList::Link(std::unique_ptr<CXStringNode> node) {
    CXStringNode* last = node.release();
    if (tail == nullptr)
        head = last;
    else
        tail->next = last;
    tail = last;
    ++count;
}

void CXStringList::InsertNode(const CXString& text) {
    if (text.GetLength() > 0) Link(std::make_unique<CXStringNode>(text));
}

void CXStringList::InsertNode(const CXCharList& piece) {
    if (piece.IsEmpty() != 0) return;
    auto node = std::make_unique<CXStringNode>(piece);
    // The text is tested again once built, and a node with an empty value is freed here instead of
    // being linked.
    if (node->value.GetLength() > 0) Link(std::move(node));
}

void CXStringList::InsertNode(const char* text) {
    if (text == nullptr || *text == 0) return;
    InsertNode(CXString(text));
}

void CXStringList::InsertNode(const char* text, int n) {
    if (text == nullptr || n <= 0) return;
    // The search stays within n characters, so the text needs no ending zero; "ab", a zero byte
    // and "cd" with n = 5 give "ab".
    const void* zero = std::memchr(text, 0, static_cast<std::size_t>(n));
    if (zero != nullptr) n = static_cast<int>(static_cast<const char*>(zero) - text);
    if (n == 0) return;
    CXString copy(' ', n);
    std::memcpy(copy.GetPChar(), text, static_cast<std::size_t>(n));
    InsertNode(copy);
}

CXString CXStringList::GetNextString() {
    if (head == nullptr) return CXString();
    std::unique_ptr<CXStringNode> node(head);
    head = node->next;
    // A tail left pointing at the freed node would make the next Link write into released memory.
    if (head == nullptr) tail = nullptr;
    --count;
    return std::move(node->value);
}

void CXStringList::DeleteFirstStrings(int n) {
    for (; n > 0 && head != nullptr; --n) {
        std::unique_ptr<CXStringNode> node(head);
        head = node->next;
        --count;
    }
    if (head == nullptr) tail = nullptr;
}

void CXStringList::EmptyList() {
    // The count is passed by value, so its decrease during the loop does not cut the deletion
    // short.
    DeleteFirstStrings(count);
}
