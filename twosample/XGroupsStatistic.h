// CXGroupsStatistic: the serial, exact and batched entry points of a test of several groups, once
// for all of them. A test gives the part of its statistic that no assignment changes, from the
// gene, and its statistic from that and the sum of its squared group sums.
#pragma once

#include "XGroupsTest.h"

// Test provides `template <class Gene> Spread Prepare(const Gene& gene, double* x) const`, which
// writes the value of every slide (from 0) into x and returns what the statistic needs besides,
// and `double Finish(double squares, const Spread& s) const`. A Gene gives value(s) for the
// slides s from 0, and sorted(k) and slideOf(k), the k-th smallest value and its slide (k from 0),
// for tests that read the ascending order.
template <class Test, class Spread> class CXGroupsStatistic : public CXGroupsTest {
  public:
    explicit CXGroupsStatistic(std::vector<int> sizes) : CXGroupsTest(std::move(sizes)) {}

    double ComputeStatistic(const CXSVector& gene, const CXAssignment& a) const override {
        SlideValues x(Slides());
        const Spread s = Self().Prepare(SerialGene{gene}, x.Data());
        return Self().Finish(SquaredGroupSums(a.Drawn(), 1, x.Data()), s);
    }
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override {
        const Spread s = Self().Prepare(ViewGene{gene}, scratch);
        const int* const p =
            group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
        return Self().Finish(SquaredGroupSums(p, 0, scratch), s);
    }
    // Every lane exact: the bounds are 0.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override {
        const Spread s = Self().Prepare(ViewGene{gene}, scratch);
        double squares[kLanes];
        LaneSquaredGroupSums(group, scratch, squares);
        for (int l = 0; l < kLanes; ++l) {
            value[l] = Self().Finish(squares[l], s);
            bound[l] = 0;
        }
    }

  protected:
    // The gene's values centred on their mean into x; returns their sum of squares.
    template <class Gene> double Centre(const Gene& gene, double* x) const {
        const int n = Slides();
        const double mean = ChainedSum(n, [&gene](int s) { return gene.value(s); }) / n;
        for (int s = 0; s < n; ++s)
            x[s] = gene.value(s) - mean;
        return ChainedSum(n, [x](int s) { return x[s] * x[s]; });
    }

  private:
    // A gene of the data set, sorted where the test reads the ascending order.
    struct SerialGene {
        const CXSVector& gene;
        double value(int s) const { return gene.GetAt(s + 1); }
        double sorted(int k) const { return gene[k + 1]; }
        int slideOf(int k) const { return gene.IndexAt(k + 1) - 1; }
    };
    struct ViewGene {
        const CXGeneView& gene;
        double value(int s) const { return gene.values[s]; }
        double sorted(int k) const { return gene.sorted[k]; }
        int slideOf(int k) const { return gene.order[k]; }
    };
    const Test& Self() const { return static_cast<const Test&>(*this); }
};
