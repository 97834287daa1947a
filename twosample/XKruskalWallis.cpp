// CXKruskalWallis: mid-ranks from the gene's ascending order, then the group sums of the centred
// ranks. The serial and batched statistics share every step.
#include "XKruskalWallis.h"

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

double CXKruskalWallis::FromSquares(double squares, double ties) const {
    const double n = Slides();
    return 12.0 / (n * (n + 1)) * squares / (1 - ties / (n * n * n - n));
}

double CXKruskalWallis::ComputeStatistic(const CXSVector& sorted, const CXAssignment& a) const {
    SlideValues centred(Slides());
    const double ties = CentredRanks([&sorted](int k) { return sorted[k + 1]; },
                                     [&sorted](int k) { return sorted.IndexAt(k + 1) - 1; },
                                     centred.Data());
    return FromSquares(SquaredGroupSums(a.Drawn(), 1, centred.Data()), ties);
}

double CXKruskalWallis::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                       double* scratch) const {
    const double ties = CentredRanks([&gene](int k) { return gene.sorted[k]; },
                                     [&gene](int k) { return gene.order[k]; }, scratch);
    const int* const p = group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
    return FromSquares(SquaredGroupSums(p, 0, scratch), ties);
}

void CXKruskalWallis::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group,
                                    double* value, double* bound, double* scratch) const {
    const double ties = CentredRanks([&gene](int k) { return gene.sorted[k]; },
                                     [&gene](int k) { return gene.order[k]; }, scratch);
    double squares[kLanes];
    LaneSquaredGroupSums(group, scratch, squares);
    for (int l = 0; l < kLanes; ++l) {
        value[l] = FromSquares(squares[l], ties);
        bound[l] = 0;
    }
}
