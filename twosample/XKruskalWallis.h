// CXKruskalWallis: the Kruskal-Wallis test of k groups, the statistic H of R's kruskal.test with
// mid-ranks for ties and its correction for them; its null samples exchange slides among all
// groups.
#pragma once

#include "XGroupsStatistic.h"

// sum (t^3 - t) over the runs of t tied values.
struct CXRankTies {
    double ties = 0;
};

// H = 12 / (N (N + 1)) sum_g (R_g - n_g (N + 1) / 2)^2 / n_g, divided by
// 1 - sum (t^3 - t) / (N^3 - N); R_g the mid-rank sum of group g. The centred ranks are multiples
// of one half, so the group sums are exact.
class CXKruskalWallis final : public CXGroupsStatistic<CXKruskalWallis, CXRankTies> {
  public:
    // Reads each gene's ascending order.
    explicit CXKruskalWallis(std::vector<int> sizes);
    bool ReadsSortedGenes() const override { return true; }

    // The centred mid-rank of every slide into x.
    template <class Gene> CXRankTies Prepare(const Gene& gene, double* x) const;
    double Finish(double squares, const CXRankTies& t) const;
};

template <class Gene> CXRankTies CXKruskalWallis::Prepare(const Gene& gene, double* x) const {
    const int n = Slides();
    // Without ties every rank is its position: the same exact values as the walk below.
    bool tied = false;
    for (int k = 1; k < n; ++k)
        tied |= gene.sorted(k) == gene.sorted(k - 1);
    CXRankTies t;
    if (!tied) {
        for (int k = 0; k < n; ++k)
            x[gene.slideOf(k)] = k + 1 - 0.5 * (n + 1);
        return t;
    }
    // Runs of equal values take the mean of their ranks.
    for (int p = 0; p < n;) {
        int q = p;
        while (q + 1 < n && gene.sorted(q + 1) == gene.sorted(p))
            ++q;
        const double rank = 0.5 * (p + q) + 1 - 0.5 * (n + 1);
        for (int r = p; r <= q; ++r)
            x[gene.slideOf(r)] = rank;
        const double run = q - p + 1;
        t.ties += run * run * run - run;
        p = q + 1;
    }
    return t;
}
