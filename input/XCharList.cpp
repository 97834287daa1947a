// CXCharList: a character queue on singly linked nodes drawn from a node store owned by the list.
#include "XCharList.h"

#include <algorithm>

namespace {
// The heap blocks hold 256, 512, 1024, 2048 and then 4096 nodes each, which bounds what one long
// piece can leave unused.
constexpr int kFirstBlock = 256;
constexpr int kLargestBlock = 4096;
} // namespace

// The characters are copied one by one into this list's own nodes, because the other list's
// pointers lead into its own local store and blocks.
CXCharList::CXCharList(const CXCharList& other) : lineEnd(other.lineEnd) {
    AppendAll(other);
}

CXCharList& CXCharList::operator=(const CXCharList& other) {
    // Without this test, assigning a list to itself would empty it before its text was copied.
    if (this == &other) return *this;
    EmptyList();
    lineEnd = other.lineEnd;
    AppendAll(other);
    return *this;
}

void CXCharList::AppendAll(const CXCharList& other) {
    for (const CXCharListNode* n = other.head; n != nullptr; n = n->next)
        InsertAtBack(n->value);
}

// Called when the current store is used up: moves on to the next heap block, allocating it the
// first time. Sizes double up to a cap, so a long piece wastes at most one block.
CXCharListNode* CXCharList::NextStoreNode() {
    // Equality means that every block owned so far is already in service. After EmptyList the
    // index is back at 0, so blocks from an earlier piece are served again before a new one is
    // allocated.
    if (nextBlock == blocks.size()) {
        const int size =
            blocks.empty() ? kFirstBlock : std::min(2 * blocks.back().size, kLargestBlock);
        blocks.push_back(Block{std::unique_ptr<CXCharListNode[]>(new CXCharListNode[size]), size});
    }
    current = blocks[nextBlock].nodes.get();
    capacity = blocks[nextBlock].size;
    ++nextBlock;
    used = 0;
    return &current[used++];
}

// Reuses the node's link for the spare chain, so a caller must have read node->next beforehand.
// NewNode takes from this chain before it touches the store.
void CXCharList::Recycle(CXCharListNode* node) {
    node->next = spare;
    spare = node;
}

void CXCharList::InsertAtFront(const char c) {
    head = NewNode(c, head);
    if (tail == nullptr) tail = head;
    ++count;
}

void CXCharList::RemoveFromFront(char& c) {
    if (count == 0) return;
    CXCharListNode* node = head;
    c = node->value;
    head = node->next;
    // InsertAtBack tells an empty list by its null tail; a tail left behind here would make it
    // link new text to a recycled node.
    if (head == nullptr) tail = nullptr;
    --count;
    Recycle(node);
}

void CXCharList::RemoveFromBack(char& c) {
    if (count == 0) return;
    CXCharListNode* node = tail;
    c = node->value;
    if (head == tail) {
        head = tail = nullptr;
    } else {
        // The last node has no link back, so its predecessor is found by walking from the front.
        CXCharListNode* before = head;
        while (before->next != tail)
            before = before->next;
        before->next = nullptr;
        tail = before;
    }
    --count;
    Recycle(node);
}

// Moves characters to the end of `token`, which is not cleared first, and drops the delimiter that
// stops it. With "ab,cd" and "," the token gains "ab" and "cd" stays; a leading delimiter adds
// nothing.
void CXCharList::GetFirstToken(CXCharList& token, const char* delimiters) {
    char c = 0;
    while (count > 0) {
        RemoveFromFront(c);
        if (IsInCharSet(c, delimiters)) return;
        token.InsertAtBack(c);
    }
}

void CXCharList::EmptyList() {
    head = tail = nullptr;
    count = 0;
    // The spare chain must go when the store restarts at its first node, or the same node could be
    // handed out twice.
    spare = nullptr;
    current = local;
    capacity = kLocalNodes;
    used = 0;
    nextBlock = 0;
}

int CXCharList::GetTextLength() const {
    int n = 0;
    for (const CXCharListNode* p = head; p != nullptr && p->value != 0; p = p->next)
        ++n;
    return n;
}

void CXCharList::CopyText(char* out, int n) const {
    for (const CXCharListNode* p = head; n > 0; p = p->next, --n)
        *out++ = p->value;
}

CXString CXCharList::GetText() const {
    CXString text(' ', GetTextLength());
    CopyText(text.GetPChar(), text.GetLength());
    return text;
}

std::istream& operator>>(std::istream& is, CXCharList& list) {
    // The line-end character is stored too, as the last one, before the scan stops. Text already
    // in the list stays in front.
    ScanStream(is, [&list](char c) {
        list.InsertAtBack(c);
        return c != list.lineEnd;
    });
    return is;
}

std::ostream& operator<<(std::ostream& os, CXCharList& list) {
    char c = 0;
    // Writing consumes the list: it is empty afterwards.
    while (list.count > 0) {
        list.RemoveFromFront(c);
        os.put(c);
    }
    return os;
}
