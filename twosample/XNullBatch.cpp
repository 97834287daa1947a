// CXNullBatch: the layouts of drawn assignments that the batched statistics read.
#include "XNullBatch.h"

#include <algorithm>
#include <atomic>

namespace {
// Atomic because a test may switch it while the worker threads of an earlier run are idle.
std::atomic<bool> g_allowAvx2{true};
} // namespace

bool BatchKernelsUseAvx2() {
    // The processor is asked once, on the first call; the switch is read on every call, so
    // AllowAvx2 also affects later batches.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_allowAvx2;
}

void AllowAvx2(bool on) {
    g_allowAvx2 = on;
}

void CXNullBatch::Reset(int lanes, int slideCount, int sizeA, int sizeB, bool withReplacement,
                        bool slideWeights, const std::vector<int>& inUse) {
    // Rounds up to whole groups: 10 lanes give (10 + 7) / 8 * 8 = 16, two groups of 8.
    capacity = (lanes + kLanes - 1) / kLanes * kLanes;
    filled = 0;
    realLanes.assign(static_cast<std::size_t>(capacity / kLanes), kLanes);
    slides = slideCount;
    mA = sizeA;
    mB = sizeB;
    width = mA + mB;
    bootstrap = withReplacement;
    weights = slideWeights;
    const std::size_t cells = static_cast<std::size_t>(capacity) * slides;
    // Only one layout is filled, weights or positions with counts; the other is emptied, and Group
    // leaves its pointers null.
    if (weights) {
        weight_.assign(cells, 0);
        position.clear();
        countA.clear();
        countB.clear();
    } else {
        position.assign(static_cast<std::size_t>(capacity) * width, 0);
        countA.assign(cells, 0.0);
        countB.assign(cells, 0.0);
        weight_.clear();
    }
    use = inUse;
    allInUse = std::find(use.begin(), use.end(), 0) == use.end();
}

// Writes only the cells of group g, so threads may count different groups at once. Needs the
// positions of all kLanes lanes, hence Pad comes before it when the last group is partly filled.
void CXNullBatch::CountGroup(int g) {
    if (weights) return;
    for (int lane = g * kLanes; lane < (g + 1) * kLanes; ++lane) {
        // The lane's cells, slide after slide, kLanes apart.
        const std::size_t first = Slot(lane, 0);
        double* const a = &countA[first];
        double* const b = &countB[first];
        for (int s = 0; s < slides; ++s) {
            // Clear leaves old counts behind, so each cell restarts at zero before the increments.
            a[static_cast<std::size_t>(s) * kLanes] = 0;
            b[static_cast<std::size_t>(s) * kLanes] = 0;
        }
        const int* const p = &position[static_cast<std::size_t>(lane) * width];
        // Positions hold slide numbers from 0; a slide drawn twice into group A ends with a count
        // of 2.
        for (int i = 0; i < mA; ++i)
            a[static_cast<std::size_t>(p[i]) * kLanes] += 1;
        for (int j = mA; j < width; ++j)
            b[static_cast<std::size_t>(p[j]) * kLanes] += 1;
    }
}

void CXNullBatch::CopyLane(int from, int to) {
    if (weights) {
        for (int s = 0; s < slides; ++s)
            weight_[Slot(to, s)] = weight_[Slot(from, s)];
        return;
    }
    // The counts need no copy, since CountGroup derives them from the positions.
    std::copy_n(&position[static_cast<std::size_t>(from) * width], width,
                &position[static_cast<std::size_t>(to) * width]);
}

// With filled = 10, group 1 records 2 real lanes, lanes 10 to 15 repeat lane 9, and filled becomes
// 16. A full last group or an empty batch is left as it is.
void CXNullBatch::Pad() {
    if (filled % kLanes == 0) return;
    realLanes[static_cast<std::size_t>(filled / kLanes)] = filled % kLanes;
    for (int lane = filled; lane % kLanes != 0; ++lane)
        CopyLane(filled - 1, lane);
    filled = (filled / kLanes + 1) * kLanes;
}

// The result points into this batch's vectors and copies no lane data, so it must not be used
// after a Reset.
CXLaneGroup CXNullBatch::Group(int g) const {
    CXLaneGroup group;
    group.lanes = realLanes[static_cast<std::size_t>(g)];
    group.slides = slides;
    group.mA = mA;
    group.mB = mB;
    group.bootstrap = bootstrap;
    const std::size_t cells = static_cast<std::size_t>(g) * slides * kLanes;
    if (weights) {
        group.weight = weight_.data() + cells;
    } else {
        group.position = position.data() + static_cast<std::size_t>(g) * kLanes * width;
        group.countA = countA.data() + cells;
        group.countB = countB.data() + cells;
    }
    group.inUse = use.data();
    group.allInUse = allInUse;
    return group;
}
