// CXSVector: one gene's expression values, one double per slide, that can be viewed in ascending
// order through an index permutation while the values (and so the slide numbers) stay in place.
#pragma once

#include "XQuickSort.h"
#include "XVector.h"

#include <vector>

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
    // The sort's very steps with the comparison inlined: the procedures sort every gene. Both
    // sorts find the runs of tied values of the order they leave.
    void AscSort() override;
    void DecSort() override;

    // Runs of tied values in the current order: neighbours whose comparison finds them equal
    // (undefined values among themselves) share a run. Empty when no two neighbours tie, the
    // common case that the rank statistics walk position by position; otherwise RunEnds()[r] is
    // one past the last position of run r, counted from 0, the last one the length. Made once
    // per sort; FindRuns is for an index set from outside.
    bool HasTies() const { return !runEnds.empty(); }
    const std::vector<int>& RunEnds() const { return runEnds; }
    void FindRuns();

    // Resizes the values (contents discarded) and the index, which returns to natural order.
    void ReSetSampleSize(int n);
    void UnSort() {
        RestoreToNaturalOrder();
        runEnds.clear();
    }

  private:
    std::vector<int> runEnds;
};
