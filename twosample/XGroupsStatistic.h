// CXGroupsStatistic: the serial, exact and batched entry points of a test of several groups, once
// for all of them. A test gives the part of its statistic that no assignment changes, from the
// gene, and its statistic from that and the sum of its squared group sums.
#pragma once

#include "XGroupsTest.h"

#include <cstring>
#include <type_traits>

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
        Spread s;
        const double* const x = Prepared(gene, scratch, s);
        const int* const p =
            group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
        return Self().Finish(SquaredGroupSums(p, 0, x), s);
    }
    // Every lane exact: the bounds are 0.
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override {
        Spread s;
        const double* const x = Prepared(gene, scratch, s);
        double squares[kLanes];
        LaneSquaredGroupSums(group, x, scratch + Slides(), squares);
        for (int l = 0; l < kLanes; ++l) {
            value[l] = Self().Finish(squares[l], s);
            bound[l] = 0;
        }
    }

    // The slide values and the spread once a pass: the values, then the spread's doubles.
    int PreparedSize() const override { return Slides() + kSpreadDoubles; }
    void PrepareGene(const CXGeneView& gene, double* out) const override {
        const Spread s = Self().Prepare(ViewGene{gene}, out);
        std::memcpy(out + Slides(), &s, sizeof s);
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
    static_assert(std::is_trivially_copyable_v<Spread> && sizeof(Spread) % sizeof(double) == 0,
                  "a spread of doubles");
    static constexpr int kSpreadDoubles = static_cast<int>(sizeof(Spread) / sizeof(double));

    // The gene's slide values and spread: those of the pass where the gene view has them, else
    // derived into the scratch.
    const double* Prepared(const CXGeneView& gene, double* scratch, Spread& s) const {
        if (!gene.prepared) {
            s = Self().Prepare(ViewGene{gene}, scratch);
            return scratch;
        }
        std::memcpy(static_cast<void*>(&s), gene.prepared + Slides(), sizeof s);
        return gene.prepared;
    }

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
