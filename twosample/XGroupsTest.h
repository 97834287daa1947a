// CXGroupsTest: the base of the tests of k >= 2 groups laid one after the other in the slides of
// an assignment, group A the first group and group B all the others.
#pragma once

#include "XUTSTest.h"

#include <vector>

class CXGroupsTest : public IXUTSTest {
  public:
    // sizes: the slides of every group in order; at least two groups.
    explicit CXGroupsTest(std::vector<int> sizes);

    // Throws unless the assignment holds every slide of the groups: these tests take neither
    // leave-out nor delete-one samples.
    void CheckGroupSizes(const CXAssignment& a) const override;
    // The slide values of a gene, then the lanes' group sums.
    int ScratchSize() const override { return slides + kLanes * Groups(); }
    // CXGroupsStatistic's batched statistics are the serial ones to the last bit.
    bool EvaluatesInBatches() const override { return true; }

    int Groups() const { return static_cast<int>(sizes.size()); }
    int Slides() const { return slides; }
    const std::vector<int>& Sizes() const { return sizes; }

  protected:
    // value(0) + ... + value(n - 1) in four interleaved chains, (s0 + s1) + (s2 + s3), chain c
    // taking the terms i = c mod 4 in order: a sum a quarter as long in latency, the same bits
    // for the serial and the batched statistics.
    template <class Value> static double ChainedSum(int n, Value value);

    // sum over the groups of S_g^2 / n_g for the assignment whose position p (from 0) holds
    // slide drawn[p] - first (from 0), S_g the sum of x[s] over the positions of group g in their
    // order. The terms are added from the smallest, so that arrangements that only exchange whole
    // groups of one size, their slides in the same order, give the very same sum.
    double SquaredGroupSums(const int* drawn, int first, const double* x) const;
    // The same for all kLanes lanes of the group into out[l], to the last bit; sums takes room
    // for kLanes x k doubles.
    void LaneSquaredGroupSums(const CXLaneGroup& group, const double* x, double* sums,
                              double* out) const;
    // Room for the k terms of a sum, on the stack for a few groups.
    static constexpr int kFewGroups = 32;

    // A value per slide for the serial statistics, on the stack for up to kFewSlides slides.
    static constexpr int kFewSlides = 512;
    class SlideValues {
      public:
        explicit SlideValues(int n) : heap(n > kFewSlides ? static_cast<std::size_t>(n) : 0) {}
        double* Data() { return heap.empty() ? stack : heap.data(); }

      private:
        double stack[kFewSlides];
        std::vector<double> heap;
    };

  private:
    // The k terms added from the smallest.
    static double AscendingSum(const double* terms, int k);

    std::vector<int> sizes;
    int slides = 0;
};

template <class Value> double CXGroupsTest::ChainedSum(int n, Value value) {
    double chain[4] = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int c = 0; c < 4; ++c)
            chain[c] += value(i + c);
    for (int c = 0; i < n; ++i, ++c)
        chain[c] += value(i);
    return (chain[0] + chain[1]) + (chain[2] + chain[3]);
}
