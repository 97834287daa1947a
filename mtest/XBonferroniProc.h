// CXBonferroniProc: multiplies each gene's unadjusted p-value, exact (given the gene's ties) or
// estimated from null samples of its own, by the number of genes.
#pragma once

#include "XTSMTest.h"

class CXBonferroniProc final : public CXTSMTest {
  public:
    using CXTSMTest::ComputeAdjPVals;
    CXBonferroniProc(int m, int resampling) : CXTSMTest(m), resampling(resampling) {}

    void ComputeAdjPVals(CXProgress& progress, CXString& name) override;
    void ComputeAdjPVals(int& p, int& b) override;
    int GetResampling() const { return resampling; }

  private:
    void Run(CXProgress* progress, CXString* name, int& p, int& b);
    // Every gene's exact unadjusted p-value, given its ties where it has any.
    void ExactPValues(const IXUTSTest& t, const CXAssignment& a);

    int resampling;
};
