// CXSampler: the slides in use and their assignment to groups A and B, redrawn from a generator
// passed to each draw: permutations, draws with replacement, leave-out samples, delete-one
// samples and the complete enumeration of splits, each in the program's fixed order of draws.
#pragma once

#include "XAssignment.h"
#include "XRNG.h"
#include "XVector.h"

#include <cstdint>
#include <vector>

class IXUTSTest;

class CXSampler {
  public:
    CXSampler(int nA, int nB, int kA, int kB,
              EBootstrapOrder order = EBootstrapOrder::LastDrawFirst);
    // For the test's data set, its leave-out counts and the order its groups take draws with
    // replacement in.
    explicit CXSampler(const IXUTSTest& test);
    virtual ~CXSampler() = default;

    // The current assignment, shared by all genes until the next draw.
    const CXAssignment& Current() const { return current; }

    int FullSizeA() const { return nA; }
    int FullSizeB() const { return nB; }
    int LeftOutA() const { return kA; }
    int LeftOutB() const { return kB; }
    int SizeA() const { return current.sizeA; }
    int SizeB() const { return current.sizeB; }
    // Positions 1..SizeA() + SizeB() hold the slides in use, the rest the slides left out.
    const CXVector<int>& Pool() const { return pool; }

    // Null samples drawn with replacement (a complete enumeration never is, nor a paired
    // design) or as permutations.
    void SetReplacement(bool on);
    bool DrawsWithReplacement() const {
        return withReplacement && !enumerate && design == EDesign::TwoSample;
    }
    // A paired design draws its null samples as flips of its pairs, from the observed
    // assignment of every slide; it takes no leave-out samples.
    void SetDesign(EDesign d);
    EDesign Design() const { return design; }
    // The slides of every group of a Groups or Blocks design, in the order the groups lie (for
    // Blocks every group holds one slide per block); the sum is nA + nB. Two-group designs
    // need none.
    void SetGroupSizes(std::vector<int> sizes);
    const std::vector<int>& GroupSizes() const { return groupSizes; }
    // Complete enumeration: each null sample is the next of the C(mA + mB, mA) splits of the
    // slides in use into the two groups, the observed split first, instead of a random draw;
    // for a paired design the next of the 2^pairs flips, the observed assignment first; for
    // Groups the next of the n! / (n_1! ... n_k!) arrangements of the slides into the groups,
    // for Blocks the next of the (k!)^b exchanges within the blocks.
    void SetCompleteEnumeration(bool on);
    bool IsEnumerating() const { return enumerate; }

    // Every slide in use, in natural order, as the sample.
    void UseAllSlides();
    // Enters cross-validation: the group sizes of a leave-(kA, kB)-out sample and a first such
    // sample. Throws, drawing nothing, unless 0 <= kA < nA and 0 <= kB < nB.
    void StartCrossValidation(CXRNG& rng);
    // The next leave-out sample: natural order, both groups shuffled, then the kept slides of B
    // moved behind the kept slides of A and the left-out slides last.
    void NextCrossValidation(CXRNG& rng);
    // Every slide but the given one in use, in natural order; the slide goes last.
    void DeleteSlide(int slide);

    // Starts a pass over the null samples: with complete enumeration, from the first split of
    // the slides now in use. Draws nothing, so random null samples go on as before.
    void BeginNullSamples();
    // The next null sample: the next split of the enumeration, a draw with replacement or a
    // permutation of the slides in use. Virtual for the suites that script their null samples;
    // it runs once a null sample, never once a value.
    virtual void NextNullSample(CXRNG& rng);

    // What a null sample takes from the generator: a fixed number of draws for every scheme, so
    // that a copy of the sampler can start at any null sample of a pass.
    // A Groups design draws permutations of all its slides as two groups do; a Blocks design
    // shuffles each block anew from the observed assignment.
    enum class ENullScheme { Permutation, Replacement, Enumeration, PairFlips, BlockShuffles };
    ENullScheme NullScheme() const;
    // The uniform draws of one null sample: n - 1 for a permutation of the n slides in use (none
    // below two), n with replacement, one per pair for flips, none for the enumeration.
    unsigned long long DrawsPerNullSample() const;
    // Leaves the sampler and rng exactly as `count` calls of NextNullSample would. With
    // replacement that is one jump of the generator and the last sample, enumerating the rank
    // of the split; both in time that does not grow with count. A permutation moves the pool by
    // every draw, so that it draws them all here: the engine takes ShuffleMoves in parallel.
    void SkipNullSamples(CXRNG& rng, unsigned long long count);
    // The moves that `count` permutations of n slides drawn from rng make in the pool: position
    // p (from 0) then holds what position moves[p] held before. Draws what they draw.
    // With drawn, each draw's position less one is appended there, for NextPermutation.
    static void ShuffleMoves(CXRNG& rng, int n, unsigned long long count, std::vector<int>& moves,
                             std::vector<std::uint16_t>* drawn = nullptr);
    // Whether ShuffleMoves can record the draws of permutations of n slides.
    static bool RecordsDraws(int n) { return n <= 65536; }
    // The permutation that NextNullSample would draw, from draws that ShuffleMoves recorded;
    // drawn moves past them.
    void NextPermutation(const std::uint16_t*& drawn);
    // The pool after permutations whose moves ShuffleMoves gave, their last one the sample.
    void MovePool(const std::vector<int>& moves);

    // One draw turned into a position 1..i.
    static int DrawPosition(CXRNG& rng, int i);
    // The splits of a + b slides into groups of a and b, C(a + b, a), or -1 above limit.
    static long long CountSplits(int a, int b, long long limit);
    // The flips of a paired design's pairs, 2^pairs, or -1 above limit.
    static long long CountFlips(int pairs, long long limit);
    // The null samples of a complete enumeration of a Groups design, n! / (n_1! ... n_k!), or
    // of a Blocks design, (k!)^b, or -1 above limit.
    static long long CountArrangements(EDesign design, const std::vector<int>& sizes,
                                       long long limit);

  protected:
    // The slide at position p (from 0) of group A then group B of the current assignment.
    void SetDrawn(int p, int slide) { current.SetDrawn(p, slide); }

  private:
    void CheckLeaveOut() const;
    void DrawLeaveOutPool(CXRNG& rng);
    // Reshuffles pool positions 1..n in place, one draw for each of n, n - 1, ..., 2.
    void ShufflePool(CXRNG& rng, int n);
    void ShuffleGroupB(CXRNG& rng);
    // A sample of the slides in use drawn with replacement, in the order the test asked for.
    void DrawWithReplacement(CXRNG& rng);
    // The next split of the pass into the pool (lexicographic order, the observed split
    // first, the first again after the last).
    void NextSplit();
    // The split of the given rank (from 0) in the order of NextSplit, and the rank of the
    // current one; -1 before the first split of a pass.
    void ChooseSplit(long long rank);
    long long SplitRank() const;
    // The pool from the base pool and the positions chosen for group A.
    void PlaceSplit();
    // The slides in use in pool order as the sample, group A first.
    void TakePool();
    // The natural order 1..nA + nB as the sample.
    void ResetSample();
    // The paired design's null samples: the next flips of the pass or one draw per pair.
    void NextFlips(CXRNG& rng);
    void DrawFlips(CXRNG& rng);
    // The observed assignment with pair i swapped where flipped(i) holds, asked for i = 1, 2, ...
    // in order, once each.
    template <class Flipped> void PlaceFlips(Flipped flipped);
    // The flips of the given rank (from 0): pair i swapped where bit i - 1 of the rank is set.
    void ChooseFlips(long long rank);
    // The Groups or Blocks design's null samples of a pass: the arrangement of the given rank
    // (from 0, the observed one), in the mixed radix of the groups' splits or the blocks'
    // permutations, the first group or block least significant.
    void NextArrangement();
    void ChooseArrangement(long long rank);
    void ChooseGroups(long long rank);
    void ChooseBlocks(long long rank);
    // One random permutation of every block's slides, each from the observed assignment.
    void ShuffleBlocks(CXRNG& rng);
    // The slides in use from the pool, after its set of slides in use changed.
    void MarkInUse();

    int nA;
    int nB;
    int kA;
    int kB;
    EBootstrapOrder order;
    bool withReplacement = false;
    bool enumerate = false;
    EDesign design = EDesign::TwoSample;
    // The rank of the current flips of a pass; -1 before the first.
    long long flipRank = -1;
    std::vector<int> groupSizes;
    // The rank of the current arrangement of a pass of a Groups or Blocks design; -1 before the
    // first.
    long long arrangementRank = -1;
    CXVector<int> pool;
    CXAssignment current;
    // The slides in use when the pass began, and the positions among them that form group A in
    // the current split; empty before the first split of a pass.
    std::vector<int> basePool;
    std::vector<int> chosen;
};
