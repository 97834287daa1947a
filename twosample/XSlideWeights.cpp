// CXSlideWeights: weights of the rank tests from the slide pool, their bootstrap redraw, the
// range check of the exact lattice sums and the maximum walk of the Kolmogorov-Smirnov test.
#include "XSlideWeights.h"

#include "XException.h"
#include "XKSDist.h"

#include <cstdio>
#include <limits>

CXSlideWeights::CXSlideWeights(const char* testName, int slides, int power)
    : testName(testName), slides(slides), power(power), weights(slides), inUse(slides) {}

void CXSlideWeights::SetSizes(const IXUTSTest& test, int mA, int mB) {
    char message[240];
    if (mA < 1 || mB < 1) {
        std::snprintf(message, sizeof message,
                      "%s::Both groups need at least one slide (group sizes %d and %d)!", testName,
                      mA, mB);
        throw CXException(message);
    }
    const int g = test.GCD(mA, mB);
    const std::int64_t wideLcm = static_cast<std::int64_t>(mA / g) * mB;
    const bool lcmFits = wideLcm <= std::numeric_limits<int>::max();
    if (!lcmFits || !LatticeSumFits(mA + mB, static_cast<int>(wideLcm), power)) {
        if (!lcmFits)
            std::snprintf(message, sizeof message,
                          "%s::Group sizes %d and %d are too large: their lcm exceeds the 32-bit "
                          "range of the lattice positions!",
                          testName, mA, mB);
        else
            std::snprintf(message, sizeof message,
                          "%s::Group sizes %d and %d are too large: (m + n) x lcm^%d exceeds the "
                          "64-bit range of the exact lattice sums!",
                          testName, mA, mB, power < 1 ? 1 : power);
        throw CXException(message);
    }
    sizeA = mA;
    sizeB = mB;
    reducedA = mA / g;
    reducedB = mB / g;
    lcm = static_cast<int>(wideLcm);
}

void CXSlideWeights::Assign(const IXUTSTest& test, const CXVector<int>& pool, int mA, int mB) {
    SetSizes(test, mA, mB);
    SetFromPool(pool);
}

void CXSlideWeights::SetFromPool(const CXVector<int>& pool) {
    for (int j = 1; j <= slides; ++j) {
        const int slide = pool.GetAt(j);
        const bool groupA = j <= sizeA;
        const bool used = j <= sizeA + sizeB;
        weights.GetAt(slide) = groupA ? reducedB : used ? -reducedA : 0;
        inUse.GetAt(slide) = used ? 1 : 0;
    }
}

void CXSlideWeights::DrawWithReplacement(const CXVector<int>& pool, int (*drawPosition)(int)) {
    const int n = sizeA + sizeB;
    for (int s = 1; s <= slides; ++s)
        weights.GetAt(s) = 0;
    for (int k = 0; k < sizeA; ++k)
        weights.GetAt(pool.GetAt(drawPosition(n))) += reducedB;
    for (int k = 0; k < sizeB; ++k)
        weights.GetAt(pool.GetAt(drawPosition(n))) -= reducedA;
}

int CXSlideWeights::MaxAbsRunningSum(const CXSVector& gene) const {
    const int* const order = &gene.IndexAt(1);
    const int* const weight = weights.GetData();
    // Highest and lowest running sum apart: two short dependency chains instead of one
    // through the absolute value. Eight slides a round: with less loop control per slide the
    // processor keeps more of the walk in flight and hides the cache misses of the genes that
    // the procedures visit in ranked order.
    int running = 0;
    int highest = 0;
    int lowest = 0;
    const auto step = [&](int slide) {
        running += weight[slide - 1];
        highest = running > highest ? running : highest;
        lowest = running < lowest ? running : lowest;
    };
    int i = 0;
    for (; i + 8 <= slides; i += 8)
        for (int k = 0; k < 8; ++k)
            step(order[i + k]);
    for (; i < slides; ++i)
        step(order[i]);
    return highest > -lowest ? highest : -lowest;
}

void CXSlideWeights::Store(CXNullBatch& batch) const {
    for (int s = 1; s <= slides; ++s)
        batch.SetWeight(s - 1, weights.GetAt(s));
    batch.Commit();
}

void CXSlideWeights::MaxAbsRunningSums(const CXGeneView& gene, const CXLaneGroup& group, int* out) {
    int running[kLanes] = {};
    int highest[kLanes] = {};
    int lowest[kLanes] = {};
    for (int i = 0; i < gene.slides; ++i) {
        const int* const w = group.weight + static_cast<std::size_t>(gene.order[i]) * kLanes;
        for (int l = 0; l < kLanes; ++l) {
            running[l] += w[l];
            highest[l] = running[l] > highest[l] ? running[l] : highest[l];
            lowest[l] = running[l] < lowest[l] ? running[l] : lowest[l];
        }
    }
    for (int l = 0; l < kLanes; ++l)
        out[l] = highest[l] > -lowest[l] ? highest[l] : -lowest[l];
}
