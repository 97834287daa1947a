// CXGroupsTest: the group sizes every test of k groups reads, and their one refusal.
#include "XGroupsTest.h"

#include "XException.h"

#include <numeric>

namespace {
int Total(const std::vector<int>& sizes) {
    return std::accumulate(sizes.begin(), sizes.end(), 0);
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
