// CXKruskalWallis: mid-ranks from the gene's ascending order, then the group sums of the centred
// ranks.
#include "XKruskalWallis.h"

#include <vector>

CXKruskalWallis::CXKruskalWallis(std::vector<int> sizes) : CXGroupsTest(std::move(sizes)) {
    sortData = 1;
}

double CXKruskalWallis::ComputeStatistic(const CXSVector& sorted, const CXAssignment& a) const {
    const int n = Slides();
    constexpr int kOnStack = 512;
    double onStack[kOnStack + 1];
    std::vector<double> onHeap;
    double* centred = onStack; // by slide number
    if (n > kOnStack) {
        onHeap.resize(static_cast<std::size_t>(n) + 1);
        centred = onHeap.data();
    }
    // Runs of equal values take the mean of their ranks.
    double ties = 0;
    for (int p = 1; p <= n;) {
        int q = p;
        while (q < n && sorted[q + 1] == sorted[p])
            ++q;
        const double rank = 0.5 * (p + q) - 0.5 * (n + 1);
        for (int r = p; r <= q; ++r)
            centred[sorted.IndexAt(r)] = rank;
        const double t = q - p + 1;
        ties += t * t * t - t;
        p = q + 1;
    }
    const int* const slides = a.Drawn();
    const double squares = SquaredGroupSums([&](int p) { return centred[slides[p]]; });
    const double nn = n;
    const double h = 12.0 / (nn * (nn + 1)) * squares;
    return h / (1 - ties / (nn * nn * nn - nn));
}
