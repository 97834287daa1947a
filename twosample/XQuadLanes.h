// Four lanes of doubles in one vector, for the batched kernels: one register where the target has
// 256-bit vectors, two halves elsewhere, the same operations in the same order either way.
#pragma once

#include "XNullBatch.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quad_lanes {
typedef double Quad __attribute__((vector_size(32)));
// QuadU and IntsU read unaligned memory.
typedef double QuadU __attribute__((vector_size(32), aligned(8), __may_alias__));
typedef int IntsU __attribute__((vector_size(16), aligned(4), __may_alias__));
constexpr int kHalves = kLanes / 4;

inline const QuadU& QuadAt(const double* p) {
    return *reinterpret_cast<const QuadU*>(p);
}

inline void Store(const Quad& q, double* p) {
    std::memcpy(p, &q, sizeof q);
}

inline const IntsU& IntsAt(const int* p) {
    return *reinterpret_cast<const IntsU*>(p);
}

// sqrt is correctly rounded whichever instruction computes it; the vector form avoids the
// library call that errno handling would otherwise keep.
inline void SqrtQuad(const Quad& in, Quad& out) {
#if defined(__SSE2__)
    typedef double Pair __attribute__((vector_size(16)));
    const Pair lo = _mm_sqrt_pd(Pair{in[0], in[1]});
    const Pair hi = _mm_sqrt_pd(Pair{in[2], in[3]});
    out = Quad{lo[0], lo[1], hi[0], hi[1]};
#else
    for (int i = 0; i < 4; ++i)
        out[i] = std::sqrt(in[i]);
#endif
}
} // namespace quad_lanes
