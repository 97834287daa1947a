// Sampled: a two-sample test with the sampler that draws its assignments, stepped through the
// modes of resampling as a job steps them; the suites evaluate the test under the sampler's
// current assignment.
#pragma once

#include "XRNG.h"
#include "XSampler.h"
#include "XSlideWeightTest.h"
#include "XUTSTest.h"

#include <memory>
#include <utility>

template <typename T> class Sampled {
  public:
    // Draws from the default stream until DrawFrom says otherwise.
    explicit Sampled(std::unique_ptr<T> t) : test(std::move(t)), sampler(*test) {}
    template <typename... Args>
    explicit Sampled(int nA, int nB, int kA, int kB, Args... args)
        : Sampled(std::make_unique<T>(nA, nB, kA, kB, args...)) {}

    const CXAssignment& Current() const { return sampler.Current(); }
    int X(int i) const { return Current().X(i); }
    int Y(int j) const { return Current().Y(j); }
    int GetCurrentSizeA() const { return Current().SizeA(); }
    int GetCurrentSizeB() const { return Current().SizeB(); }

    double ComputeStatistic(const CXSVector& gene) const {
        return test->ComputeStatistic(gene, Current());
    }
    double ComputePValue(double statistic) const {
        return test->ComputePValue(statistic, Current());
    }
    double ComputeGenePValue(const CXSVector& gene, double statistic) const {
        return test->ComputeGenePValue(gene, statistic, Current());
    }
    bool HasTiedPValue(const CXSVector& gene) const { return test->HasTiedPValue(gene, Current()); }
    double TiedPValue(const CXSVector& gene) const { return test->TiedPValue(gene, Current()); }
    // The rank tests' weights of the current assignment.
    const CXSlideWeights& GetWeights() {
        dynamic_cast<const CXSlideWeightTest&>(*test).DeriveWeights(Current(), weights);
        return weights;
    }

    void DrawFrom(CXRNG& generator) { rng = &generator; }
    void SetReplacement() { SetReplacement(true); }
    void SetNoReplacement() { SetReplacement(false); }
    void SetCompleteEnumeration(bool on) { sampler.SetCompleteEnumeration(on); }
    void SetCrossValidation() {
        sampler.StartCrossValidation(*rng);
        test->CheckGroupSizes(Current());
    }
    void SetNoCrossValidation() { sampler.UseAllSlides(); }
    void SetNoJNCV() { sampler.UseAllSlides(); }
    void CreateNewCrossValidation() { sampler.NextCrossValidation(*rng); }
    void DeleteSlide(int slide) {
        sampler.DeleteSlide(slide);
        test->CheckGroupSizes(Current());
    }
    void BeginNullSamples() { sampler.BeginNullSamples(); }
    void CreateNullSample() { sampler.NextNullSample(*rng); }
    // One permutation, or one draw with replacement, whatever the mode.
    void RandomlyApportion() { DrawOnce(false); }
    void DrawSampleWithReplacement() { DrawOnce(true); }

    std::unique_ptr<T> test;
    CXSampler sampler;

  private:
    void SetReplacement(bool on) {
        replacement = on;
        sampler.SetReplacement(on);
    }
    void DrawOnce(bool withReplacement) {
        sampler.SetReplacement(withReplacement);
        sampler.NextNullSample(*rng);
        sampler.SetReplacement(replacement);
    }

    CXRNG* rng = &DefaultRNG();
    bool replacement = false;
    CXSlideWeights weights;
};
