// CXSampler: the slides in use and their assignment to groups A and B, redrawn from a generator
// passed to each draw: permutations, draws with replacement, leave-out samples, delete-one
// samples and the complete enumeration of splits, each in the program's fixed order of draws.
#pragma once

#include "XRNG.h"
#include "XVector.h"

#include <vector>

class CXSampler {
  public:
    CXSampler(int nA, int nB, int kA, int kB);

    int FullSizeA() const { return nA; }
    int FullSizeB() const { return nB; }
    int LeftOutA() const { return kA; }
    int LeftOutB() const { return kB; }
    int SizeA() const { return mA; }
    int SizeB() const { return mB; }
    // Positions 1..SizeA() + SizeB() hold the slides in use, the rest the slides left out.
    const CXVector<int>& Pool() const { return pool; }
    // Positions 1..SizeA() are group A, then group B, of the current sample.
    const CXVector<int>& Sample() const { return sample; }
    // Slides of the current sample 1, those left out 0, at slide - 1.
    std::vector<int> SlidesInUse() const;

    bool withReplacement = false;
    bool enumerate = false;

    // Every slide in use, in natural order, as the sample.
    void UseAllSlides();
    // Throws unless 0 <= kA < nA and 0 <= kB < nB.
    void CheckLeaveOut() const;
    // The group sizes of a leave-(kA, kB)-out sample.
    void UseLeaveOutSizes();
    // A new leave-out pool: natural order, both groups shuffled, then the kept slides of B moved
    // behind the kept slides of A and the left-out slides last.
    void DrawLeaveOutPool(CXRNG& rng);
    // Sizes and pool for using every slide but the given one, which goes last.
    void DeleteFromPool(int slide);
    // The slides in use in pool order as the sample, group A first.
    void TakePool();
    // The natural order 1..nA + nB as the sample.
    void ResetSample();

    // One draw turned into a position 1..i.
    static int DrawPosition(CXRNG& rng, int i);
    // Reshuffles pool positions 1..n in place, one draw for each of n, n - 1, ..., 2.
    void ShufflePool(CXRNG& rng, int n);
    // The same for positions nA + 1..nA + nB.
    void ShuffleGroupB(CXRNG& rng);
    // A sample of the slides in use drawn with replacement, the last position first.
    void DrawWithReplacement(CXRNG& rng);

    // Starts a pass of the complete enumeration from the slides now in use.
    void BeginNullSamples();
    // The next split of the pass into the pool (lexicographic order, the observed split
    // first, the first again after the last).
    void NextSplit();
    // The splits of a + b slides into groups of a and b, C(a + b, a), or -1 above limit.
    static long long CountSplits(int a, int b, long long limit);

  private:
    int nA;
    int nB;
    int kA;
    int kB;
    int mA;
    int mB;
    CXVector<int> pool;
    CXVector<int> sample;
    // The slides in use when the pass began, and the positions among them that form group A in
    // the current split; empty before the first split of a pass.
    std::vector<int> basePool;
    std::vector<int> chosen;
};
