// CXSlideWeights: the group assignment of the rank tests as one integer weight per slide, and
// the walk over a gene's sorted slides whose running sums are lcm(mA, mB) times F_A - F_B.
#pragma once

#include "XAssignment.h"
#include "XNullBatch.h"
#include "XSVector.h"

#include <cstdint>
#include <optional>
#include <vector>

// The group sizes of an assignment and what the lattice walk makes of them: rA, rB the sizes
// divided by their greatest common divisor, and lcm(mA, mB).
struct CXLatticeSizes {
    int mA = 0;
    int mB = 0;
    int reducedA = 0;
    int reducedB = 0;
    int lcm = 0;

    // None when a group is empty, when the lcm leaves 32 bits or when (mA + mB) lcm^power
    // would not fit the 64-bit sums; power is the exponent of the test's lattice sums (1 for a
    // maximum).
    static std::optional<CXLatticeSizes> Fitting(int mA, int mB, int power);
    // The same, throwing in place of none; testName opens the message.
    static CXLatticeSizes Checked(int mA, int mB, int power, const char* testName);
};

// The weights a rank test derives from one assignment, kept by whoever evaluates many genes
// under it. A slide of group A weighs +rB for each of its copies, one of group B -rA and a slide
// left out 0, so that the weights of every assignment sum to 0.
class CXSlideWeights final {
  public:
    // The weights of the assignment; throws as CXLatticeSizes::Checked does. Storage grows to
    // the largest data set and is reused after.
    void Assign(const CXAssignment& a, int power, const char* testName);

    const CXLatticeSizes& Sizes() const { return sizes; }
    int GetSizeA() const { return sizes.mA; }
    int GetSizeB() const { return sizes.mB; }
    int GetReducedA() const { return sizes.reducedA; }
    int GetReducedB() const { return sizes.reducedB; }
    int GetLcm() const { return sizes.lcm; }
    int GetWeight(int slide) const { return weights[static_cast<std::size_t>(slide - 1)]; }
    bool IsInUse(int slide) const { return inUse[static_cast<std::size_t>(slide - 1)] != 0; }

    // The largest |S| over the running sums of the gene's slides in ascending order of value,
    // taken at the ends of its runs of tied values (after every slide when it has none).
    int MaxAbsRunningSum(const CXSVector& gene) const;
    // Whether two slides in use share a run of tied values of the gene (sorted), and the number
    // of slides in use of each run that has any, in ascending order: what the exact p-value of
    // a tied gene counts over.
    // inUse is an assignment's SlidesInUse().
    static bool TiesInUse(const CXSVector& gene, const std::vector<int>& inUse);
    static std::vector<int> RunSizesInUse(const CXSVector& gene, const std::vector<int>& inUse);
    // Writes the weights into the batch's next lane (and commits it).
    void Store(CXNullBatch& batch) const;

    // The batched walks: every lane of the group at once over the gene's ascending order, the
    // lanes' weights of one slide side by side, so that one vector load serves every lane. The
    // integer sums are those of the serial walks: the largest |S|, and the sum of |S|^power
    // over the slides in use, S taken at the ends of the gene's runs.
    static void MaxAbsRunningSums(const CXGeneView& gene, const CXLaneGroup& group, int* out);
    static void SumsOfPowers(const CXGeneView& gene, const CXLaneGroup& group, int power,
                             std::int64_t* out);
    // The rank sums of the lanes, as RankSum gives them.
    static void RankSums(const CXGeneView& gene, const CXLaneGroup& group, std::int64_t* out);

    // The sum over the gene's sorted slides of twice the slide's mid-rank among the slides in use
    // times its weight: 2 (rA + rB) (R_A - mA (N + 1) / 2) for a draw without replacement, R_A
    // the rank sum of group A. A copy of a drawn slide weighs that slide's rank.
    std::int64_t RankSum(const CXSVector& gene) const;

    // Sum of term(S) over the sorted positions of the slides in use, S the running sum at the
    // end of the position's run of tied values: the empirical distribution functions at the
    // value of that point. A slide left out adds no term: the sum then runs over the points of
    // the sample actually compared, which is what the exact distributions for (mA, mB) count.
    template <typename Term> std::int64_t SumOfTerms(const CXSVector& gene, Term term) const {
        if (gene.HasTies()) return SumOverRuns(gene, term);
        const int* const order = &gene.IndexAt(1);
        const int* const weight = weights.data();
        const int* const use = inUse.data();
        int running = 0;
        std::int64_t total = 0;
        for (int i = 0; i < slides; ++i) {
            const int slide = order[i] - 1;
            running += weight[slide];
            total += use[slide] * term(running);
        }
        return total;
    }

  private:
    int MaxAbsOverRuns(const CXSVector& gene) const;

    // Each run adds its slides in use times the term of the sum at its end.
    template <typename Term> std::int64_t SumOverRuns(const CXSVector& gene, Term term) const {
        const int* const order = &gene.IndexAt(1);
        const int* const weight = weights.data();
        const int* const use = inUse.data();
        int running = 0;
        std::int64_t total = 0;
        int k = 0;
        for (const int end : gene.RunEnds()) {
            int used = 0;
            for (; k < end; ++k) {
                const int slide = order[k] - 1;
                running += weight[slide];
                used += use[slide];
            }
            total += used * term(running);
        }
        return total;
    }

    int slides = 0;
    CXLatticeSizes sizes;
    // Both at slide - 1, over every slide of the data set.
    std::vector<int> weights;
    std::vector<int> inUse;
};
