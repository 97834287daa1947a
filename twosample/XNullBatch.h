// CXGeneView and CXLaneGroup: what a batched statistic reads. A lane group is kLanes null
// samples drawn one after the other and evaluated together, one gene at a time; a gene view is
// that gene's data in the contiguous block the procedures build once per run.
#pragma once

// Whether the batched kernels take their AVX2 copies: the processor has AVX2 and no test has
// asked for the plain copies (AllowAvx2(false)), which must give the same values.
bool BatchKernelsUseAvx2();
void AllowAvx2(bool on);

// Null samples evaluated together: a multiple of every vector width in use, so that a loop over
// the lanes of one slide is one or two vector operations.
constexpr int kLanes = 8;

// One gene. Slides are numbered from 0 here.
struct CXGeneView {
    int slides = 0;
    const double* values = nullptr; // values[s]: the value of slide s
    const int* order = nullptr;     // order[k]: the slide of the k-th smallest value (NaN first)
    const double* sorted = nullptr; // sorted[k] = values[order[k]]
    // The runs of tied values of the ascending order, as CXSVector::RunEnds gives them: none for
    // a gene without ties, which the rank statistics walk position by position.
    int runs = 0;
    const int* runEnd = nullptr;
    // What the test derived from the gene once for the pass (IXUTSTest::PrepareGene); null for a
    // test that derives nothing, or a view built without it.
    const double* prepared = nullptr;
};

// kLanes assignments of slides to groups; lanes beyond `lanes` repeat the last one in use, so
// that kernels may compute every lane and the caller reads only the first `lanes`.
struct CXLaneGroup {
    int lanes = 0;
    int slides = 0; // nA + nB, every slide of the data set
    int mA = 0;     // group sizes of the samples (with repetitions under bootstrap)
    int mB = 0;
    bool bootstrap = false;
    // Lane-major: position[l * (mA + mB) + p] is the slide at position p of lane l (group A at
    // p < mA, group B behind it), in the order of the drawing; the exact statistics read this.
    const int* position = nullptr;
    // Slide-major: countA[s * kLanes + l] and countB[...] are the copies of slide s in group A and
    // in group B of lane l (0 or 1 without replacement), as doubles for vector arithmetic.
    const double* countA = nullptr;
    const double* countB = nullptr;
    // Slide-major: the rank tests' integer slide weights, weight[s * kLanes + l].
    const int* weight = nullptr;
    // inUse[s] is 1 for the slides of the current sample, 0 for those left out by
    // cross-validation or deletion; the same for every lane.
    const int* inUse = nullptr;
    bool allInUse = false; // no slide left out
};

#include <algorithm>
#include <vector>

// Storage of drawn assignments for whole lane groups: the drawing test writes lane after lane,
// the procedures hand out lane groups to the workers.
class CXNullBatch final {
  public:
    // Room for `lanes` null samples of a data set with `slides` slides and group sizes mA, mB;
    // weights for the rank tests, positions and copy counts for the others. Empties the batch.
    void Reset(int lanes, int slides, int mA, int mB, bool bootstrap, bool weights,
               const std::vector<int>& inUse);
    // Starts the next batch of the same shape.
    void Clear() {
        filled = 0;
        std::fill(realLanes.begin(), realLanes.end(), kLanes);
    }

    int Groups() const { return (filled + kLanes - 1) / kLanes; }

    // The lane being written, 0-based; Commit moves on to the next one.
    int* Positions() { return &position[static_cast<std::size_t>(filled) * width]; }
    void SetWeight(int slide, int weight) { weight_[Slot(filled, slide)] = weight; }
    // The copies of each slide in the lanes of group g, from their positions: done by the thread
    // that evaluates the group, so that drawing, which only one thread can do, stays short.
    void CountGroup(int g);
    void Commit() { ++filled; }
    // Repeats the last lane into the rest of its group, so that kernels may read all kLanes,
    // and starts the next lane in a group of its own; the group counts its real lanes only.
    void Pad();

    CXLaneGroup Group(int g) const;

  private:
    std::size_t Slot(int lane, int slide) const {
        return (static_cast<std::size_t>(lane / kLanes) * slides + slide) * kLanes + lane % kLanes;
    }
    void CopyLane(int from, int to);

    int capacity = 0;
    int filled = 0;
    int slides = 0;
    int mA = 0;
    int mB = 0;
    int width = 0;
    bool bootstrap = false;
    bool weights = false;
    std::vector<int> position;
    std::vector<double> countA;
    std::vector<double> countB;
    std::vector<int> weight_;
    std::vector<int> use;
    bool allInUse = false;
    std::vector<int> realLanes; // per group
};
