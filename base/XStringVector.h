// CXStringVector: a fixed-size vector of strings numbered from 1 (gene, row and column names).
#pragma once

#include "XString.h"

#include <memory>

class CXStringVector {
  public:
    explicit CXStringVector(int n);
    CXStringVector(const CXStringVector& other);
    virtual ~CXStringVector() = default;
    CXStringVector& operator=(const CXStringVector& other);

    virtual CXString& operator[](int i) const { return GetStringAt(i); }
    virtual CXString& GetStringAt(int i) const { return strings[i - 1]; }

    void ReSetStrings(int n);
    int GetStrings() const { return count; }

  private:
    std::unique_ptr<CXString[]> strings;
    int count;
};
