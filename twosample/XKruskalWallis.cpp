// CXKruskalWallis: mid-ranks from the gene's ascending order, then the group sums of the centred
// ranks. The serial and batched statistics share every step.
#include "XKruskalWallis.h"

#include <vector>

CXKruskalWallis::CXKruskalWallis(std::vector<int> sizes) : CXGroupsTest(std::move(sizes)) {
    sortData = 1;
}

template <class Sorted, class SlideOf>
double CXKruskalWallis::CentredRanks(Sorted sorted, SlideOf slideOf, double* centred) const {
    const int n = Slides();
    // Runs of equal values take the mean of their ranks.
    double ties = 0;
    for (int p = 0; p < n;) {
        int q = p;
        while (q + 1 < n && sorted(q + 1) == sorted(p))
            ++q;
        const double rank = 0.5 * (p + q) + 1 - 0.5 * (n + 1);
        for (int r = p; r <= q; ++r)
            centred[slideOf(r)] = rank;
        const double t = q - p + 1;
        ties += t * t * t - t;
        p = q + 1;
    }
    return ties;
}

template <class At>
double CXKruskalWallis::Statistic(const double* centred, double ties, At at) const {
    const double n = Slides();
    const double squares = SquaredGroupSums([&](int p) { return centred[at(p)]; });
    return 12.0 / (n * (n + 1)) * squares / (1 - ties / (n * n * n - n));
}

double CXKruskalWallis::ComputeStatistic(const CXSVector& sorted, const CXAssignment& a) const {
    const int n = Slides();
    constexpr int kOnStack = 512;
    double onStack[kOnStack];
    std::vector<double> onHeap;
    double* centred = onStack;
    if (n > kOnStack) {
        onHeap.resize(static_cast<std::size_t>(n));
        centred = onHeap.data();
    }
    const double ties = CentredRanks([&sorted](int k) { return sorted[k + 1]; },
                                     [&sorted](int k) { return sorted.IndexAt(k + 1) - 1; },
                                     centred);
    const int* const slides = a.Drawn();
    return Statistic(centred, ties, [slides](int p) { return slides[p] - 1; });
}

double CXKruskalWallis::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                       double* scratch) const {
    const double ties = CentredRanks([&gene](int k) { return gene.sorted[k]; },
                                     [&gene](int k) { return gene.order[k]; }, scratch);
    const int* const p = group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
    return Statistic(scratch, ties, [p](int i) { return p[i]; });
}

void CXKruskalWallis::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group,
                                    double* value, double* bound, double* scratch) const {
    const double ties = CentredRanks([&gene](int k) { return gene.sorted[k]; },
                                     [&gene](int k) { return gene.order[k]; }, scratch);
    for (int l = 0; l < group.lanes; ++l) {
        const int* const p = group.position + static_cast<std::size_t>(l) * (group.mA + group.mB);
        value[l] = Statistic(scratch, ties, [p](int i) { return p[i]; });
        bound[l] = 0;
    }
}
