// CXTSMTest: observed statistics of every gene and their order by decreasing statistic.
#include "XTSMTest.h"

#include "XNullEngine.h"
#include "XWorkers.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

CXTSMTest::CXTSMTest(int m)
    : IXQuickSort(1, m), hypotheses(m), statistics(m), adjPValues(m), rawPValues(m), counts(m),
      marginalCounts(m) {}

int CXTSMTest::Compare(int i, int j) const {
    return CompareWithTolerance(GetStatisticAt(i), GetStatisticAt(j), 1e-30);
}

void CXTSMTest::PrepareData() {
    if (!test->NeedSortData()) return;
    const int n = dataSet->GetSlides();
    if (!ordersKept || keptOrders.size() != static_cast<std::size_t>(dataSet->GetGenes()) * n) {
        SortGenes();
        return;
    }
    std::size_t k = 0;
    for (int g = 1; g <= dataSet->GetGenes(); ++g) {
        CXSVector& gene = dataSet->GetArraysAt(g);
        for (int p = 1; p <= n; ++p)
            gene.IndexAt(p) = keptOrders[k++];
        gene.FindRuns();
    }
    ordersKept = false;
}

// Each gene's sort touches that gene's index alone, so the genes are sorted on every worker; the
// orders are those of a sort on one thread.
void CXTSMTest::SortGenes() {
    const int genes = dataSet->GetGenes();
    constexpr int kGenesPerTask = 64;
    CXWorkers& workers = Workers();
    workers.Start((genes + kGenesPerTask - 1) / kGenesPerTask, [this, genes](int task, int) {
        const int last = std::min(genes, (task + 1) * kGenesPerTask);
        for (int g = task * kGenesPerTask + 1; g <= last; ++g)
            dataSet->AscSortExpressionsByGene(g);
    });
    workers.Finish();
}

void CXTSMTest::KeepOrders() {
    if (!test->NeedSortData()) return;
    const int n = dataSet->GetSlides();
    keptOrders.resize(static_cast<std::size_t>(dataSet->GetGenes()) * n);
    std::size_t k = 0;
    for (int g = 1; g <= dataSet->GetGenes(); ++g) {
        const CXSVector& gene = dataSet->GetArraysAt(g);
        for (int p = 1; p <= n; ++p)
            keptOrders[k++] = gene.IndexAt(p);
    }
    ordersKept = true;
}

void CXTSMTest::RestoreData() {
    if (test->NeedSortData()) dataSet->UnSortExpressionsByGenes();
}

bool CXTSMTest::HasResampledPValue(int position) const {
    return nullSamples >= 1 && !std::isnan(GetStatisticAt(position));
}

double CXTSMTest::UndefinedPValue() {
    // No level rejects it, and the report shows it as undefined.
    return std::numeric_limits<double>::quiet_NaN();
}

double CXTSMTest::ReachedFrom(double observed) const {
    // An infinite statistic (groups without spread) is reached only by that infinity; the margin
    // would make it NaN, which nothing reaches.
    if (!sampler->IsEnumerating() || std::isinf(observed)) return observed;
    return observed - 1e-10 * std::max(1.0, std::fabs(observed));
}

CXWorkers& CXTSMTest::Workers() {
    if (pool) return pool->Workers();
    if (!ownPool) ownPool = std::make_unique<CXWorkerPool>(1);
    return ownPool->Workers();
}

void CXTSMTest::ComputeStatistics() {
    int counter = 0;
    ComputeStatistics(counter);
}

void CXTSMTest::ComputeStatistics(int& i) {
    PrepareData();
    UnSortStatistics();
    if (test->EvaluatesInBatches() && !serialEvaluation && hypotheses > 1) {
        // The first gene through the test itself, which refuses group sizes it cannot take; the
        // others on every worker through the batched exact statistic, the very same values.
        statistics.GetAt(1) = test->ComputeStatistic(GetSampleAt(1), sampler->Current());
        std::vector<const CXSVector*> genes(static_cast<std::size_t>(hypotheses));
        for (int g = 1; g <= hypotheses; ++g)
            genes[static_cast<std::size_t>(g - 1)] = &GetSampleAt(g);
        CXNullEngine engine(*test, *sampler, *generator, Workers());
        engine.SetGenes(genes);
        std::vector<double> observed;
        engine.Observed(observed);
        for (i = 2; i <= hypotheses; ++i)
            statistics.GetAt(i) = observed[static_cast<std::size_t>(i - 1)];
    } else {
        for (i = 1; i <= hypotheses; ++i)
            statistics.GetAt(i) = test->ComputeStatistic(GetSampleAt(i), sampler->Current());
    }
    SortStatistics();
    for (i = 1; i <= hypotheses; ++i)
        GetCountAt(i) = 0;
    KeepOrders();
    RestoreData();
}

void CXTSMTest::ComputeAdjPVals() {
    int first = 0;
    int second = 0;
    ComputeAdjPVals(first, second);
}

void CXTSMTest::ComputeAdjPVals(int&, int&) {
    std::cout << "No it is not right to call me!\n";
}

void CXTSMTest::ComputeAdjPVals(CXProgress&, CXString&) {}
