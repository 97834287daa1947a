// CXSlideWeights: the group assignment of the rank tests as one integer weight per slide, and
// the walk over a gene's sorted slides whose running sums are lcm(mA, mB) times F_A - F_B.
#pragma once

#include "XNullBatch.h"
#include "XRNG.h"
#include "XSVector.h"
#include "XVector.h"

#include <cstdint>
#include <vector>

// Held by each of the four rank tests, which keep their slide pool and group sizes in
// IXUTSTest and hand them in here after every redraw of the pool. A slide of group A weighs
// +rB, one of group B -rA and a slide left out 0, with rA, rB the group sizes divided by their
// greatest common divisor, so that the weights of every draw sum to 0.
class CXSlideWeights final {
  public:
    // testName opens the messages; power is the exponent of the test's lattice sums (1 for a
    // maximum), which bounds the group sizes whose sums stay exact.
    CXSlideWeights(const char* testName, int slides, int power);

    // New group sizes and the weights from the pool: +rB at pool positions 1..mA, -rA at
    // mA + 1..mA + mB, 0 for the slides left out behind them. Throws when a group is empty or
    // when (mA + mB) lcm^power would not fit the 64-bit sums.
    void Assign(const CXVector<int>& pool, int mA, int mB);
    // The weights from a reshuffled pool, sizes unchanged.
    void SetFromPool(const CXVector<int>& pool);
    // Bootstrap: mA draws of +rB, then mB draws of -rA, each onto the slide at a drawn pool
    // position 1..mA + mB, each position one draw from rng.
    void DrawWithReplacement(const CXVector<int>& pool, CXRNG& rng);

    int GetSizeA() const { return sizeA; }
    int GetSizeB() const { return sizeB; }
    int GetReducedA() const { return reducedA; }
    int GetReducedB() const { return reducedB; }
    int GetLcm() const { return lcm; }
    int GetWeight(int slide) const { return weights.GetAt(slide); }
    bool IsInUse(int slide) const { return inUse.GetAt(slide) != 0; }

    // The largest |S| over the running sums of the gene's slides in ascending order of value,
    // taken at the ends of its runs of tied values (after every slide when it has none).
    int MaxAbsRunningSum(const CXSVector& gene) const;
    // Whether two slides in use share a run of tied values of the gene (sorted), and the number
    // of slides in use of each run that has any, in ascending order: what the exact p-value of
    // a tied gene counts over.
    bool TiesInUse(const CXSVector& gene) const;
    std::vector<int> RunSizesInUse(const CXSVector& gene) const;
    // Writes the weights into the batch's next lane (and commits it).
    void Store(CXNullBatch& batch) const;

    // The batched walks: every lane of the group at once over the gene's ascending order, the
    // lanes' weights of one slide side by side, so that one vector load serves every lane. The
    // integer sums are those of the serial walks: the largest |S|, and the sum of |S|^power
    // over the slides in use, S taken at the ends of the gene's runs.
    static void MaxAbsRunningSums(const CXGeneView& gene, const CXLaneGroup& group, int* out);
    static void SumsOfPowers(const CXGeneView& gene, const CXLaneGroup& group, int power,
                             std::int64_t* out);

    // Sum of term(S) over the sorted positions of the slides in use, S the running sum at the
    // end of the position's run of tied values: the empirical distribution functions at the
    // value of that point. A slide left out adds no term: the sum then runs over the points of
    // the sample actually compared, which is what the exact distributions for (mA, mB) count.
    template <typename Term> std::int64_t SumOfTerms(const CXSVector& gene, Term term) const {
        if (gene.HasTies()) return SumOverRuns(gene, term);
        const int* const order = &gene.IndexAt(1);
        const int* const weight = weights.GetData();
        const int* const use = inUse.GetData();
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
    void SetSizes(int mA, int mB);
    int MaxAbsOverRuns(const CXSVector& gene) const;

    // Each run adds its slides in use times the term of the sum at its end.
    template <typename Term> std::int64_t SumOverRuns(const CXSVector& gene, Term term) const {
        const int* const order = &gene.IndexAt(1);
        const int* const weight = weights.GetData();
        const int* const use = inUse.GetData();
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

    const char* testName;
    int slides;
    int power;
    int sizeA = 0;
    int sizeB = 0;
    int reducedA = 0;
    int reducedB = 0;
    int lcm = 0;
    // Both over slides 1..nA + nB.
    CXVector<int> weights;
    CXVector<int> inUse;
};
