// CXFTest: the F statistic of a one-way analysis of variance of k groups, as multtest's
// mt.teststat(test = "f") computes it; its null samples exchange slides among all groups.
#pragma once

#include "XGroupsTest.h"

class CXFTest final : public CXGroupsTest {
  public:
    explicit CXFTest(std::vector<int> sizes) : CXGroupsTest(std::move(sizes)) {}

    // (SSB / (k - 1)) / (SSW / (n - k)), the sums of squares of the values centred on their
    // mean: SSB from the group sums, SSW the rest of the total.
    double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const override;
};
