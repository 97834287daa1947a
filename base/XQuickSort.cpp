// IXQuickSort: median-of-three quick sort with a bubble-sort finish for ranges under 7 positions.
// The order of ties is fixed by the steps below and every report depends on it.
#include "XQuickSort.h"

#include <algorithm>

IXQuickSort::IXQuickSort(int first, int last) : first(first), last(last), base(first) {
    Allocate();
    RestoreToNaturalOrder();
}

IXQuickSort::IXQuickSort(const IXQuickSort& other)
    : first(other.first), last(other.last), base(other.first) {
    Allocate();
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

void IXQuickSort::AscBubbleSort(int low, int high) {
    for (int pass = 0; pass < high - low; ++pass)
        for (int k = low; k < high; ++k)
            if (Compare(k, k + 1) > 0) Swap(k, k + 1);
}

void IXQuickSort::DecBubbleSort(int low, int high) {
    for (int pass = 0; pass < high - low; ++pass)
        for (int k = low; k < high; ++k)
            if (Compare(k, k + 1) < 0) Swap(k, k + 1);
}

namespace {
// Compare's result in the sort's direction. A descending sort flips only its sign: a derived
// Compare may return any int, and negating INT_MIN overflows.
int Oriented(int c, int sign) {
    if (sign > 0) return c;
    return (c < 0) - (c > 0);
}
} // namespace

// Steps shared by both directions: median of three, pivot at low + 1, the two scans, pivot to its
// place. sign is 1 for ascending and -1 for descending. Returns the pivot's final position.
int IXQuickSort::PartitionPass(int low, int high, int sign) {
    const int mid = (low + high) / 2;
    if (Oriented(Compare(low, high), sign) > 0) Swap(low, high);
    if (Oriented(Compare(mid, high), sign) > 0) Swap(mid, high);
    if (Oriented(Compare(low, mid), sign) > 0) Swap(low, mid);
    const int p = low + 1;
    Swap(p, mid);
    int i = p;
    int j = high;
    for (;;) {
        do
            --j;
        while (Oriented(Compare(p, j), sign) < 0);
        do
            ++i;
        while (Oriented(Compare(p, i), sign) > 0);
        if (j < i) break;
        Swap(i, j);
    }
    Swap(p, j);
    return j;
}

void IXQuickSort::AscPartition(int low, int high) {
    if (high - low + 1 < 7) {
        AscBubbleSort(low, high);
        return;
    }
    const int j = PartitionPass(low, high, 1);
    AscPartition(low, j - 1);
    AscPartition(j + 1, high);
}

void IXQuickSort::DecPartition(int low, int high) {
    if (high - low + 1 < 7) {
        DecBubbleSort(low, high);
        return;
    }
    const int j = PartitionPass(low, high, -1);
    DecPartition(low, j - 1);
    DecPartition(j + 1, high);
}
