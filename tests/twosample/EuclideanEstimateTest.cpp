// EstimateEuclidean: its bound against the exact serial statistics of CXEuclidean in
// both its forms over random permutations, bootstrap and leave-out samples of many kinds of
// data, a hand-worked case, the cases that must give up, and how rarely the bound is too wide to
// decide a comparison.
#include "XEuclidean.h"
#include "XEuclideanEstimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {
// Reproducible draws: the engine of std::mt19937_64 is fixed by the standard, the conversions
// below are ours.
class Draws {
  public:
    explicit Draws(std::uint64_t seed) : engine(seed) {}
    double Uniform() { return static_cast<double>(engine() >> 11) * 0x1p-53; }
    int Below(int n) { return static_cast<int>(Uniform() * n); }
    double Normal() {
        const double r = std::sqrt(-2 * std::log(1 - Uniform()));
        return r * std::cos(6.283185307179586 * Uniform());
    }

  private:
    std::mt19937_64 engine;
};

enum class Data { Normal, Offset, Magnitudes, Ties, Constant };
const char* Name(Data d) {
    static const char* const names[] = {"normal", "offset", "magnitudes", "ties", "constant"};
    return names[static_cast<int>(d)];
}

std::vector<double> Values(Data kind, int n, Draws& draws) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) {
        switch (kind) {
        case Data::Normal:
            x = 7 + 1.5 * draws.Normal();
            break;
        case Data::Offset: // the distances are 1e-9 of the values
            x = 1e6 + 1e-3 * draws.Normal();
            break;
        case Data::Magnitudes: // twelve decades either side of 1, both signs
            x = (draws.Uniform() < 0.5 ? -1 : 1) * std::pow(10.0, 24 * draws.Uniform() - 12);
            break;
        case Data::Ties:
            x = draws.Below(4);
            break;
        case Data::Constant:
            x = 2.5;
        }
    }
    return v;
}

// A gene as the engine hands it over, and as the exact classes read it.
struct Gene {
    std::vector<double> values;
    std::vector<int> order;
    std::vector<double> sorted;
    CXSVector natural;

    explicit Gene(std::vector<double> v)
        : values(std::move(v)), order(values.size()), natural(static_cast<int>(values.size())) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](int i, int j) {
            const double a = values[static_cast<std::size_t>(i)];
            const double b = values[static_cast<std::size_t>(j)];
            return std::isnan(a) ? !std::isnan(b) : a < b;
        });
        for (int s : order)
            sorted.push_back(values[static_cast<std::size_t>(s)]);
        for (std::size_t s = 0; s < values.size(); ++s)
            natural.GetAt(static_cast<int>(s) + 1) = values[s];
    }
    CXGeneView View() const {
        return {static_cast<int>(values.size()), values.data(), order.data(), sorted.data()};
    }
};

enum class Design { Permutation, Bootstrap, LeaveOut, LeaveOutBootstrap };
const char* Name(Design d) {
    static const char* const names[] = {"permutation", "bootstrap", "leave-out",
                                        "leave-out bootstrap"};
    return names[static_cast<int>(d)];
}

// kLanes assignments of nA + nB slides, of which kA of group A and kB of group B are left out
// (the same for every lane, as in cross-validation).
class Lanes {
  public:
    Lanes(int nA, int nB, int kA, int kB, bool bootstrap)
        : nA(nA), nB(nB), kA(kA), kB(kB), mA(nA - kA), mB(nB - kB), bootstrap(bootstrap),
          position(static_cast<std::size_t>(kLanes) * (mA + mB)),
          countA(static_cast<std::size_t>(nA + nB) * kLanes),
          countB(static_cast<std::size_t>(nA + nB) * kLanes),
          inUse(static_cast<std::size_t>(nA + nB), 1) {}

    // Leaves out random slides of each group.
    void LeaveOut(Draws& draws) {
        std::fill(inUse.begin(), inUse.end(), 1);
        Drop(0, nA, kA, draws);
        Drop(nA, nB, kB, draws);
    }
    // A random assignment of the slides in use for one lane.
    void Draw(int lane, Draws& draws) {
        std::vector<int> pool;
        for (int s = 0; s < nA + nB; ++s)
            if (inUse[static_cast<std::size_t>(s)] != 0) pool.push_back(s);
        std::vector<int> p(pool.size());
        if (bootstrap) {
            for (int& s : p)
                s = pool[static_cast<std::size_t>(draws.Below(static_cast<int>(pool.size())))];
        } else {
            for (int i = static_cast<int>(pool.size()) - 1; i > 0; --i)
                std::swap(pool[static_cast<std::size_t>(i)],
                          pool[static_cast<std::size_t>(draws.Below(i + 1))]);
            p = pool;
        }
        Set(lane, p);
    }
    // Sets one lane from its positions, group A first.
    void Set(int lane, const std::vector<int>& p) {
        std::copy(p.begin(), p.end(), Positions(lane));
        for (int s = 0; s < nA + nB; ++s)
            Count(countA, s, lane) = Count(countB, s, lane) = 0;
        for (int i = 0; i < mA + mB; ++i)
            Count(i < mA ? countA : countB, p[static_cast<std::size_t>(i)], lane) += 1;
    }
    std::vector<int> Get(int lane) const {
        const int* const p = Positions(lane);
        return {p, p + mA + mB};
    }

    CXLaneGroup Group() const {
        CXLaneGroup g;
        g.lanes = kLanes;
        g.slides = nA + nB;
        g.mA = mA;
        g.mB = mB;
        g.bootstrap = bootstrap;
        g.position = position.data();
        g.countA = countA.data();
        g.countB = countB.data();
        g.inUse = inUse.data();
        return g;
    }

    // The exact statistic of one lane: the class's own, through the lane's assignment.
    double Exact(const IXUTSTest& test, const Gene& gene, int lane) const {
        const int* const p = Positions(lane);
        std::vector<int> drawn(static_cast<std::size_t>(mA + mB));
        for (int i = 0; i < mA + mB; ++i)
            drawn[static_cast<std::size_t>(i)] = p[i] + 1;
        return test.ComputeStatistic(gene.natural, CXAssignment(nA + nB, mA, drawn, bootstrap));
    }

    const int nA, nB, kA, kB, mA, mB;
    const bool bootstrap;

  private:
    void Drop(int first, int n, int k, Draws& draws) {
        for (int left = 0; left < k;) {
            const int s = first + draws.Below(n);
            if (inUse[static_cast<std::size_t>(s)] == 0) continue;
            inUse[static_cast<std::size_t>(s)] = 0;
            ++left;
        }
    }
    int* Positions(int lane) { return &position[static_cast<std::size_t>(lane) * (mA + mB)]; }
    const int* Positions(int lane) const {
        return &position[static_cast<std::size_t>(lane) * (mA + mB)];
    }
    double& Count(std::vector<double>& c, int slide, int lane) {
        return c[static_cast<std::size_t>(slide) * kLanes + lane];
    }

    std::vector<int> position;
    std::vector<double> countA;
    std::vector<double> countB;
    std::vector<int> inUse;
};

// Both exact forms of one data set shape, in cross-validation mode when slides are left out
// the group sizes of each lane's assignment the kept ones.
struct ExactTests {
    CXEuclidean plain;
    CXEuclidean normalized;
    ExactTests(int nA, int nB, int kA, int kB)
        : plain(nA, nB, kA, kB), normalized(nA, nB, kA, kB, EuclideanForm::Normalized) {}
    IXUTSTest& Of(bool norm) { return norm ? normalized : plain; }
};

struct Estimate {
    double value[kLanes];
    double bound[kLanes];
};
Estimate Estimated(const Gene& gene, const Lanes& lanes, bool normalized) {
    Estimate e;
    EstimateEuclidean(gene.View(), lanes.Group(), normalized, e.value, e.bound);
    return e;
}

// Fails on every lane whose exact statistic lies outside the estimate's bound; returns how many
// lanes had a finite bound and a number for an estimate.
int ExpectSound(const Gene& gene, const Lanes& lanes, ExactTests& tests, bool normalized,
                const std::string& label) {
    const Estimate e = Estimated(gene, lanes, normalized);
    int decided = 0;
    for (int l = 0; l < kLanes; ++l) {
        if (std::isnan(e.value[l]) || std::isinf(e.bound[l])) continue;
        ++decided;
        const double exact = lanes.Exact(tests.Of(normalized), gene, l);
        EXPECT_LE(std::fabs(e.value[l] - exact), e.bound[l])
            << label << (normalized ? " normalized" : " plain") << " lane " << l << ": exact "
            << exact << " estimate " << e.value[l];
        EXPECT_GE(e.bound[l], 0.0) << label;
    }
    return decided;
}

struct Shape {
    int nA, nB, kA, kB; // kA, kB: left out by the leave-out designs
};
const Shape kShapes[] = {{2, 2, 1, 1},   {3, 5, 1, 2},    {7, 4, 2, 1},    {12, 12, 2, 2},
                         {43, 43, 3, 3}, {30, 70, 5, 10}, {100, 100, 4, 4}};
} // namespace

TEST(EuclideanEstimateTest, WorkedExample) {
    // Gaps 1, 1, 1 with empirical distribution functions 1/2 - 0, 1 - 0, 1 - 1/2 apart:
    // 2 (1/4 + 1 + 1/4) = 3, and the within-group terms 1/2 + 1/2 = 1.
    const Gene gene({1, 2, 3, 4});
    Lanes lanes(2, 2, 0, 0, false);
    for (int l = 0; l < kLanes; ++l)
        lanes.Set(l, {0, 1, 2, 3});
    for (const bool normalized : {false, true}) {
        const Estimate e = Estimated(gene, lanes, normalized);
        EXPECT_EQ(e.value[0], 3.0) << normalized;
        EXPECT_GT(e.bound[0], 0.0);
        EXPECT_LT(e.bound[0], 1e-13);
    }
}

TEST(EuclideanEstimateTest, BoundHoldsForEveryDesignAndKindOfData) {
    std::uint64_t seed = 1;
    for (const Shape& shape : kShapes) {
        for (const Design design : {Design::Permutation, Design::Bootstrap, Design::LeaveOut,
                                    Design::LeaveOutBootstrap}) {
            const bool leaveOut = design == Design::LeaveOut || design == Design::LeaveOutBootstrap;
            const bool bootstrap =
                design == Design::Bootstrap || design == Design::LeaveOutBootstrap;
            const int kA = leaveOut ? shape.kA : 0;
            const int kB = leaveOut ? shape.kB : 0;
            ExactTests tests(shape.nA, shape.nB, kA, kB);
            Lanes lanes(shape.nA, shape.nB, kA, kB, bootstrap);
            for (const Data kind :
                 {Data::Normal, Data::Offset, Data::Magnitudes, Data::Ties, Data::Constant}) {
                Draws draws(++seed);
                for (int round = 0; round < 4; ++round) {
                    if (leaveOut) lanes.LeaveOut(draws);
                    for (int l = 0; l < kLanes; ++l)
                        lanes.Draw(l, draws);
                    const Gene gene(Values(kind, shape.nA + shape.nB, draws));
                    const std::string label = std::to_string(shape.nA) + " + " +
                                              std::to_string(shape.nB) + " " + Name(design) + " " +
                                              Name(kind);
                    // The plain statistic always has a finite bound here; the normalized one
                    // may not where a lane's groups can be without spread (ties, one slide,
                    // one slide drawn again and again).
                    EXPECT_EQ(ExpectSound(gene, lanes, tests, false, label), kLanes) << label;
                    const int decided = ExpectSound(gene, lanes, tests, true, label);
                    const bool spread = kind == Data::Normal || kind == Data::Offset;
                    if (spread && !bootstrap && lanes.mA + lanes.mB >= 3) {
                        EXPECT_EQ(decided, kLanes) << label;
                    }
                }
            }
        }
    }
}

TEST(EuclideanEstimateTest, MirrorImagesAndRepeatedLanesGiveTheSameEstimate) {
    // A split and its mirror image have the same statistic over the reals, which the exact code
    // may miss in the last bits; the estimate does not, and its bound covers both.
    for (const bool bootstrap : {false, true}) {
        for (const int m : {5, 43}) {
            Draws draws(100 + m + bootstrap);
            ExactTests tests(m, m, 0, 0);
            Lanes lanes(m, m, 0, 0, bootstrap);
            for (int l = 0; l < kLanes / 2; ++l) {
                lanes.Draw(l, draws);
                std::vector<int> p = lanes.Get(l);
                std::rotate(p.begin(), p.begin() + m, p.end());
                lanes.Set(l + kLanes / 2, p);
            }
            const Gene gene(Values(Data::Normal, 2 * m, draws));
            for (const bool normalized : {false, true}) {
                const std::string label = "mirror " + std::to_string(m);
                EXPECT_EQ(ExpectSound(gene, lanes, tests, normalized, label), kLanes);
                const Estimate e = Estimated(gene, lanes, normalized);
                for (int l = 0; l < kLanes / 2; ++l)
                    EXPECT_EQ(e.value[l], e.value[l + kLanes / 2]) << label << " lane " << l;
            }
            for (int l = 1; l < kLanes; ++l)
                lanes.Set(l, lanes.Get(0));
            for (const bool normalized : {false, true}) {
                EXPECT_EQ(ExpectSound(gene, lanes, tests, normalized, "repeated"), kLanes);
                const Estimate e = Estimated(gene, lanes, normalized);
                for (int l = 1; l < kLanes; ++l) {
                    EXPECT_EQ(e.value[l], e.value[0]);
                    EXPECT_EQ(e.bound[l], e.bound[0]);
                }
            }
        }
    }
}

TEST(EuclideanEstimateTest, GroupsOfTheSameValuesCancel) {
    // Each value twice, once in each group: over the reals the statistic is 0, and what the exact
    // code returns is its rounding residue from the three terms, which the bound must cover.
    for (const int m : {3, 20, 100}) {
        Draws draws(200 + m);
        std::vector<double> v = Values(Data::Normal, m, draws);
        v.insert(v.end(), v.begin(), v.end());
        const Gene gene(v);
        ExactTests tests(m, m, 0, 0);
        Lanes lanes(m, m, 0, 0, false);
        for (int l = 0; l < kLanes; ++l) {
            std::vector<int> a, b;
            for (int i = 0; i < m; ++i) {
                const bool swap = draws.Uniform() < 0.5;
                a.push_back(swap ? i + m : i);
                b.push_back(swap ? i : i + m);
            }
            std::rotate(a.begin(), a.begin() + draws.Below(m), a.end());
            a.insert(a.end(), b.begin(), b.end());
            lanes.Set(l, a);
        }
        for (const bool normalized : {false, true}) {
            const std::string label = "same values " + std::to_string(m);
            EXPECT_EQ(ExpectSound(gene, lanes, tests, normalized, label), kLanes);
            const Estimate e = Estimated(gene, lanes, normalized);
            for (int l = 0; l < kLanes; ++l)
                EXPECT_EQ(e.value[l], 0.0) << label;
        }
    }
}

TEST(EuclideanEstimateTest, BoundCoversRoundingThatAllGoesOneWay) {
    // Group A all 0, group B all 5/7: the exact code adds mA mB copies of one distance, and the
    // rounding of such a sum drifts one way, by some mA mB u / 6 of it; a bound of order
    // (mA + mB) u would not hold.
    for (const int m : {20, 43, 100}) {
        std::vector<double> v(static_cast<std::size_t>(m), 0.0);
        v.insert(v.end(), static_cast<std::size_t>(m), 5.0 / 7);
        const Gene gene(v);
        ExactTests tests(m, m, 0, 0);
        Lanes lanes(m, m, 0, 0, false);
        std::vector<int> split(static_cast<std::size_t>(2 * m));
        std::iota(split.begin(), split.end(), 0);
        for (int l = 0; l < kLanes; ++l)
            lanes.Set(l, split);
        EXPECT_EQ(ExpectSound(gene, lanes, tests, false, "one way " + std::to_string(m)), kLanes);
    }
}

TEST(EuclideanEstimateTest, GivesUpWhereItCannotBound) {
    // Slide 3 takes the value, slide 4 the neighbour where one is given.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value, neighbour;
        bool bounded;
        const char* what;
    } cases[] = {{std::nan(""), 1, false, "NaN"},
                 {inf, 1, false, "+inf"},
                 {-inf, 1, false, "-inf"},
                 {1e91, 1, false, "range above 2^300"},
                 {1e-310, 0, false, "gap below 2^-350"},
                 {1e90, 1, true, "range below 2^300"},
                 {1e-310, 1, true, "subnormal value"}};
    Draws draws(7);
    Lanes lanes(6, 5, 0, 0, false);
    ExactTests tests(6, 5, 0, 0);
    for (int l = 0; l < kLanes; ++l)
        lanes.Draw(l, draws);
    for (const auto& c : cases) {
        std::vector<double> v = Values(Data::Normal, 11, draws);
        v[3] = c.value;
        v[4] = c.neighbour;
        const Gene gene(v);
        for (const bool normalized : {false, true}) {
            const Estimate e = Estimated(gene, lanes, normalized);
            for (int l = 0; l < kLanes; ++l)
                EXPECT_EQ(std::isinf(e.bound[l]), !c.bounded) << c.what << " lane " << l;
            if (c.bounded) ExpectSound(gene, lanes, tests, normalized, c.what);
        }
    }
    // Both within-group terms vanish: the exact normalized statistic is NaN (or infinite).
    const Gene flat({1, 1, 1, 1, 1, 1, 4, 4, 4, 4, 4});
    Lanes split(6, 5, 0, 0, false);
    for (int l = 0; l < kLanes; ++l)
        split.Set(l, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_TRUE(std::isinf(Estimated(flat, split, true).bound[0]));
    const Gene constant(std::vector<double>(11, 3.0));
    EXPECT_TRUE(std::isinf(Estimated(constant, split, true).bound[0]));
    // Copies that do not add up to the group sizes: the pair sums would not follow from them.
    for (const bool bootstrap : {false, true}) {
        Lanes drawn(6, 5, 0, 0, bootstrap);
        for (int l = 0; l < kLanes; ++l)
            drawn.Draw(l, draws);
        CXLaneGroup wrong = drawn.Group();
        wrong.mA -= 1;
        wrong.mB += 1;
        for (const bool normalized : {false, true}) {
            Estimate e;
            EstimateEuclidean(flat.View(), wrong, normalized, e.value, e.bound);
            for (int l = 0; l < kLanes; ++l)
                EXPECT_TRUE(std::isinf(e.bound[l])) << bootstrap << normalized;
        }
    }
}

TEST(EuclideanEstimateTest, BoundRarelyLeavesAComparisonOpen) {
    // The engine recomputes a lane when the observed statistic lies within the bound of the
    // estimate. Observed statistics drawn from the same null distribution must almost never do.
    for (const int m : {43, 100}) {
        for (const bool bootstrap : {false, true}) {
            for (const bool normalized : {false, true}) {
                Draws draws(1000 + m + 2 * bootstrap + normalized);
                ExactTests tests(m, m, 0, 0);
                Lanes lanes(m, m, 0, 0, bootstrap);
                int open = 0, total = 0;
                double widest = 0;
                for (int g = 0; g < 40; ++g) {
                    const Gene gene(Values(Data::Normal, 2 * m, draws));
                    lanes.Draw(0, draws);
                    const double observed = lanes.Exact(tests.Of(normalized), gene, 0);
                    for (int round = 0; round < 8; ++round) {
                        for (int l = 0; l < kLanes; ++l)
                            lanes.Draw(l, draws);
                        const Estimate e = Estimated(gene, lanes, normalized);
                        for (int l = 0; l < kLanes; ++l) {
                            ++total;
                            open += std::fabs(observed - e.value[l]) <= e.bound[l];
                            widest = std::max(widest, e.bound[l] / std::fabs(e.value[l]));
                        }
                    }
                }
                EXPECT_LT(open * 1000, total) << m << " " << bootstrap << " " << normalized;
                // A relative bound of order (mA mB)(mA + mB) u: the exact code's worst-case
                // summation error, enlarged by the cancellation between its three terms.
                EXPECT_LT(widest, 1e-8) << m << " " << bootstrap << " " << normalized;
            }
        }
    }
}
