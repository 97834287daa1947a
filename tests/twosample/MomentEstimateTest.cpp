// EstimatePooledT and EstimateWelch against the serial statistics of CXTTest and CXWelch: the
// bound holds for every lane of many seeded draws and kinds of data, and is tight on ordinary
// data.
#include "XMomentEstimate.h"
#include "XTTest.h"
#include "XWelch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Stat { kPooled, kWelch };

// One gene in the two layouts: the serial tests' CXSVector and the batch view of it.
class Gene {
  public:
    explicit Gene(const std::vector<double>& values)
        : vector(static_cast<int>(values.size())), order(values.size()), sorted(values.size()) {
        for (std::size_t s = 0; s < values.size(); ++s)
            vector.GetAt(static_cast<int>(s) + 1) = values[s];
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::isnan(values[a]) ? !std::isnan(values[b]) : values[a] < values[b];
        });
        for (std::size_t k = 0; k < order.size(); ++k)
            sorted[k] = values[order[k]];
    }
    CXGeneView View() const {
        return {static_cast<int>(order.size()), vector.GetData(), order.data(), sorted.data()};
    }
    const CXSVector& Vector() const { return vector; }

  private:
    CXSVector vector;
    std::vector<int> order;
    std::vector<double> sorted;
};

// The design: nA + nB slides (group A first), kA and kB of them left out of every sample.
struct Design {
    int nA, nB, kA, kB;
    int mA() const { return nA - kA; }
    int mB() const { return nB - kB; }
    int Slides() const { return nA + nB; }
};

// kLanes assignments, each as drawing-order positions (0-based slides), and the batch view.
class Batch {
  public:
    Batch(const Design& design, bool bootstrap)
        : design(design), bootstrap(bootstrap), countA(Size()), countB(Size()),
          inUse(static_cast<std::size_t>(design.Slides()), 0) {}

    // The slides a cross-validation sample keeps: all but the first kA of A and kB of B of a
    // shuffle of each group.
    void KeepSlides(std::mt19937_64& rng) {
        std::vector<int> a(design.nA), b(design.nB);
        std::iota(a.begin(), a.end(), 0);
        std::iota(b.begin(), b.end(), design.nA);
        std::shuffle(a.begin(), a.end(), rng);
        std::shuffle(b.begin(), b.end(), rng);
        pool.assign(a.begin() + design.kA, a.end());
        pool.insert(pool.end(), b.begin() + design.kB, b.end());
        std::fill(inUse.begin(), inUse.end(), 0);
        for (int s : pool)
            inUse[s] = 1;
    }

    // A fresh null sample from the pool: a permutation or a bootstrap draw.
    std::vector<int> Draw(std::mt19937_64& rng) const {
        std::vector<int> sample = pool;
        if (!bootstrap) {
            std::shuffle(sample.begin(), sample.end(), rng);
            return sample;
        }
        std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
        for (int& s : sample)
            s = pool[pick(rng)];
        return sample;
    }

    // Group A's and group B's positions exchanged; needs mA == mB.
    static std::vector<int> Mirror(const std::vector<int>& sample, int mA) {
        std::vector<int> mirror(sample.begin() + mA, sample.end());
        mirror.insert(mirror.end(), sample.begin(), sample.begin() + mA);
        return mirror;
    }

    void SetLane(int l, const std::vector<int>& sample) {
        const int m = design.mA() + design.mB();
        if (position.empty()) position.assign(static_cast<std::size_t>(kLanes * m), 0);
        std::copy(sample.begin(), sample.end(), position.begin() + l * m);
        for (int s = 0; s < design.Slides(); ++s)
            countA[s * kLanes + l] = countB[s * kLanes + l] = 0;
        for (int p = 0; p < m; ++p)
            (p < design.mA() ? countA : countB)[sample[p] * kLanes + l] += 1;
    }

    std::vector<int> Lane(int l) const {
        const int m = design.mA() + design.mB();
        return {position.begin() + l * m, position.begin() + (l + 1) * m};
    }

    CXLaneGroup View() const {
        CXLaneGroup group;
        group.lanes = kLanes;
        group.slides = design.Slides();
        group.mA = design.mA();
        group.mB = design.mB();
        group.bootstrap = bootstrap;
        group.position = position.data();
        group.countA = countA.data();
        group.countB = countB.data();
        group.inUse = inUse.data();
        return group;
    }

  private:
    std::size_t Size() const { return static_cast<std::size_t>(design.Slides() * kLanes); }

    Design design;
    bool bootstrap;
    std::vector<int> pool;
    std::vector<int> position;
    std::vector<double> countA;
    std::vector<double> countB;
    std::vector<int> inUse;
};

// The serial statistic for one drawing-order assignment, through the public accessors.
class Serial {
  public:
    Serial(Stat stat, const Design& d) {
        if (stat == Stat::kPooled)
            test = std::make_unique<CXTTest>(d.nA, d.nB, d.kA, d.kB);
        else
            test = std::make_unique<CXWelch>(d.nA, d.nB, d.kA, d.kB);
        slides = d.nA + d.nB;
        mA = d.mA();
        mB = d.mB();
    }
    double operator()(const CXSVector& gene, const std::vector<int>& sample) const {
        std::vector<int> drawn(static_cast<std::size_t>(mA + mB));
        for (int p = 0; p < mA + mB; ++p)
            drawn[static_cast<std::size_t>(p)] = sample[static_cast<std::size_t>(p)] + 1;
        return test->ComputeStatistic(gene, CXAssignment(slides, mA, drawn));
    }

  private:
    std::unique_ptr<IXUTSTest> test;
    int slides, mA, mB;
};

void Estimate(Stat stat, const Gene& gene, const Batch& batch, double* value, double* bound) {
    if (stat == Stat::kPooled)
        EstimatePooledT(gene.View(), batch.View(), value, bound);
    else
        EstimateWelch(gene.View(), batch.View(), value, bound);
}

// An infinite bound or a NaN estimate asks for the serial statistic; anything else must hold.
bool Sound(double value, double bound, double exact) {
    if (bound == kInf || std::isnan(value)) return true;
    return !std::isnan(exact) && !(std::fabs(value - exact) > bound);
}

// Kinds of gene data; each draws one gene of the given number of slides.
struct Kind {
    const char* name;
    std::vector<double> (*draw)(std::mt19937_64&, int);
    // Whether ordinary lanes must get finite bounds, so that the soundness check is not empty.
    bool decided;
};

std::vector<double> Fill(std::mt19937_64& rng, int n, double (*one)(std::mt19937_64&)) {
    std::vector<double> values(static_cast<std::size_t>(n));
    for (double& v : values)
        v = one(rng);
    return values;
}

double Normal(std::mt19937_64& rng) {
    return std::normal_distribution<double>(0, 1)(rng);
}

double Uniform(std::mt19937_64& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// Puts a value that is not finite (or one past the range) on a random slide.
std::vector<double> Spoiled(std::mt19937_64& rng, int n, double bad) {
    std::vector<double> values = Fill(rng, n, [](std::mt19937_64& r) { return 8 + Normal(r); });
    values[std::uniform_int_distribution<int>(0, n - 1)(rng)] = bad;
    return values;
}

const Kind kKinds[] = {
    {"normal",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) { return 8 + Normal(g); });
     },
     true},
    {"centred", [](std::mt19937_64& r, int n) { return Fill(r, n, Normal); }, true},
    {"offset 1e3",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) { return 1e3 + Normal(g); });
     },
     true},
    // Ill-conditioned enough that the serial statistic loses many digits, with finite bounds.
    {"offset 1e5",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) { return 1e5 + Normal(g); });
     },
     false},
    {"offset 1e6 spread 1e-3",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) { return 1e6 + 1e-3 * Normal(g); });
     },
     false},
    // Far from 0 with a small spread: the serial statistics take their second pass.
    {"offset 1e8 spread 1",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) { return 1e8 + Normal(g); });
     },
     false},
    {"offset 5 spread 1e-6",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) { return 5 + 1e-6 * Normal(g); });
     },
     false},
    {"magnitudes",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) {
             return (Normal(g) < 0 ? -1 : 1) * std::pow(10.0, Uniform(g, -12, 12));
         });
     },
     false},
    // Subnormal and tiny values beside ordinary ones: products underflow.
    {"underflow",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) {
             return Normal(g) * std::pow(10.0, Uniform(g, -320, 0));
         });
     },
     false},
    {"small scale",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) { return 1e-25 * (3 + Normal(g)); });
     },
     true},
    {"beyond range",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) { return 1e40 * (3 + Normal(g)); });
     },
     false},
    {"ties 0..3",
     [](std::mt19937_64& r, int n) {
         return Fill(r, n, [](std::mt19937_64& g) {
             return static_cast<double>(std::uniform_int_distribution<int>(0, 3)(g));
         });
     },
     false},
    {"constant", [](std::mt19937_64&, int n) { return std::vector<double>(n, 5.0); }, false},
    {"zero", [](std::mt19937_64&, int n) { return std::vector<double>(n, 0.0); }, false},
    {"NaN", [](std::mt19937_64& r, int n) { return Spoiled(r, n, kNaN); }, false},
    {"+inf", [](std::mt19937_64& r, int n) { return Spoiled(r, n, kInf); }, false},
    {"-inf", [](std::mt19937_64& r, int n) { return Spoiled(r, n, -kInf); }, false},
    {"huge value", [](std::mt19937_64& r, int n) { return Spoiled(r, n, 1e300); }, false},
};

// How the kLanes assignments of a batch relate.
enum class Lanes { kIndependent, kMirrored, kSame };

struct Tally {
    int lanes = 0;
    int decided = 0;
};

// Checks every lane of `batches` batches on `genes` genes of one kind; returns how many lanes
// had a finite bound.
Tally Check(Stat stat, const Design& design, bool bootstrap, const Kind& kind, Lanes lanes,
            unsigned seed, int genes = 3, int batches = 3) {
    std::mt19937_64 rng(seed);
    const Serial serial(stat, design);
    Tally tally;
    for (int b = 0; b < batches; ++b) {
        Batch batch(design, bootstrap);
        batch.KeepSlides(rng);
        std::vector<int> sample = batch.Draw(rng);
        for (int l = 0; l < kLanes; ++l) {
            if (lanes == Lanes::kIndependent || (lanes == Lanes::kMirrored && l % 2 == 0))
                sample = batch.Draw(rng);
            else if (lanes == Lanes::kMirrored)
                sample = Batch::Mirror(sample, design.mA());
            batch.SetLane(l, sample);
        }
        for (int g = 0; g < genes; ++g) {
            const Gene gene(kind.draw(rng, design.Slides()));
            double value[kLanes], bound[kLanes];
            Estimate(stat, gene, batch, value, bound);
            for (int l = 0; l < kLanes; ++l) {
                const double exact = serial(gene.Vector(), batch.Lane(l));
                EXPECT_TRUE(Sound(value[l], bound[l], exact))
                    << kind.name << " lane " << l << ": estimate " << value[l] << " bound "
                    << bound[l] << " exact " << exact;
                ++tally.lanes;
                if (bound[l] < kInf && !std::isnan(value[l])) ++tally.decided;
            }
        }
    }
    return tally;
}

const Design kDesigns[] = {
    {2, 2, 0, 0},   {2, 3, 0, 0},     {3, 2, 0, 0},   {5, 7, 0, 0},   {17, 4, 0, 0},
    {43, 43, 0, 0}, {100, 100, 0, 0}, {2, 100, 0, 0}, {100, 3, 0, 0},
};

// Cross-validation designs: every group keeps at least two slides.
const Design kLeftOut[] = {
    {10, 12, 2, 3}, {43, 43, 1, 1}, {6, 5, 3, 2}, {100, 100, 10, 30}, {4, 40, 2, 0},
};

std::string Name(Stat stat, const Design& d, bool bootstrap) {
    return std::string(stat == Stat::kPooled ? "pooled " : "Welch ") + std::to_string(d.nA) + "+" +
           std::to_string(d.nB) + " out " + std::to_string(d.kA) + "+" + std::to_string(d.kB) +
           (bootstrap ? " bootstrap" : " permutations");
}

void CheckAllKinds(Stat stat, const Design& design, bool bootstrap, unsigned seed) {
    SCOPED_TRACE(Name(stat, design, bootstrap));
    for (const Kind& kind : kKinds) {
        const Tally tally = Check(stat, design, bootstrap, kind, Lanes::kIndependent, seed++);
        // A group of two or three slides can leave a bootstrap lane with one distinct value,
        // which has no variance: only larger groups must always decide.
        const bool roomy = design.mA() >= 4 && design.mB() >= 4;
        if (kind.decided && roomy) {
            EXPECT_EQ(tally.decided, tally.lanes) << kind.name;
        }
    }
}
} // namespace

TEST(MomentEstimateTest, BoundHoldsForPermutations) {
    unsigned seed = 1000;
    for (const Design& design : kDesigns)
        for (Stat stat : {Stat::kPooled, Stat::kWelch}) {
            CheckAllKinds(stat, design, false, seed);
            seed += 100;
        }
}

TEST(MomentEstimateTest, BoundHoldsForBootstrapSamples) {
    unsigned seed = 2000;
    for (const Design& design : kDesigns)
        for (Stat stat : {Stat::kPooled, Stat::kWelch}) {
            CheckAllKinds(stat, design, true, seed);
            seed += 100;
        }
}

TEST(MomentEstimateTest, BoundHoldsWithSlidesLeftOut) {
    unsigned seed = 3000;
    for (const Design& design : kLeftOut)
        for (Stat stat : {Stat::kPooled, Stat::kWelch})
            for (bool bootstrap : {false, true}) {
                CheckAllKinds(stat, design, bootstrap, seed);
                seed += 100;
            }
}

TEST(MomentEstimateTest, PooledTAcceptsASingleSlideInAGroup) {
    // The serial pooled t is defined for mA = 1 (its within sum comes from group B alone).
    const Design design{1, 6, 0, 0};
    const Tally tally = Check(Stat::kPooled, design, false, kKinds[0], Lanes::kIndependent, 7);
    EXPECT_EQ(tally.decided, tally.lanes);
}

TEST(MomentEstimateTest, MirroredAndRepeatedLanes) {
    unsigned seed = 4000;
    for (const Design& design : {Design{43, 43, 0, 0}, Design{6, 6, 0, 0}, Design{9, 9, 2, 2}})
        for (Stat stat : {Stat::kPooled, Stat::kWelch})
            for (Lanes lanes : {Lanes::kMirrored, Lanes::kSame})
                for (bool bootstrap : {false, true}) {
                    SCOPED_TRACE(Name(stat, design, bootstrap));
                    const Tally tally = Check(stat, design, bootstrap, kKinds[0], lanes, seed++);
                    EXPECT_EQ(tally.decided, tally.lanes);
                }
}

TEST(MomentEstimateTest, MirrorImagesGetTheSameEstimate) {
    // Without replacement and with equal sizes, A and B exchanged is the same real statistic:
    // the two estimates differ by no more than their bounds allow.
    std::mt19937_64 rng(5);
    const Design design{20, 20, 0, 0};
    Batch batch(design, false);
    batch.KeepSlides(rng);
    for (int l = 0; l < kLanes; l += 2) {
        const std::vector<int> sample = batch.Draw(rng);
        batch.SetLane(l, sample);
        batch.SetLane(l + 1, Batch::Mirror(sample, design.mA()));
    }
    const Gene gene(kKinds[0].draw(rng, design.Slides()));
    for (Stat stat : {Stat::kPooled, Stat::kWelch}) {
        double value[kLanes], bound[kLanes];
        Estimate(stat, gene, batch, value, bound);
        for (int l = 0; l < kLanes; l += 2)
            EXPECT_LE(std::fabs(value[l] - value[l + 1]), bound[l] + bound[l + 1]);
    }
}

TEST(MomentEstimateTest, UndefinedStatisticsAskForRecomputation) {
    // Constant genes are 0/0 in the serial statistic; values out of range or not finite are
    // refused outright, whichever lanes draw them.
    std::mt19937_64 rng(6);
    const Design design{8, 9, 0, 0};
    Batch batch(design, false);
    batch.KeepSlides(rng);
    for (int l = 0; l < kLanes; ++l)
        batch.SetLane(l, batch.Draw(rng));
    std::vector<double> constant(design.Slides(), 3.25);
    std::vector<double> nan = kKinds[0].draw(rng, design.Slides());
    nan[4] = kNaN;
    std::vector<double> huge = kKinds[0].draw(rng, design.Slides());
    huge[0] = 1e200;
    for (const auto& values : {constant, nan, huge})
        for (Stat stat : {Stat::kPooled, Stat::kWelch}) {
            double value[kLanes], bound[kLanes];
            Estimate(stat, Gene(values), batch, value, bound);
            for (int l = 0; l < kLanes; ++l)
                EXPECT_TRUE(bound[l] == kInf || std::isnan(value[l])) << l;
        }
}

TEST(MomentEstimateTest, SizesTheSerialStatisticRejectsAreRefused) {
    // Welch needs two slides per group; the pooled t needs three slides in all.
    std::mt19937_64 rng(8);
    for (const auto& [design, stat] : {std::pair{Design{1, 5, 0, 0}, Stat::kWelch},
                                       std::pair{Design{1, 1, 0, 0}, Stat::kPooled}}) {
        Batch batch(design, false);
        batch.KeepSlides(rng);
        for (int l = 0; l < kLanes; ++l)
            batch.SetLane(l, batch.Draw(rng));
        double value[kLanes], bound[kLanes];
        Estimate(stat, Gene(kKinds[0].draw(rng, design.Slides())), batch, value, bound);
        for (int l = 0; l < kLanes; ++l)
            EXPECT_EQ(bound[l], kInf);
    }
}

TEST(MomentEstimateTest, LeftOutSlidesDoNotMatter) {
    // A left-out slide's value never enters the statistic, even a huge one (whose square is
    // still finite).
    std::mt19937_64 rng(9);
    const Design design{10, 10, 2, 2};
    Batch batch(design, false);
    batch.KeepSlides(rng);
    for (int l = 0; l < kLanes; ++l)
        batch.SetLane(l, batch.Draw(rng));
    std::vector<double> values = kKinds[0].draw(rng, design.Slides());
    const CXLaneGroup view = batch.View();
    int out = 0;
    while (view.inUse[out] != 0)
        ++out;
    double value[kLanes], bound[kLanes], spoiledValue[kLanes], spoiledBound[kLanes];
    for (Stat stat : {Stat::kPooled, Stat::kWelch}) {
        Estimate(stat, Gene(values), batch, value, bound);
        std::vector<double> spoiled = values;
        spoiled[out] = 1e150;
        Estimate(stat, Gene(spoiled), batch, spoiledValue, spoiledBound);
        for (int l = 0; l < kLanes; ++l) {
            EXPECT_EQ(spoiledValue[l], value[l]);
            EXPECT_LT(bound[l], kInf);
        }
    }
}

TEST(MomentEstimateTest, TightOnOrdinaryData) {
    // Compared with a threshold drawn from the same distribution (the serial statistic of
    // another random assignment), fewer than 1 lane in 1,000 is left undecided; on ordinary
    // data the relative bound is of the order of n u.
    const Design designs[] = {{43, 43, 0, 0}, {100, 100, 0, 0}, {5, 30, 0, 0}, {20, 20, 3, 3}};
    unsigned seed = 6000;
    for (Stat stat : {Stat::kPooled, Stat::kWelch})
        for (bool bootstrap : {false, true})
            for (const Design& design : designs) {
                SCOPED_TRACE(Name(stat, design, bootstrap));
                std::mt19937_64 rng(seed++);
                const Serial serial(stat, design);
                int lanes = 0, undecided = 0;
                double worst = 0;
                for (int b = 0; b < 25; ++b) {
                    Batch batch(design, bootstrap);
                    batch.KeepSlides(rng);
                    for (int l = 0; l < kLanes; ++l)
                        batch.SetLane(l, batch.Draw(rng));
                    for (int g = 0; g < 20; ++g) {
                        const Gene gene(kKinds[0].draw(rng, design.Slides()));
                        const double threshold = serial(gene.Vector(), batch.Draw(rng));
                        double value[kLanes], bound[kLanes];
                        Estimate(stat, gene, batch, value, bound);
                        for (int l = 0; l < kLanes; ++l) {
                            ++lanes;
                            if (!(std::fabs(value[l] - threshold) > bound[l])) ++undecided;
                            worst = std::max(worst, bound[l] / std::max(value[l], 1.0));
                        }
                    }
                }
                EXPECT_LT(undecided * 1000, lanes);
                EXPECT_LT(worst, 1e-10);
            }
}
