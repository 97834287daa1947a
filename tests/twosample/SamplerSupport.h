// What the sampler tests read of a sampler and a generator without changing them.
#pragma once

#include "XRNG.h"
#include "XSampler.h"

#include <vector>

// The slides of the current assignment, group A then group B.
inline std::vector<int> SampleOf(const CXSampler& s) {
    const int* const drawn = s.Current().Drawn();
    return std::vector<int>(drawn, drawn + s.SizeA() + s.SizeB());
}

// The generator's next number, leaving it as it is.
inline double Peek(CXRNG rng) {
    return rng.Next();
}
