// IXPairedTest: what the tests of a paired design share: their null samples are flips of the
// pairs, stored for the batched flip kernels (XFlipEstimate), and their statistics read the
// differences d_i = X(i) - Y(i) of an assignment or of a batch's lane alike.
#pragma once

#include "XFlipEstimate.h"
#include "XUTSTest.h"

class IXPairedTest : public IXUTSTest {
  public:
    IXPairedTest(int nA, int nB, int kA, int kB, ESide side) : IXUTSTest(nA, nB, kA, kB, side) {}

    bool EvaluatesInBatches() const final { return true; }
    void StoreNullSample(const CXAssignment& a, CXNullBatch& batch) const final {
        StorePairFlips(a, batch);
    }

    // d(i) for pair i from 1 under an assignment, as the serial statistics read it.
    struct AssignmentDifferences {
        const CXSVector& values;
        const CXAssignment& a;
        double operator()(int i) const { return values.GetAt(a.X(i)) - values.GetAt(a.Y(i)); }
    };
    // d(i) under a batch's lane: the very doubles of the assignment the lane stores.
    struct LaneDifferences {
        const double* values;
        const int* position;
        int pairs;
        double operator()(int i) const {
            return values[position[i - 1]] - values[position[pairs + i - 1]];
        }
    };
    static LaneDifferences DifferencesOf(const CXGeneView& gene, const CXLaneGroup& group,
                                         int lane) {
        const int* p = group.position + static_cast<std::size_t>(lane) * (group.mA + group.mB);
        return {gene.values, p, group.mA};
    }
};
