// CXTSMTest: runs one two-sample test over every gene of a data set, holds the per-gene results
// and orders the genes by decreasing statistic; the base of the multiple testing procedures.
#pragma once

#include "XMicroArray.h"
#include "XQuickSort.h"
#include "XRNG.h"
#include "XSVector.h"
#include "XSampler.h"
#include "XString.h"
#include "XUTSTest.h"
#include "XVector.h"
#include "XWorkerPool.h"

#include <memory>
#include <vector>

class CXProgress;

class CXTSMTest : public IXQuickSort {
  public:
    explicit CXTSMTest(int m);
    ~CXTSMTest() override = default;

    int GetHypotheses() const { return hypotheses; }
    int GetNullSamples() const { return nullSamples; }
    void SetNullSamples(int b) { nullSamples = b; }
    void SetData(CXMicroArray* data) {
        dataSet = data;
        ordersKept = false;
    }
    // The statistic, and the sampler that draws its assignments from the generator; all three
    // outlive the procedure.
    void SetTest(const IXUTSTest& t, CXSampler& s, CXRNG& rng) {
        test = &t;
        sampler = &s;
        generator = &rng;
        ordersKept = false;
    }
    // One null sample at a time on the calling thread instead of batches on every worker: the
    // reference that the batched evaluation is tested against.
    void SetSerialEvaluation(bool on) { serialEvaluation = on; }
    // The workers that evaluate null samples and sort genes; the pool outlives the procedure.
    // Without one the calling thread does it all.
    void SetWorkers(CXWorkerPool& workers) { pool = &workers; }

    CXSVector& GetSampleAt(int i) const { return dataSet->GetArraysAt(IndexAt(i)); }
    double& GetStatisticAt(int i) const { return statistics.GetAt(IndexAt(i)); }
    double& GetAdjPValAt(int i) const { return adjPValues.GetAt(IndexAt(i)); }
    int& GetCountAt(int i) const { return counts.GetAt(IndexAt(i)); }
    // The null samples in which the gene at ranked position i alone reaches its observed
    // statistic, the count of its resampled unadjusted p-value (Westfall and Young's GetCountAt
    // holds the step-down count instead).
    int& GetMarginalCountAt(int i) const { return marginalCounts.GetAt(IndexAt(i)); }
    // The unadjusted p-value of the gene at ranked position i: the test's exact one, or the
    // share of null samples whose statistic for this gene reaches its observed one.
    double& GetRawPValAt(int i) const { return rawPValues.GetAt(IndexAt(i)); }

    // Larger statistics first; equal within 1e-30, and a statistic that is not a number orders
    // below every number so that such genes come last.
    int Compare(int i, int j) const override;
    virtual void SortStatistics() { DecSort(); }
    virtual void UnSortStatistics() { RestoreToNaturalOrder(); }

    void ComputeStatistics();
    virtual void ComputeStatistics(int& counter);
    void ComputeAdjPVals();
    virtual void ComputeAdjPVals(int& first, int& second);
    virtual void ComputeAdjPVals(CXProgress& progress, CXString& name);

  protected:
    // Sorts every gene's values ascending when the test needs it; Restore undoes it. The orders
    // found for the observed statistics are kept and put back for the null samples that follow,
    // instead of sorting every gene a second time.
    void PrepareData();
    void RestoreData();
    // A p-value estimated from null samples needs at least one of them and a defined observed
    // statistic; without either, a count of 0 would read as the strongest evidence.
    bool HasResampledPValue(int position) const;
    static double UndefinedPValue();
    // The value a null statistic must reach to count against the observed one. Within a complete
    // enumeration a split and its mirror image, or a reordering within a group, give the same
    // statistic in exact arithmetic but may differ in the last bits: they count alike from
    // slightly below the observed value. Random null samples compare with the value itself.
    double ReachedFrom(double observed) const;
    // Every gene in ranked order, position e at slot e - 1, and the value its null statistics
    // must reach.
    void RankedGenes(std::vector<const CXSVector*>& genes, std::vector<double>& reached) const;
    CXWorkers& Workers();

    int hypotheses;
    CXVector<double> statistics;
    CXVector<double> adjPValues;
    CXVector<double> rawPValues;
    CXVector<int> counts;
    CXVector<int> marginalCounts;
    int nullSamples = 0;
    CXMicroArray* dataSet = nullptr;
    const IXUTSTest* test = nullptr;
    CXSampler* sampler = nullptr;
    CXRNG* generator = nullptr;
    bool serialEvaluation = false;

  private:
    void SortGenes();
    void KeepOrders();

    // Each gene's sort index after the last ComputeStatistics, gene after gene, until the
    // adjusted p-values that follow have used it.
    std::vector<int> keptOrders;
    bool ordersKept = false;
    CXWorkerPool* pool = nullptr;
    std::unique_ptr<CXWorkerPool> ownPool;
};
