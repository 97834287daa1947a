// CXGroupsTest: the base of the tests of k >= 2 groups laid one after the other in the slides of
// an assignment, group A the first group and group B all the others.
#pragma once

#include "XUTSTest.h"

#include <algorithm>
#include <vector>

class CXGroupsTest : public IXUTSTest {
  public:
    // sizes: the slides of every group in order; at least two groups.
    explicit CXGroupsTest(std::vector<int> sizes);

    // Throws unless the assignment holds every slide of the groups: these tests take neither
    // leave-out nor delete-one samples.
    void CheckGroupSizes(const CXAssignment& a) const override;

    int Groups() const { return static_cast<int>(sizes.size()); }
    int Slides() const { return slides; }
    const std::vector<int>& Sizes() const { return sizes; }

  protected:
    // sum over the groups of S_g^2 / n_g, S_g the sum of value(p) over the positions p (from 0)
    // of group g in the assignment; the terms are added from the smallest, so that arrangements
    // that only exchange whole groups of one size give the very same sum.
    template <class Value> double SquaredGroupSums(Value value) const;

  private:
    std::vector<int> sizes;
    int slides = 0;
};

template <class Value> double CXGroupsTest::SquaredGroupSums(Value value) const {
    // At most a few groups: the terms stay on the stack.
    constexpr std::size_t kOnStack = 32;
    double onStack[kOnStack];
    std::vector<double> onHeap;
    double* terms = onStack;
    if (sizes.size() > kOnStack) {
        onHeap.resize(sizes.size());
        terms = onHeap.data();
    }
    int p = 0;
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        double sum = 0;
        for (int i = 0; i < sizes[g]; ++i)
            sum += value(p++);
        terms[g] = sum * sum / sizes[g];
    }
    std::sort(terms, terms + sizes.size());
    double total = 0;
    for (std::size_t g = 0; g < sizes.size(); ++g)
        total += terms[g];
    return total;
}
