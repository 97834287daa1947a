// CXSizedDistribution: the exact null distribution of a rank test for the group sizes of the
// last p-value asked for, built at that first p-value and rebuilt when the sizes change.
#pragma once

#include <memory>
#include <mutex>

template <typename Dist> class CXSizedDistribution final {
  public:
    // use(distribution) for the distribution of group sizes mA and mB, made by make(mA, mB)
    // unless the one held has those sizes. Calls from several threads take their turns: the
    // distribution is built once and its own caches are filled one call at a time.
    template <typename Make, typename Use> auto With(int mA, int mB, Make make, Use use) const {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!held || sizeA != mA || sizeB != mB) {
            // Freed before the next one is built, which need not hold both.
            held.reset();
            held = make(mA, mB);
            sizeA = mA;
            sizeB = mB;
        }
        return use(*held);
    }

  private:
    // A cache of a value that depends on the sizes alone: a const test keeps one.
    mutable std::mutex mutex;
    mutable std::unique_ptr<Dist> held;
    mutable int sizeA = 0;
    mutable int sizeB = 0;
};
