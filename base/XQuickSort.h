// IXQuickSort: sorts an index permutation of positions first..last through a virtual Compare,
// so that a derived container presents its items in sorted order without moving them.
#pragma once

#include <memory>

// The sort's steps over positions low..high for any compare(a, b) and swap(a, b): median-of-three
// quick sort with a bubble-sort finish for ranges under 7 positions, sign 1 ascending, -1
// descending. The order of ties is fixed by these steps and every report depends on it, so the
// virtual sort and the inlined one of a gene's values share them.
namespace quicksort {
// Compare's result in the sort's direction. A descending sort flips only its sign: a derived
// Compare may return any int, and negating INT_MIN overflows.
inline int Oriented(int c, int sign) {
    if (sign > 0) return c;
    return (c < 0) - (c > 0);
}

template <typename Compare, typename Swap>
void Bubble(int low, int high, int sign, const Compare& compare, const Swap& swap) {
    for (int pass = 0; pass < high - low; ++pass)
        for (int k = low; k < high; ++k)
            if (Oriented(compare(k, k + 1), sign) > 0) swap(k, k + 1);
}

// Median of three, pivot at low + 1, the two scans, pivot to its place; returns its position.
template <typename Compare, typename Swap>
int Partition(int low, int high, int sign, const Compare& compare, const Swap& swap) {
    const int mid = (low + high) / 2;
    if (Oriented(compare(low, high), sign) > 0) swap(low, high);
    if (Oriented(compare(mid, high), sign) > 0) swap(mid, high);
    if (Oriented(compare(low, mid), sign) > 0) swap(low, mid);
    const int p = low + 1;
    swap(p, mid);
    int i = p;
    int j = high;
    for (;;) {
        do
            --j;
        while (Oriented(compare(p, j), sign) < 0);
        do
            ++i;
        while (Oriented(compare(p, i), sign) > 0);
        if (j < i) break;
        swap(i, j);
    }
    swap(p, j);
    return j;
}

template <typename Compare, typename Swap>
void Sort(int low, int high, int sign, const Compare& compare, const Swap& swap) {
    if (high - low + 1 < 7) {
        Bubble(low, high, sign, compare, swap);
        return;
    }
    const int j = Partition(low, high, sign, compare, swap);
    Sort(low, j - 1, sign, compare, swap);
    Sort(j + 1, high, sign, compare, swap);
}
} // namespace quicksort

class IXQuickSort {
  public:
    IXQuickSort(int first, int last);
    IXQuickSort(const IXQuickSort& other);
    virtual ~IXQuickSort() = default;
    IXQuickSort& operator=(const IXQuickSort& other);

    virtual void AscSort();
    virtual void DecSort();
    virtual void Swap(int a, int b);
    virtual int Compare(int a, int b) const;
    virtual void AscBubbleSort(int low, int high);
    virtual void DecBubbleSort(int low, int high);
    virtual void AscPartition(int low, int high);
    virtual void DecPartition(int low, int high);

    void SetFirst(int f) { first = f; }
    void SetLast(int l) { last = l; }
    int GetFirst() const { return first; }
    int GetLast() const { return last; }
    int& IndexAt(int position) const { return index[position - base]; }

    void ReSetLength(int n);
    void RestoreToNaturalOrder();

  protected:
    void Allocate();

  private:
    std::unique_ptr<int[]> index;
    int first;
    int last;
    int base; // the position stored at index[0]; SetFirst leaves the storage where it was
    int allocated = 0;
};
