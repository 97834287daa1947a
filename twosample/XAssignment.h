// CXAssignment: one assignment of slides to groups A and B, all that a statistic reads of a draw.
// The sampler writes it; the statistics only read it.
#pragma once

#include <vector>

// Where a draw with replacement puts its draws: the last draw at the first position of group A,
// or the first draw there. The rank tests count their groups from the first draw.
enum class EBootstrapOrder { LastDrawFirst, FirstDrawFirst };

// How the slides of a data set stand to each other under the null hypothesis: two independent
// groups, whose slides are exchanged freely, or pairs, the i-th slide of group A with the i-th of
// group B, whose null samples only swap the two slides of a pair. An assignment of a paired
// design keeps pair i at position i of both groups. Designs of more groups (k >= 2) lay their
// groups one after the other, group A first and group B the rest: Groups exchanges slides freely
// among all groups; Blocks holds one slide of each group in each of b blocks, the j-th slide of
// every group in block j, and its null samples exchange the slides of a block only.
enum class EDesign { TwoSample, Paired, Groups, Blocks };

class CXAssignment final {
  public:
    // Every slide of nA + nB in use, in natural order, group A first.
    CXAssignment(int nA, int nB);
    // An assignment of the caller's over `slides` slides, all in use: group A the first mA of
    // drawn (slide numbers from 1), group B the rest.
    CXAssignment(int slides, int mA, std::vector<int> drawn, bool withReplacement = false);
    // Puts the slide at position p (from 0) of group A then group B, for callers that step
    // through assignments of their own.
    void SetDrawn(int p, int slide) { slides[static_cast<std::size_t>(p)] = slide; }

    int SizeA() const { return sizeA; }
    int SizeB() const { return sizeB; }
    // Every slide of the data set, in use or not.
    int Slides() const { return static_cast<int>(inUse.size()); }
    // The i-th slide of group A (1 <= i <= SizeA()) and the j-th of group B (1 <= j <= SizeB()),
    // numbered from 1, in the order of the drawing.
    int X(int i) const { return slides[static_cast<std::size_t>(i - 1)]; }
    int Y(int j) const { return slides[static_cast<std::size_t>(sizeA + j - 1)]; }
    // Group A then group B: SizeA() + SizeB() slide numbers.
    const int* Drawn() const { return slides.data(); }
    bool WithReplacement() const { return withReplacement; }
    // Slides of the sample 1, those left out 0, at slide - 1.
    const std::vector<int>& SlidesInUse() const { return inUse; }
    bool InUse(int slide) const { return inUse[static_cast<std::size_t>(slide - 1)] != 0; }

  private:
    friend class CXSampler;

    int sizeA;
    int sizeB;
    bool withReplacement = false;
    // All nA + nB positions: the sample, then the slides left out.
    std::vector<int> slides;
    std::vector<int> inUse;
};
