// CXWestfallYoungProc: B x m statistic evaluations, the dominant cost of a job, handed to the
// null sample engine; the adjusted p-values follow from its counts.
#include "XWestfallYoungProc.h"

#include "XNullEngine.h"
#include "XProgress.h"
#include "XWorkers.h"

#include <algorithm>
#include <vector>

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
    std::vector<const CXSVector*> samples;
    std::vector<double> observed;
    RankedGenes(samples, observed);
    sampler->BeginNullSamples();
    CXNullEngine engine(*test, *sampler, *generator, Workers(), serialEvaluation);
    engine.SetGenes(samples);
    std::vector<int> exceed;
    // Null samples in which the gene alone reaches its observed statistic: its marginal p-value.
    std::vector<int> reach;
    engine.StepDown(nullSamples, observed, exceed, reach, [&](int sample) {
        b = sample;
        if (progress) progress->Update(sample, *name);
    });
    b = nullSamples + 1;
    i = m + 1;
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
        GetMarginalCountAt(e) = reach[e - 1];
        GetRawPValAt(e) = static_cast<double>(reach[e - 1]) / nullSamples;
        const double p = static_cast<double>(GetCountAt(e)) / nullSamples;
        a = std::max(a, p);
        GetAdjPValAt(e) = a;
    }
    RestoreData();
}
