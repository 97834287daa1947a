// CXWestfallYoungProc: B x m statistic evaluations, the dominant cost of a job. The loop over the
// genes reads contiguous tables of sample pointers and observed statistics in ranked order.
#include "XWestfallYoungProc.h"

#include "XProgress.h"

#include <algorithm>
#include <vector>

namespace {
void Prefetch(const CXSVector& values) {
    const char* first = reinterpret_cast<const char*>(values.GetData());
    const char* end = first + sizeof(double) * static_cast<std::size_t>(values.GetSize());
    for (const char* p = first; p < end; p += 64)
        __builtin_prefetch(p);
}
} // namespace

void CXWestfallYoungProc::ComputeAdjPVals(CXProgress& progress, CXString& name) {
    int b = 0;
    int i = 0;
    Run(&progress, &name, b, i);
}

void CXWestfallYoungProc::ComputeAdjPVals(int& b, int& i) {
    Run(nullptr, nullptr, b, i);
}

void CXWestfallYoungProc::Run(CXProgress* progress, CXString* name, int& b, int& i) {
    const int m = hypotheses;
    PrepareData();
    // Ranked position e (1..m) at slot e - 1.
    std::vector<const CXSVector*> samples(static_cast<std::size_t>(m));
    std::vector<double> observed(static_cast<std::size_t>(m));
    std::vector<int> exceed(static_cast<std::size_t>(m), 0);
    for (int e = 1; e <= m; ++e) {
        samples[e - 1] = &GetSampleAt(e);
        observed[e - 1] = GetStatisticAt(e);
    }
    IXUTSTest& t = *test;
    for (b = 1; b <= nullSamples; ++b) {
        t.CreateNullSample();
        double q = 0.0;
        for (i = 1; i <= m; ++i) {
            const int e = m - i; // slot of position m + 1 - i
            // The genes are visited in ranked order, which is random in memory: fetch the next
            // gene's values while this one is computed.
            if (e > 1) Prefetch(*samples[e - 2]);
            const double s = t.ComputeStatistic(*samples[e]);
            if (s > q) q = s;
            if (q >= observed[e]) ++exceed[e];
        }
        if (progress) progress->Update(b, *name);
    }
    for (int e = 1; e <= m; ++e)
        GetCountAt(e) += exceed[e - 1];
    double a = 0.0;
    for (int e = 1; e <= m; ++e) {
        const double p = static_cast<double>(GetCountAt(e)) / nullSamples;
        a = std::max(a, p);
        GetAdjPValAt(e) = a;
    }
    RestoreData();
}
