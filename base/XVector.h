// CXVector<T>: a CXArray numbered from 1, the form the statistical code uses for samples,
// group labels, permutations and p-values.
#pragma once

#include "XArray.h"

template <typename T> class CXVector : public CXArray<T> {
  public:
    CXVector() : CXArray<T>(1, 1) {}
    explicit CXVector(int n) : CXArray<T>(1, n < 1 ? 1 : n) {}
    CXVector(const CXVector& other) = default;
    CXVector(const CXArray<T>& other) : CXArray<T>(other) { this->ReSetFirstIndex(1); }
    CXVector& operator=(const CXVector& other) = default;
    ~CXVector() override = default;
};
