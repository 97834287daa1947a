// CXKruskalWallis: the statistic from the squared centred rank sums and the ties' correction.
#include "XKruskalWallis.h"

CXKruskalWallis::CXKruskalWallis(std::vector<int> sizes) : CXGroupsStatistic(std::move(sizes)) {
    sortData = 1;
}

double CXKruskalWallis::Finish(double squares, const CXRankTies& t) const {
    const double n = Slides();
    return 12.0 / (n * (n + 1)) * squares / (1 - t.ties / (n * n * n - n));
}
