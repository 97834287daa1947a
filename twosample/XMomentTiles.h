// CXMomentTiles: the step-down of the pooled t and Welch statistics over permutations or
// bootstrap samples in register tiles of genes x null samples (AVX-512 and FMA), each estimate with
// the bound of XMomentEstimate.cpp, so that a comparison the bound leaves open takes the exact
// statistic.
#pragma once

#include "XMomentBounds.h"
#include "XNullBatch.h"
#include "XSide.h"

#include <cstddef>
#include <vector>

// Whether the tiles may run: the processor has AVX-512F and FMA, the batched kernels take their
// vector copies (BatchKernelsUseAvx2), and no test has asked for the per-gene kernels
// (AllowMomentTiles(false)), which must give the same counts.
bool MomentTilesRun();
void AllowMomentTiles(bool on);

// A task's step-down state: the running largest statistic of each lane of its groups, and the
// worker's counts per slot.
struct CXStepDownState {
    double (*highest)[kLanes] = nullptr; // highest[k][l], lane l of the task's group k
    const double* threshold = nullptr;   // per slot
    int* reach = nullptr;
    int* exceed = nullptr;
};

class CXMomentTiles final {
  public:
    // The exact statistic of a lane: the task's group, its lane and the slot of the gene.
    struct Exact {
        double (*statistic)(const void* context, int slot, int group, int lane) = nullptr;
        const void* context = nullptr;
    };

    // Ready for a pass over the genes (slot e: genes[e]), the statistic oriented to the side as
    // the test's own orients it, with null samples of the shape's slides,
    // sizes, kind of drawing and slides in use (its lanes and counts are not read), or not ready
    // where the tiles do not cover it (sizes that the estimates refuse, another statistic, a
    // processor without AVX-512); then nothing is kept.
    void Prepare(ETiledMoments kind, ESide side, const std::vector<CXGeneView>& genes,
                 const CXLaneGroup& shape);
    // The per-gene constants of slots [begin, end): after Prepare, before any StepDown; threads
    // may fill disjoint ranges at once.
    void PrepareGenes(int begin, int end);
    bool Ready() const { return kind != ETiledMoments::None; }
    int Genes() const { return static_cast<int>(genes.size()); }

    // Where Estimates writes: slot e's lane l of group g at value[e * stride + g * kLanes + l],
    // and widest[e] raised to the largest bound of its lanes.
    struct Lanes {
        double* value = nullptr;
        double* widest = nullptr;
        std::size_t stride = 0;
    };

    // Westfall and Young's step-down of the groups over every slot, from the last to the first:
    // the counts that the serial statistics give, added to the state's.
    void StepDown(const CXLaneGroup* groups, int count, const CXStepDownState& state,
                  const Exact& exact) const;

    // Tiles of genes, counted from the last slot down; threads may take disjoint ranges.
    int Tiles() const;
    // Each real lane's estimate, and its bound (the step-down's) into widest, for the slots of
    // tiles [first, first + tiles) under the groups; a lane that the estimate refuses gets its
    // exact statistic (exact's group counts from groups) and the bound 0.
    void Estimates(int first, int tiles, const CXLaneGroup* groups, int count, const Lanes& out,
                   const Exact& exact) const;

  private:
    // Calls body with the kind of sums of the pass as an integral constant.
    template <typename Body> void Dispatch(const Body& body) const;
    // Genes a tile.
    int Rows() const;
    // Slot e's values into its tile, slide-major, and the rows that pad a short tile after the
    // tile's last gene.
    void LayOut(int e);

    ETiledMoments kind = ETiledMoments::None;
    ESide side = ESide::TwoSided;
    CXLaneGroup shape;
    std::vector<int> inUse;
    std::vector<CXGeneView> genes;
    std::vector<moment_bounds::TiledGene> constants;
    // Tile after tile from the last slot down, each slide's genes side by side.
    std::vector<double, CXLineAllocator<double>> values;
};
