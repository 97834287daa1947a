// IXUTSTest: the interface of every two-sample test. Its sampler holds the current assignment of
// slides to groups A and B, shared by all genes until the next draw, and redraws it from the
// test's generator for null samples, leave-k-out cross-validation samples and delete-one samples.
#pragma once

#include "XNullBatch.h"
#include "XRNG.h"
#include "XSVector.h"
#include "XSampler.h"
#include "XVector.h"

#include <vector>

class IXUTSTest {
  public:
    IXUTSTest(int nA, int nB, int kA, int kB);
    virtual ~IXUTSTest() = default;

    // The statistic of one gene under the current assignment: the absolute pooled t statistic
    // here. Larger means more evidence of a difference.
    virtual double ComputeStatistic(const CXSVector& values) const;
    // Unadjusted p-value of a statistic: 0.1 here, for tests whose p-values come from null
    // samples only.
    virtual double ComputePValue(double statistic) const;
    // The unadjusted p-value of a gene (sorted as the statistic needs it) whose observed
    // statistic, under the current assignment, is given: the exact p-value given the gene's
    // tied values where the test has one and the gene's slides in use contain a tie, else
    // ComputePValue(statistic).
    double ComputeGenePValue(const CXSVector& gene, double statistic) const {
        return HasTiedPValue(gene) ? TiedPValue(gene) : ComputePValue(statistic);
    }
    // Whether ComputeGenePValue takes TiedPValue for the gene: never here.
    virtual bool HasTiedPValue(const CXSVector&) const { return false; }
    // The share of all splits of the gene's slides in use, ties as they stand, whose statistic
    // reaches the one of the current assignment. Reads nothing that changes between draws and
    // builds no table, so several threads may call it at once; throws here.
    virtual double TiedPValue(const CXSVector& gene) const;

    // Batched evaluation: null samples are stored in a CXNullBatch as they are drawn and later
    // evaluated, possibly on other threads, through the two const functions below, which read
    // nothing of the test that changes while a pass over the null samples runs.
    // A test class says so when its batched functions below give its own ComputeStatistic's
    // values; the procedures evaluate the others one null sample at a time.
    virtual bool EvaluatesInBatches() const { return false; }
    // The rank tests store slide weights and read each gene's ascending order; the others store
    // positions and read the values by slide.
    virtual bool UsesSlideWeights() const { return false; }
    virtual bool ReadsSortedGenes() const { return UsesSlideWeights(); }
    // Writes the current assignment into the batch's next lane (and commits it).
    virtual void StoreNullSample(CXNullBatch& batch) const;
    // For every lane of the group an estimate of the statistic that ComputeStatistic gives for
    // that lane's assignment, and a bound on how far the two may differ: 0 where the estimate is
    // that very value, infinite or with a NaN estimate where nothing is known. scratch holds
    // room for ScratchSize() doubles.
    virtual void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                               double* bound, double* scratch) const;
    // ComputeStatistic's value for one lane, to the last bit; for the rank tests, whose batched
    // statistics are exact, the batch's lane.
    virtual double ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                  double* scratch) const;
    int ScratchSize() const { return sampler.FullSizeA() + sampler.FullSizeB(); }
    // Slides of the current sample 1, those left out 0, at slide - 1.
    std::vector<int> SlidesInUse() const;
    int GetCurrentSizeA() const { return sampler.SizeA(); }
    int GetCurrentSizeB() const { return sampler.SizeB(); }
    // Null samples drawn with replacement (a complete enumeration never is).
    bool DrawsWithReplacement() const { return sampler.withReplacement && !sampler.enumerate; }
    // The generator of every later draw; the default stream until set.
    void DrawFrom(CXRNG& rng) { generator = &rng; }

    virtual void SetReplacement();
    virtual void SetNoReplacement();
    // Enters cross-validation mode and draws a first sample; throws when kA or kB would leave a
    // group without slides (or is negative).
    virtual void SetCrossValidation();
    virtual void SetNoCrossValidation();
    virtual void CreateNewCrossValidation();
    virtual void DeleteSlide(int slide);
    virtual void SetNoJNCV();
    virtual void CreateNullSample();
    virtual void DrawSampleWithReplacement();
    virtual void RandomlyApportion();

    // Complete enumeration: each null sample is the next of the C(mA + mB, mA) splits of the
    // slides in use into the two groups, the observed split first, instead of a random draw.
    void SetCompleteEnumeration(bool on) { sampler.enumerate = on; }
    bool IsEnumerating() const { return sampler.enumerate; }
    // Starts a pass over the null samples: with complete enumeration, from the first split of
    // the slides now in use. Draws nothing, so random null samples go on as before.
    void BeginNullSamples() { sampler.BeginNullSamples(); }
    // The splits of a + b slides into groups of a and b, C(a + b, a), or -1 above limit.
    static long long CountSplits(int a, int b, long long limit) {
        return CXSampler::CountSplits(a, b, limit);
    }

    void RandomlyPermute_A();
    void RandomlyPermute_B();

    // Sizes of the groups in the data set (not the current ones).
    int GetSampleSize_A() const { return sampler.FullSizeA(); }
    int GetSampleSize_B() const { return sampler.FullSizeB(); }
    int NeedSortData() const { return sortData; }

    // The i-th slide of group A (1 <= i <= mA) and the j-th slide of group B (1 <= j <= mB) of
    // the current sample.
    int& X(int i) const { return sampler.Sample().GetAt(i); }
    int& Y(int j) const { return sampler.Sample().GetAt(sampler.SizeA() + j); }

    // Greatest common divisor of |a| and |b|; GCD(a, 0) is |a|.
    int GCD(int a, int b) const;

  protected:
    // Throws unless 0 <= kA < nA and 0 <= kB < nB; every SetCrossValidation calls it first.
    void CheckCrossValidation() const { sampler.CheckLeaveOut(); }
    // ExactStatistic for tests whose batched statistics are exact: lane `lane` of the batch.
    double ExactFromBatch(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const;
    // Makes the pool order of slides 1..mA + mB the current sample (group A first); the rank
    // tests turn it into their slide weights instead.
    virtual void ApplyPool();
    CXRNG& Generator() const { return *generator; }

    CXSampler sampler;
    int sortData = 0;

  private:
    CXRNG* generator = &DefaultRNG();
};
