// IXQuickSort: the shared sort steps run through the virtual Compare and Swap.
#include "XQuickSort.h"

#include <algorithm>

// Sorts by rearranging an index: IndexAt(p) names the item shown at position p, and Compare and
// Swap take positions, not items. AscSort and DecSort start from the order the index has at that
// moment and split ranges recursively until the bubble sort finishes them. Allocate reads first
// and last and sets base to first, so the bounds must be set before it runs.
IXQuickSort::IXQuickSort(int first, int last) : first(first), last(last), base(first) {
    Allocate();
    RestoreToNaturalOrder();
}

IXQuickSort::IXQuickSort(const IXQuickSort& other)
    : first(other.first), last(other.last), base(other.first) {
    Allocate();
    // The two indexes may have different bases: after SetFirst(3) on a range from 1, the copy
    // keeps position 3 in slot 0 while the source has it in slot 2.
    for (int p = first; p <= last; ++p)
        IndexAt(p) = other.IndexAt(p);
}

IXQuickSort& IXQuickSort::operator=(const IXQuickSort& other) {
    if (this == &other) return *this;
    const int length = other.last - other.first + 1;
    first = other.first;
    last = other.last;
    base = first;
    if (length != allocated) Allocate();
    for (int p = first; p <= last; ++p)
        IndexAt(p) = other.IndexAt(p);
    return *this;
}

void IXQuickSort::Allocate() {
    allocated = std::max(last - first + 1, 0);
    base = first;
    index.reset(new int[static_cast<std::size_t>(std::max(allocated, 1))]());
}

void IXQuickSort::ReSetLength(int n) {
    if (last - first + 1 != n) {
        last = first + n - 1;
        Allocate();
    }
    RestoreToNaturalOrder();
}

void IXQuickSort::RestoreToNaturalOrder() {
    for (int p = first; p <= last; ++p)
        IndexAt(p) = p;
}

// Without an override the index values themselves are compared, so AscSort brings back natural
// order.
int IXQuickSort::Compare(int a, int b) const {
    return IndexAt(a) - IndexAt(b);
}

void IXQuickSort::Swap(int a, int b) {
    if (a != b) std::swap(IndexAt(a), IndexAt(b));
}

void IXQuickSort::AscSort() {
    AscPartition(first, last);
}
void IXQuickSort::DecSort() {
    DecPartition(first, last);
}

// The virtual steps call one another through the object, as a derived class may expect.
void IXQuickSort::AscBubbleSort(int low, int high) {
    quicksort::Bubble(
        low, high, 1, [this](int a, int b) { return Compare(a, b); },
        [this](int a, int b) { Swap(a, b); });
}

void IXQuickSort::DecBubbleSort(int low, int high) {
    quicksort::Bubble(
        low, high, -1, [this](int a, int b) { return Compare(a, b); },
        [this](int a, int b) { Swap(a, b); });
}

void IXQuickSort::AscPartition(int low, int high) {
    // This also ends the recursion on empty and one-position ranges. With 1..10 and the pivot at
    // 4, the parts 1..3 and 5..10 have 3 and 6 positions and both go to the bubble sort.
    if (high - low + 1 < 7) {
        AscBubbleSort(low, high);
        return;
    }
    const int j = quicksort::Partition(
        low, high, 1, [this](int a, int b) { return Compare(a, b); },
        [this](int a, int b) { Swap(a, b); });
    AscPartition(low, j - 1);
    AscPartition(j + 1, high);
}

void IXQuickSort::DecPartition(int low, int high) {
    if (high - low + 1 < 7) {
        DecBubbleSort(low, high);
        return;
    }
    const int j = quicksort::Partition(
        low, high, -1, [this](int a, int b) { return Compare(a, b); },
        [this](int a, int b) { Swap(a, b); });
    DecPartition(low, j - 1);
    DecPartition(j + 1, high);
}
