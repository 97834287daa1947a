// CXArray<T>: an array whose index range starts at any chosen first index; no bounds checks,
// resizing discards contents except through IncreaseCapacity.
#pragma once

#include "XException.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <new>

// Keeps the elements of an index range first..last in one owned heap block and turns index i into
// slot i - first, so moving the range costs no copying. The bounds alone define the size, and each
// method that replaces the block settles the new block before it changes last. Copies are deep.
// Arithmetic between two arrays works where their index ranges overlap.
template <typename T> class CXArray {
  public:
    CXArray() : CXArray(0, 0) {}
    // A count below 1 gives the one-element range 0..0, not an empty array; 5 gives 0..4.
    explicit CXArray(int n) : CXArray(0, n < 1 ? 0 : n - 1) {}
    CXArray(int first, int last) : first(first), last(last < first ? first : last) {
        // Size() reads first and last, and storage is declared before them, so it is filled here
        // in the body and not in the initializer list.
        storage = Allocate(Size(), "CXArray::Can't allocate memory!");
    }
    CXArray(const CXArray& other) : first(other.first), last(other.last) {
        storage = Allocate(Size(), "CXArray::Can't allocate memory!");
        std::copy(other.storage.get(), other.storage.get() + Size(), storage.get());
    }
    virtual ~CXArray() {
        first = 0;
        last = 0;
    }

    CXArray& operator=(const CXArray& other) {
        if (this == &other) return *this;
        if (other.Size() != Size()) {
            // Allocating before the bounds change leaves this array whole if memory runs out.
            storage = Allocate(other.Size(), "CXArray::Can't allocate memory!");
        }
        first = other.first;
        last = other.last;
        std::copy(other.storage.get(), other.storage.get() + Size(), storage.get());
        return *this;
    }

    virtual T& operator[](int i) const { return storage[i - first]; }
    T& GetAt(int i) const { return storage[i - first]; }

    int GetFirstIndex() const { return first; }
    int GetLastIndex() const { return last; }
    int GetSize() const { return last - first + 1; }
    // Contiguous elements, first index at position 0.
    T* GetData() const { return storage.get(); }

    // Elements outside the shared range stay as they are: 1..5 += 3..8 changes 3..5.
    CXArray& operator+=(const CXArray& other) {
        const int lo = std::max(first, other.first);
        const int hi = std::min(last, other.last);
        for (int i = lo; i <= hi; ++i)
            GetAt(i) += other[i];
        return *this;
    }
    CXArray& operator-=(const CXArray& other) {
        const int lo = std::max(first, other.first);
        const int hi = std::min(last, other.last);
        for (int i = lo; i <= hi; ++i)
            GetAt(i) -= other[i];
        return *this;
    }
    CXArray operator+(const CXArray& other) const {
        CXArray result(*this);
        result += other;
        return result;
    }
    CXArray operator-(const CXArray& other) const {
        CXArray result(*this);
        result -= other;
        return result;
    }

    void ReSetFirstIndex(int f) {
        last += f - first;
        first = f;
    }

    // An unchanged size keeps the contents. With n = 0 last becomes first - 1, and the block still
    // has one element.
    void ReSetSize(int n) {
        if (n == Size()) return;
        try {
            storage.reset(new T[n < 1 ? 1 : n]());
        } catch (const std::bad_alloc&) {
            throw CXException("CXArray::ReSetSize::Can't allocate memory!");
        }
        last = first + n - 1;
    }

    void IncreaseCapacity(int k) {
        if (k <= 0) return;
        std::unique_ptr<T[]> grown = Allocate(Size() + k, "CXArray2::Can't allocate memory!");
        // Size() must still give the old count here, so last grows after the copy.
        std::copy(storage.get(), storage.get() + Size(), grown.get());
        storage = std::move(grown);
        last += k;
    }

  private:
    int Size() const { return last - first + 1; }

    static std::unique_ptr<T[]> Allocate(int n, const char* message) {
        try {
            return std::unique_ptr<T[]>(new T[n < 1 ? 1 : n]());
        } catch (const std::bad_alloc&) {
            throw CXException(message);
        }
    }

    std::unique_ptr<T[]> storage;
    int first;
    int last;
};
