// IXQuickSort: sorts an index permutation of positions first..last through a virtual Compare,
// so that a derived container presents its items in sorted order without moving them.
#pragma once

#include <memory>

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
    int PartitionPass(int low, int high, int sign);

    std::unique_ptr<int[]> index;
    int first;
    int last;
    int base; // the position stored at index[0]; SetFirst leaves the storage where it was
    int allocated = 0;
};
