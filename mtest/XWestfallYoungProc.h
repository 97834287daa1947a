// CXWestfallYoungProc: Westfall and Young step-down maxT adjustment over null samples that each
// relabel all genes at once.
#pragma once

#include "XTSMTest.h"

class CXWestfallYoungProc final : public CXTSMTest {
  public:
    using CXTSMTest::ComputeAdjPVals;
    explicit CXWestfallYoungProc(int m) : CXTSMTest(m) {}

    void ComputeAdjPVals(CXProgress& progress, CXString& name) override;
    void ComputeAdjPVals(int& b, int& i) override;

  private:
    void Run(CXProgress* progress, CXString* name, int& b, int& i);
};
