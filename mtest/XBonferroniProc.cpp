// CXBonferroniProc: with resampling each gene draws B null samples of its own (m x B draws, in
// the order of the ranked positions); otherwise the test's exact p-value is used.
#include "XBonferroniProc.h"

#include "XNullEngine.h"
#include "XProgress.h"
#include "XWorkers.h"

#include <exception>
#include <vector>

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
    if (resampling) {
        std::vector<const CXSVector*> samples;
        std::vector<double> observed;
        RankedGenes(samples, observed);
        CXNullEngine engine(*test, *sampler, *generator, Workers(), serialEvaluation);
        engine.SetGenes(samples);
        std::vector<int> reach;
        engine.Marginal(nullSamples, observed, reach, [&](int position) {
            p = position;
            if (progress) progress->Update(position, *name);
        });
        b = nullSamples + 1;
        for (p = 1; p <= m; ++p) {
            GetCountAt(p) += reach[static_cast<std::size_t>(p - 1)];
            GetMarginalCountAt(p) = GetCountAt(p);
        }
        const double f = static_cast<double>(m) / nullSamples;
        for (p = 1; p <= m; ++p) {
            const bool defined = HasResampledPValue(p);
            GetAdjPValAt(p) = defined ? f * GetCountAt(p) : UndefinedPValue();
            GetRawPValAt(p) =
                defined ? static_cast<double>(GetCountAt(p)) / nullSamples : UndefinedPValue();
        }
    } else {
        ExactPValues(*test, sampler->Current());
        for (p = 1; p <= m; ++p) {
            double& adjusted = GetAdjPValAt(p);
            adjusted = m;
            adjusted *= GetRawPValAt(p);
        }
    }
    RestoreData();
}

// The tests' distributions for untied genes are built at their first p-value, on this thread;
// the tied genes, each counted on its own, go to the workers, a gene's p-value the same on any.
// A gene whose count fails keeps its failure, and the one of the best-ranked such gene is passed
// on, so that the job fails with the same message on any number of threads.
void CXBonferroniProc::ExactPValues(const IXUTSTest& t, const CXAssignment& a) {
    std::vector<int> tied;
    for (int p = 1; p <= hypotheses; ++p) {
        if (t.HasTiedPValue(GetSampleAt(p), a))
            tied.push_back(p);
        else
            GetRawPValAt(p) = t.ComputePValue(GetStatisticAt(p), a);
    }
    if (tied.empty()) return;
    std::vector<std::exception_ptr> failures(tied.size());
    CXWorkers& workers = Workers();
    workers.Start(static_cast<int>(tied.size()), [&](int task, int) {
        const std::size_t k = static_cast<std::size_t>(task);
        try {
            GetRawPValAt(tied[k]) = t.TiedPValue(GetSampleAt(tied[k]), a);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    });
    workers.Finish();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}
