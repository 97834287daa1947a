// CXKruskalWallis: the Kruskal-Wallis test of k groups, the statistic H of R's kruskal.test with
// mid-ranks for ties and its correction for them; its null samples exchange slides among all
// groups.
#pragma once

#include "XGroupsTest.h"

class CXKruskalWallis final : public CXGroupsTest {
  public:
    // Reads each gene's ascending order.
    explicit CXKruskalWallis(std::vector<int> sizes);

    // H = 12 / (N (N + 1)) sum_g (R_g - n_g (N + 1) / 2)^2 / n_g, divided by
    // 1 - sum (t^3 - t) / (N^3 - N) over the runs of t tied values; R_g the mid-rank sum of group
    // g. The centred ranks are multiples of one half, so the group sums are exact.
    double ComputeStatistic(const CXSVector& sortedValues, const CXAssignment& a) const override;

    // The batched statistics are ComputeStatistic's to the last bit: the gene's centred ranks
    // once per lane group, then every lane's group sums together.
    bool ReadsSortedGenes() const override { return true; }
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override;
    double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const override;

  private:
    // The centred mid-rank of every slide (from 0) into centred, from the k-th smallest value
    // sorted(k) and its slide slideOf(k) (k from 0); returns sum (t^3 - t) over the runs.
    template <class Sorted, class SlideOf>
    double CentredRanks(Sorted sorted, SlideOf slideOf, double* centred) const;
    // H from the sum of the squared centred rank sums.
    double FromSquares(double squares, double ties) const;
};
