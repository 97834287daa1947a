// CXSizedDistribution: the exact null distribution of a rank test for the group sizes of the
// last p-value asked for, built at that first p-value and rebuilt when the sizes change.
#pragma once

#include <memory>

template <typename Dist> class CXSizedDistribution final {
  public:
    // The distribution for group sizes mA and mB, made by make(mA, mB) unless the one held has
    // those sizes. Not for several threads at once: the procedures ask on the calling thread.
    template <typename Make> Dist& For(int mA, int mB, Make make) const {
        if (!held || sizeA != mA || sizeB != mB) {
            // Freed before the next one is built, which need not hold both.
            held.reset();
            held = make(mA, mB);
            sizeA = mA;
            sizeB = mB;
        }
        return *held;
    }

  private:
    // A cache of a value that depends on the sizes alone: a const test keeps one.
    mutable std::unique_ptr<Dist> held;
    mutable int sizeA = 0;
    mutable int sizeB = 0;
};
