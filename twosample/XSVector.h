// CXSVector: one gene's expression values, one double per slide, that can be viewed in ascending
// order through an index permutation while the values (and so the slide numbers) stay in place.
#pragma once

#include "XQuickSort.h"
#include "XVector.h"

// Three-way comparison of two doubles, equal within the tolerance. A value that is not a number
// orders below every number and equal to another such value, so that a sort always terminates
// and places undefined values first; equal infinities compare equal.
int CompareWithTolerance(double a, double b, double tolerance);

class CXSVector final : public CXVector<double>, public IXQuickSort {
  public:
    explicit CXSVector(int n = 1);
    CXSVector(const CXSVector& other) = default;
    // Copies the values; the index covers 1..length in natural order.
    explicit CXSVector(const CXVector<double>& values);
    CXSVector& operator=(const CXSVector& other) = default;
    ~CXSVector() override = default;

    // In natural order the p-th slide's value, after AscSort the p-th smallest value. The class
    // is final, so a call through a CXSVector reference is resolved at compile time.
    double& operator[](int p) const override { return GetAt(IndexAt(p)); }

    // Orders positions by the values they name; ties within 1e-30.
    int Compare(int a, int b) const override;
    // The sort's very steps with the comparison inlined: the procedures sort every gene.
    void AscSort() override;

    // Resizes the values (contents discarded) and the index, which returns to natural order.
    void ReSetSampleSize(int n);
    void UnSort() { RestoreToNaturalOrder(); }
};
