// Shared fixtures of the rank-test suites: construction of the four tests with default
// settings, and genes built from group values.
#pragma once

#include "SampledTest.h"
#include "XCramer_vonMises.h"
#include "XKolmogorovSmirnov.h"
#include "XL2Test.h"
#include "XLpTest.h"
#include "XSVector.h"
#include "XSlideWeights.h"
#include "XUTSTest.h"

#include <memory>
#include <utility>
#include <vector>

template <typename T>
std::unique_ptr<Sampled<T>> MakeRankTest(int nA, int nB, int kA = 0, int kB = 0) {
    return std::make_unique<Sampled<T>>(nA, nB, kA, kB);
}
// The Lp test in the form that coincides with the Cramer-von Mises statistic.
template <>
inline std::unique_ptr<Sampled<CXLpTest>> MakeRankTest<CXLpTest>(int nA, int nB, int kA, int kB) {
    return std::make_unique<Sampled<CXLpTest>>(nA, nB, kA, kB, 2, 0);
}

// A gene whose slides carry the given values in slide order, sorted ascending as the
// procedures hand it to a rank test.
inline CXSVector SortedGene(const std::vector<double>& values) {
    CXSVector gene(static_cast<int>(values.size()));
    for (int p = 1; p <= static_cast<int>(values.size()); ++p)
        gene.GetAt(p) = values[p - 1];
    gene.AscSort();
    return gene;
}

// A rank test with its sampler, and the slide weights of the current assignment in view.
struct RankTest {
    // Derives the weights whenever they are read, so that they follow every draw.
    struct Weights {
        Sampled<IXUTSTest>* sampled;
        const CXSlideWeights& operator*() const { return sampled->GetWeights(); }
        const CXSlideWeights* operator->() const { return &sampled->GetWeights(); }
    };
    std::unique_ptr<Sampled<IXUTSTest>> test;
    Weights weights;
};

template <typename T> RankTest Hold(std::unique_ptr<T> t) {
    auto sampled = std::make_unique<Sampled<IXUTSTest>>(std::unique_ptr<IXUTSTest>(std::move(t)));
    Sampled<IXUTSTest>* view = sampled.get();
    return {std::move(sampled), {view}};
}

inline std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
