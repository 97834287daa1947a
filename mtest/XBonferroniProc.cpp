// CXBonferroniProc: with resampling each gene draws B null samples of its own (m x B draws, in
// the order of the ranked positions); otherwise the test's exact p-value is used.
#include "XBonferroniProc.h"

#include "XProgress.h"

void CXBonferroniProc::ComputeAdjPVals(CXProgress& progress, CXString& name) {
    int p = 0;
    int b = 0;
    Run(&progress, &name, p, b);
}

void CXBonferroniProc::ComputeAdjPVals(int& p, int& b) {
    Run(nullptr, nullptr, p, b);
}

void CXBonferroniProc::Run(CXProgress* progress, CXString* name, int& p, int& b) {
    const int m = hypotheses;
    PrepareData();
    IXUTSTest& t = *test;
    if (resampling) {
        for (p = 1; p <= m; ++p) {
            const CXSVector& values = GetSampleAt(p);
            const double observed = ReachedFrom(GetStatisticAt(p));
            int count = 0;
            t.BeginNullSamples();
            for (b = 1; b <= nullSamples; ++b) {
                t.CreateNullSample();
                if (t.ComputeStatistic(values) >= observed) ++count;
            }
            GetCountAt(p) += count;
            if (progress) progress->Update(p, *name);
        }
        const double f = static_cast<double>(m) / nullSamples;
        for (p = 1; p <= m; ++p) {
            const bool defined = HasResampledPValue(p);
            GetAdjPValAt(p) = defined ? f * GetCountAt(p) : UndefinedPValue();
            GetRawPValAt(p) =
                defined ? static_cast<double>(GetCountAt(p)) / nullSamples : UndefinedPValue();
        }
    } else {
        for (p = 1; p <= m; ++p) {
            GetRawPValAt(p) = t.ComputePValue(GetStatisticAt(p));
            double& adjusted = GetAdjPValAt(p);
            adjusted = m;
            adjusted *= GetRawPValAt(p);
        }
    }
    RestoreData();
}
