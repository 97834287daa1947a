// The rounding bounds of the batched t and Welch estimates, shared by the per-gene kernels of
// XMomentEstimate.cpp and the register tiles of XMomentTiles.cpp: the analysis in
// XMomentEstimate.cpp derives every constant here.
#pragma once

#include "XNullBatch.h"

#include <cmath>
#include <limits>

namespace moment_bounds {
constexpr double kU = 0x1p-53;
constexpr int kMaxSlides = 1 << 16;
constexpr double kMinSquares = 0x1p-200;
constexpr double kMaxSquares = 0x1p200;
constexpr double kFloorD = 0x1p-700;
constexpr double kFloorZ = 0x1p-800;
constexpr double kInflate = 1 + 0x1p-10;
constexpr double kTimeError = 16 * kU;
constexpr double kMaxFinite = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The gene's sum and sum of squares over the slides in use (Tot and Qt'), in eight chains.
struct Moments {
    double sum = 0;
    double squares = 0;

    // Step 0: the range the analysis covers (fails for NaN).
    bool Usable() const { return squares >= kMinSquares && squares <= kMaxSquares; }
};

// Tot and Qt' of the gene over the slides in use of the group's sample.
Moments MomentsOver(const CXGeneView& gene, const CXLaneGroup& group);

// The constants that depend on the sizes alone, as the parts above round them.
struct Constants {
    int slides = -1;
    int mA = -1;
    int mB = -1;
    int n = 0;
    double iA = 0;      // fl(1 / mA)
    double iB = 0;      // fl(1 / mB)
    double alpha = 0;   // fl(n / (mA mB))
    double between = 0; // g = fl(mA mB / n)
    double k = 0;       // fl(fl(iA + iB) / (n - 2))
    double hA = 0;      // fl(1 / (mA (mA - 1)))
    double hB = 0;
    double twoOverMin = 0; // 2 / mMin, for P_A / mA + P_B / mB <= sqrt(2 Q / mMin)
    // Coefficients of the bounds: E0 per P (4), per sqrt(Q / m) (5); EZ per Qt, qA, qB or q.
    double ownD = 0;
    double serialD = 0;
    double drawnD = 0;
    double pooledWithoutQt = 0;
    double pooledWithoutX = 0;
    double pooledWithoutB = 0;
    double pooledWithQ = 0;
    double welchWithoutA = 0;
    double welchWithoutB = 0;
    double welchWithoutQt = 0;
    double welchWithA = 0;
    double welchWithB = 0;

    Constants() = default;
    Constants(int slides, int mA, int mB) : slides(slides), mA(mA), mB(mB), n(mA + mB) {
        const double ns = slides;
        const double mMax = mA > mB ? mA : mB;
        const double mMin = mA < mB ? mA : mB;
        const double products = static_cast<double>(mA) * mB;
        iA = 1.0 / mA;
        iB = 1.0 / mB;
        alpha = n / products;
        between = products / n;
        k = (iA + iB) / (n - 2);
        hA = 1.0 / (static_cast<double>(mA) * (mA - 1));
        hB = 1.0 / (static_cast<double>(mB) * (mB - 1));
        twoOverMin = 2 / mMin;
        ownD = kU * ((ns + 1) / mA + (2 * ns + 1) / mB);
        serialD = kU * mMax / mMin;
        drawnD = kU * (ns + 2 + mMax);
        pooledWithoutQt = k * kU * (3 * ns + 3 * mMax + 12);
        pooledWithoutX = k * between;
        pooledWithoutB = 8 * kU * k;
        pooledWithQ = k * kU * (3 * ns + 3 * mMax + 16);
        welchWithoutA = kU * hA * (3 * ns + 3.0 * mA + 12);
        welchWithoutB = kU * hB * (3.0 * mB + 7);
        welchWithoutQt = kU * hB * ((2 * ns + 5) + (4 * ns + 1) * n / mB);
        welchWithA = kU * hA * (3 * ns + 3.0 * mA + 15);
        welchWithB = kU * hB * (3 * ns + 3.0 * mB + 15);
    }
};

// Sizes the analysis covers; minSize is what the serial statistic needs of each group.
inline bool Covered(const CXGeneView& gene, const CXLaneGroup& group, int minSize) {
    return gene.slides == group.slides && gene.slides <= kMaxSlides && group.mA >= minSize &&
           group.mB >= minSize && group.mA + group.mB >= 3 && group.mA + group.mB <= kMaxSlides;
}
// Step 4's terms of a gene that all lanes share, without replacement.
struct GeneTerms {
    double beta = 0;   // fl(Tot / mB)
    double spread = 0; // pooled t: sst
    double eOwn = 0;   // pooled t: this kernel's part of E0 before u |d|
    double eD0 = 0;
    double eZ0 = 0;
};

// Step 4's stand-in for P: P <= sqrt(n Qt) by Cauchy-Schwarz.
inline double AbsSumBound(const Constants& c, const Moments& m) {
    return std::sqrt(c.n * m.squares);
}

inline GeneTerms PooledGeneTerms(const Constants& c, const Moments& m) {
    GeneTerms g;
    const double p = AbsSumBound(c, m);
    g.beta = m.sum / c.mB;
    g.spread = m.squares - m.sum * m.sum / c.n;
    g.eOwn = c.ownD * p;
    g.eD0 = g.eOwn + c.serialD * p + kFloorD;
    g.eZ0 = c.pooledWithoutQt * m.squares + kFloorZ;
    return g;
}

inline GeneTerms WelchGeneTerms(const Constants& c, const Moments& m) {
    GeneTerms g;
    const double p = AbsSumBound(c, m);
    g.beta = m.sum / c.mB;
    g.eD0 = (c.ownD + c.serialD) * p + kFloorD;
    g.eZ0 = c.welchWithoutQt * m.squares + kFloorZ;
    return g;
}
// What the register tiles keep of a gene for a pass.
struct TiledGene {
    double sum = 0;     // Tot
    double squares = 0; // Qt'
    GeneTerms terms;
};
} // namespace moment_bounds
