// CXGroupsTest: the group sizes every test of k groups reads, its one refusal, and the group sums
// of the serial and batched statistics, each group's sum taken in the order of its positions by
// both.
#include "XGroupsTest.h"

#include "XException.h"

#include <algorithm>
#include <numeric>

namespace {
int Total(const std::vector<int>& sizes) {
    return std::accumulate(sizes.begin(), sizes.end(), 0);
}

// The lanes' group sums: position p of lane l holds slide position[l * n + p]. Each position is
// added across the lanes before the next, so that the lanes' sums are independent chains.
inline void LaneSums(const double* x, const int* position, const int* sizes, int n, int k,
                     double* sums) {
    int p = 0;
    for (int g = 0; g < k; ++g) {
        double sum[kLanes] = {};
        for (const int end = p + sizes[g]; p < end; ++p)
            for (int l = 0; l < kLanes; ++l)
                sum[l] += x[position[l * n + p]];
        for (int l = 0; l < kLanes; ++l)
            sums[g * kLanes + l] = sum[l];
    }
}

void LaneSumsPlain(const double* x, const int* position, const int* sizes, int n, int k,
                   double* sums) {
    LaneSums(x, position, sizes, n, k, sums);
}

[[gnu::target("avx2")]] void LaneSumsAvx2(const double* x, const int* position, const int* sizes,
                                          int n, int k, double* sums) {
    LaneSums(x, position, sizes, n, k, sums);
}
} // namespace

CXGroupsTest::CXGroupsTest(std::vector<int> groupSizes)
    : IXUTSTest(groupSizes.empty() ? 0 : groupSizes[0],
                Total(groupSizes) - (groupSizes.empty() ? 0 : groupSizes[0]), 0, 0),
      sizes(std::move(groupSizes)), slides(Total(sizes)) {}

void CXGroupsTest::CheckGroupSizes(const CXAssignment& a) const {
    if (a.SizeA() + a.SizeB() != slides || a.SizeA() != sizes[0])
        throw CXException("CXGroupsTest::A test of several groups takes every array of them.");
}

double CXGroupsTest::AscendingSum(const double* terms, int k) {
    // Two terms add alike in either order; of three, the two smallest first, in either order.
    if (k == 2) return terms[0] + terms[1];
    if (k == 3) {
        const double low = std::min(terms[0], terms[1]);
        const double high = std::max(terms[0], terms[1]);
        return (low + std::min(high, terms[2])) + std::max(high, terms[2]);
    }
    double onStack[kFewGroups] = {};
    std::vector<double> onHeap(k > kFewGroups ? static_cast<std::size_t>(k) : 0);
    double* const sorted = k > kFewGroups ? onHeap.data() : onStack;
    for (int g = 0; g < k; ++g) {
        int at = g;
        for (; at > 0 && sorted[at - 1] > terms[g]; --at)
            sorted[at] = sorted[at - 1];
        sorted[at] = terms[g];
    }
    double total = 0;
    for (int g = 0; g < k; ++g)
        total += sorted[g];
    return total;
}

double CXGroupsTest::SquaredGroupSums(const int* drawn, int first, const double* x) const {
    const int k = Groups();
    double onStack[kFewGroups] = {};
    std::vector<double> onHeap(k > kFewGroups ? static_cast<std::size_t>(k) : 0);
    double* const sums = k > kFewGroups ? onHeap.data() : onStack;
    int p = 0;
    for (int g = 0; g < k; ++g) {
        double sum = 0;
        for (const int end = p + sizes[static_cast<std::size_t>(g)]; p < end; ++p)
            sum += x[drawn[p] - first];
        sums[g] = sum * sum / sizes[static_cast<std::size_t>(g)];
    }
    return AscendingSum(sums, k);
}

void CXGroupsTest::LaneSquaredGroupSums(const CXLaneGroup& group, const double* x, double* sums,
                                        double* out) const {
    (BatchKernelsUseAvx2() ? LaneSumsAvx2 : LaneSumsPlain)(x, group.position, sizes.data(), slides,
                                                           Groups(), sums);
    const int k = Groups();
    for (int g = 0; g < k; ++g)
        for (int l = 0; l < kLanes; ++l)
            sums[g * kLanes + l] = sums[g * kLanes + l] * sums[g * kLanes + l] / sizes[g];
    if (k == 3) {
        // AscendingSum across the lanes.
        const double* const a = sums;
        const double* const b = sums + kLanes;
        const double* const c = sums + 2 * kLanes;
        for (int l = 0; l < kLanes; ++l) {
            const double low = std::min(a[l], b[l]);
            const double high = std::max(a[l], b[l]);
            out[l] = (low + std::min(high, c[l])) + std::max(high, c[l]);
        }
        return;
    }
    double terms[kFewGroups];
    std::vector<double> heap(k > kFewGroups ? static_cast<std::size_t>(k) : 0);
    double* const t = k > kFewGroups ? heap.data() : terms;
    for (int l = 0; l < kLanes; ++l) {
        for (int g = 0; g < k; ++g)
            t[g] = sums[g * kLanes + l];
        out[l] = AscendingSum(t, k);
    }
}
