// CXSVector: a gene's values with an index that sorts them without moving them.
#include "XSVector.h"

#include <cmath>
#include <utility>

// Orders a gene's values through the index and notes which neighbours tie. Both sorts first settle
// the index and then call FindRuns, which reads the values in the new order, so the runs hold
// until the index changes again. Compare, AscSort and FindRuns share the tolerance 1e-30 and must
// keep it equal.
int CompareWithTolerance(double a, double b, double tolerance) {
    if (std::isnan(a)) return std::isnan(b) ? 0 : -1;
    if (std::isnan(b)) return 1;
    // Equal infinities differ by NaN, which must not break the sort.
    if (a == b) return 0;
    const double d = a - b;
    if (std::fabs(d) <= tolerance) return 0;
    return d < 0 ? -1 : 1;
}

CXSVector::CXSVector(int n) : CXVector<double>(n), IXQuickSort(1, n) {}

CXSVector::CXSVector(const CXVector<double>& values)
    : CXVector<double>(values), IXQuickSort(1, values.GetSize()) {}

int CXSVector::Compare(int a, int b) const {
    return CompareWithTolerance(GetAt(IndexAt(a)), GetAt(IndexAt(b)), 1e-30);
}

void CXSVector::AscSort() {
    quicksort::Sort(
        GetFirst(), GetLast(), 1,
        [this](int a, int b) {
            return CompareWithTolerance(GetAt(IndexAt(a)), GetAt(IndexAt(b)), 1e-30);
        },
        [this](int a, int b) {
            if (a != b) std::swap(IndexAt(a), IndexAt(b));
        });
    FindRuns();
}

void CXSVector::DecSort() {
    IXQuickSort::DecSort();
    FindRuns();
}

void CXSVector::FindRuns() {
    runEnds.clear();
    const int n = GetSize();
    bool tied = false;
    for (int p = 2; p <= n && !tied; ++p)
        tied = CompareWithTolerance((*this)[p - 1], (*this)[p], 1e-30) == 0;
    if (!tied) return;
    // Sorted values 2, 2, 5, 5 differ at p = 3, which stores 2; the closing n adds 4, giving 2, 4.
    for (int p = 2; p <= n; ++p)
        if (CompareWithTolerance((*this)[p - 1], (*this)[p], 1e-30) != 0) runEnds.push_back(p - 1);
    runEnds.push_back(n);
}

void CXSVector::ReSetSampleSize(int n) {
    ReSetSize(n);
    // operator[] uses index entries as value positions, so both sizes change together.
    ReSetLength(n);
    runEnds.clear();
}
