// CXWestfallYoungProc: B x m statistic evaluations, the dominant cost of a job. The loop over the
// genes reads contiguous tables of sample pointers and observed statistics in ranked order.
#include "XWestfallYoungProc.h"

#include "XProgress.h"

#include <algorithm>
#include <vector>

namespace {
// Forced inline: a prefetch is no side effect to the optimiser, which otherwise may find the
// out-of-line helper pure and drop every call to it.
[[gnu::always_inline]] inline void PrefetchRange(const void* start, std::size_t bytes) {
    const char* first = static_cast<const char*>(start);
    for (const char* p = first; p < first + bytes; p += 64)
        __builtin_prefetch(p);
}

// The rank tests read a gene's sort index, the others its values in slide order.
[[gnu::always_inline]] inline void Prefetch(const CXSVector& gene, bool sorted) {
    const std::size_t n = static_cast<std::size_t>(gene.GetSize());
    if (sorted)
        PrefetchRange(&gene.IndexAt(1), n * sizeof(int));
    else
        PrefetchRange(gene.GetData(), n * sizeof(double));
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
    // Null samples in which the gene alone reaches its observed statistic: its marginal p-value.
    std::vector<int> reach(static_cast<std::size_t>(m), 0);
    for (int e = 1; e <= m; ++e) {
        samples[e - 1] = &GetSampleAt(e);
        observed[e - 1] = ReachedFrom(GetStatisticAt(e));
    }
    IXUTSTest& t = *test;
    t.BeginNullSamples();
    const bool sorted = t.NeedSortData() != 0;
    for (b = 1; b <= nullSamples; ++b) {
        t.CreateNullSample();
        double q = 0.0;
        for (i = 1; i <= m; ++i) {
            const int e = m - i; // slot of position m + 1 - i
            // The genes are visited in ranked order, which is random in memory: fetch the data
            // of the gene four ranks on while this one is computed, and the sample object that
            // locates it four ranks before that.
            if (e > 7) __builtin_prefetch(samples[e - 8]);
            if (e > 3) Prefetch(*samples[e - 4], sorted);
            const double s = t.ComputeStatistic(*samples[e]);
            if (s >= observed[e]) ++reach[e];
            if (s > q) q = s;
            if (q >= observed[e]) ++exceed[e];
        }
        if (progress) progress->Update(b, *name);
    }
    for (int e = 1; e <= m; ++e)
        GetCountAt(e) += exceed[e - 1];
    double a = 0.0;
    for (int e = 1; e <= m; ++e) {
        // Undefined statistics are ranked last, so skipping them leaves the maximum intact.
        if (!HasResampledPValue(e)) {
            GetAdjPValAt(e) = UndefinedPValue();
            GetRawPValAt(e) = UndefinedPValue();
            continue;
        }
        GetRawPValAt(e) = static_cast<double>(reach[e - 1]) / nullSamples;
        const double p = static_cast<double>(GetCountAt(e)) / nullSamples;
        a = std::max(a, p);
        GetAdjPValAt(e) = a;
    }
    RestoreData();
}
