// CXFLVectors<T>: a numbered set of vectors that all have the same length.
#pragma once

#include "XVector.h"

#include <memory>
#include <new>

// Owns an array of vectors and reaches vector i at items[i - offset], so numbering starts at 1
// unless ReSetOffset changes it. Replace builds a new array and gives the vectors the stored
// length, which is why count and length are set before it runs. Changing the count therefore drops
// the old vectors, while a resize that asks for the present sizes changes nothing.
template <typename T> class CXFLVectors {
  public:
    CXFLVectors(int vectors, int length) : count(vectors), length(length) { Replace(count); }
    CXFLVectors(const CXFLVectors& other)
        : count(other.count), length(other.length), offset(other.offset) {
        Replace(count);
        for (int i = 0; i < count; ++i)
            items[i] = other.items[i];
    }
    virtual ~CXFLVectors() = default;

    CXFLVectors& operator=(const CXFLVectors& other) {
        if (this == &other) return *this;
        if (other.count != count) {
            count = other.count;
            Replace(count);
        }
        offset = other.offset;
        for (int i = 0; i < count; ++i)
            items[i] = other.items[i];
        length = other.length;
        return *this;
    }

    CXVector<T>& operator[](int i) const { return items[i - offset]; }
    int GetVectors() const { return count; }
    int GetVectorLength() const { return length; }

    void ReSetVectors(int n) {
        if (n == count) return;
        count = n;
        Replace(count);
    }
    void ReSetVectorLength(int newLength) {
        if (newLength == length) return;
        length = newLength;
        for (int i = 0; i < count; ++i)
            items[i].ReSetSize(length);
    }
    void ReSetVectorsVectorLength(int n, int newLength) {
        if (n != count) {
            count = n;
            // Stored before Replace, which sizes the new vectors by it.
            length = newLength;
            Replace(count);
            return;
        }
        ReSetVectorLength(newLength);
    }
    // Renumbers without moving: offset 0 makes the first vector number 0.
    void ReSetOffset(int o) { offset = o; }

  private:
    void Replace(int n) {
        try {
            // At least one vector is allocated, and the loop below sizes just the first n.
            items.reset(new CXVector<T>[n < 1 ? 1 : n]);
        } catch (const std::bad_alloc&) {
            throw CXException("CXArray::Can't allocate memory!");
        }
        for (int i = 0; i < n; ++i)
            items[i].ReSetSize(length);
    }

    std::unique_ptr<CXVector<T>[]> items;
    int count;
    int length;
    int offset = 1;
};
