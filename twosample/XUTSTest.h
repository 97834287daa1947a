// IXUTSTest: the interface of every two-sample test, an evaluator that changes no state once
// built. Every function reads the gene and the assignment of slides to groups it is given; the
// sampler draws the assignments.
#pragma once

#include "XAssignment.h"
#include "XNullBatch.h"
#include "XSVector.h"
#include "XSide.h"

#include <vector>

class IXUTSTest {
  public:
    // side: the alternative of a test that takes one; the others stay two-sided.
    IXUTSTest(int nA, int nB, int kA, int kB, ESide side = ESide::TwoSided);
    virtual ~IXUTSTest() = default;

    // The statistic of one gene under the assignment: the pooled t statistic oriented to the
    // side here, its absolute value for two sides. Larger means more evidence of a difference.
    virtual double ComputeStatistic(const CXSVector& values, const CXAssignment& a) const;
    // Unadjusted p-value of a statistic for the assignment's group sizes: 0.1 here, for tests
    // whose p-values come from null samples only.
    virtual double ComputePValue(double statistic, const CXAssignment& a) const;
    // The unadjusted p-value of a gene (sorted as the statistic needs it) whose observed
    // statistic under the assignment is given: the exact p-value given the gene's tied values
    // where the test has one and the gene's slides in use contain a tie, else ComputePValue.
    double ComputeGenePValue(const CXSVector& gene, double statistic, const CXAssignment& a) const {
        return HasTiedPValue(gene, a) ? TiedPValue(gene, a) : ComputePValue(statistic, a);
    }
    // Whether ComputeGenePValue takes TiedPValue for the gene: never here.
    virtual bool HasTiedPValue(const CXSVector&, const CXAssignment&) const { return false; }
    // The share of all splits of the gene's slides in use, ties as they stand, whose statistic
    // reaches the one of the assignment. Builds no table, so several threads may call it at
    // once; throws here.
    virtual double TiedPValue(const CXSVector& gene, const CXAssignment& a) const;
    // Throws when the test cannot take the assignment's group sizes; called as soon as the
    // sampler's sizes change, before any gene is evaluated. Nothing is refused here.
    virtual void CheckGroupSizes(const CXAssignment&) const {}
    // Where a draw with replacement puts its draws for this test.
    virtual EBootstrapOrder BootstrapOrder() const { return EBootstrapOrder::LastDrawFirst; }

    // Batched evaluation: null samples are stored in a CXNullBatch as they are drawn and later
    // evaluated, possibly on other threads, through the two const functions below.
    // A test class says so when its batched functions below give its own ComputeStatistic's
    // values; the procedures evaluate the others one null sample at a time.
    virtual bool EvaluatesInBatches() const { return false; }
    // The rank tests store slide weights and read each gene's ascending order; the others store
    // positions and read the values by slide.
    virtual bool UsesSlideWeights() const { return false; }
    virtual bool ReadsSortedGenes() const { return UsesSlideWeights(); }
    // Writes the assignment into the batch's next lane (and commits it).
    virtual void StoreNullSample(const CXAssignment& a, CXNullBatch& batch) const;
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
    // Tests whose batches need more room than a double per slide say so.
    virtual int ScratchSize() const { return nA + nB; }
    // What a batched statistic derives from a gene's values once a pass rather than once a lane
    // group: PreparedSize() doubles that PrepareGene writes, read back through the gene view's
    // `prepared`. None here.
    virtual int PreparedSize() const { return 0; }
    virtual void PrepareGene(const CXGeneView&, double*) const {}
    // The statistic that the step-down may evaluate in register tiles, whose estimates and
    // bounds are those of EstimateBatch: none here.
    virtual ETiledMoments TiledMoments() const { return ETiledMoments::None; }

    // Sizes of the groups in the data set (not those of a sample), and the slides of each that a
    // cross-validation sample leaves out.
    int GetSampleSize_A() const { return nA; }
    int GetSampleSize_B() const { return nB; }
    int LeftOutA() const { return kA; }
    int LeftOutB() const { return kB; }
    int NeedSortData() const { return sortData; }
    ESide Side() const { return side; }

  protected:
    // ExactStatistic for tests whose batched statistics are exact: lane `lane` of the batch.
    double ExactFromBatch(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                          double* scratch) const;

    int sortData = 0;

  private:
    ESide side;
    int nA;
    int nB;
    int kA;
    int kB;
};
