// Stand-in for the exact tail probabilities of tied samples: counts every split run by run, the
// splits that share the group-A counts of all runs counted together. Exact, but slow for large
// designs with many runs; it serves until the counting walk of its own replaces it.
#include "XTiedDist.h"

#include "XException.h"
#include "XLatticeBound.h"

#include <cstdio>
#include <map>
#include <numeric>
#include <string>

namespace {
using Count = unsigned long long;

// Below 2^53 a count converts to double exactly, so one division rounds once.
constexpr Count kExactCountLimit = Count{1} << 53;

[[noreturn]] void Refuse(const std::string& why) {
    throw CXException(("TiedTailProbability::" + why).c_str());
}

// C(n, k), or kExactCountLimit when it reaches the limit.
Count Binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    if (k > n - k) k = n - k;
    unsigned __int128 c = 1;
    for (int i = 1; i <= k; ++i) {
        c = c * static_cast<unsigned>(n - k + i) / static_cast<unsigned>(i);
        if (c >= kExactCountLimit) return kExactCountLimit;
    }
    return static_cast<Count>(c);
}

struct Walk {
    const std::vector<int>& runs;
    int mA;
    int rA;
    int rB;
    // Slides before run r, for the running sum of a state.
    std::vector<int> before;

    std::int64_t Sum(int r, int a) const {
        const int used = before[static_cast<std::size_t>(r)];
        return static_cast<std::int64_t>(a) * rB - static_cast<std::int64_t>(used - a) * rA;
    }
};

// Splits whose |S_r| stays below `observed` at every run end; the rest reach it.
Count InsideBand(const Walk& walk, std::int64_t observed) {
    std::vector<Count> ways(static_cast<std::size_t>(walk.mA) + 1, 0);
    ways[0] = 1;
    const int runs = static_cast<int>(walk.runs.size());
    for (int r = 0; r < runs; ++r) {
        const int c = walk.runs[static_cast<std::size_t>(r)];
        std::vector<Count> next(ways.size(), 0);
        for (int a = 0; a <= walk.mA; ++a) {
            if (ways[static_cast<std::size_t>(a)] == 0) continue;
            for (int x = 0; x <= c && a + x <= walk.mA; ++x) {
                const std::int64_t s = walk.Sum(r + 1, a + x);
                if ((s < 0 ? -s : s) >= observed) continue;
                next[static_cast<std::size_t>(a + x)] +=
                    ways[static_cast<std::size_t>(a)] * Binomial(c, x);
            }
        }
        ways.swap(next);
    }
    return ways[static_cast<std::size_t>(walk.mA)];
}

// Splits whose sum of c_r |S_r|^power reaches `observed`. The terms are never negative, so a
// partial sum at or above it reaches whatever follows: such splits are counted at once.
Count ReachingSum(const Walk& walk, int power, std::int64_t observed, int slides) {
    if (observed <= 0) return Binomial(slides, walk.mA);
    std::vector<std::map<std::int64_t, Count>> ways(static_cast<std::size_t>(walk.mA) + 1);
    ways[0][0] = 1;
    Count reached = 0;
    const int runs = static_cast<int>(walk.runs.size());
    for (int r = 0; r < runs; ++r) {
        const int c = walk.runs[static_cast<std::size_t>(r)];
        const int after = slides - walk.before[static_cast<std::size_t>(r + 1)];
        std::vector<std::map<std::int64_t, Count>> next(ways.size());
        for (int a = 0; a <= walk.mA; ++a)
            for (const auto& [sum, count] : ways[static_cast<std::size_t>(a)])
                for (int x = 0; x <= c && a + x <= walk.mA; ++x) {
                    const Count w = count * Binomial(c, x);
                    const std::int64_t total =
                        sum + c * latticebound::Power(walk.Sum(r + 1, a + x), power);
                    if (total >= observed)
                        reached += w * Binomial(after, walk.mA - a - x);
                    else
                        next[static_cast<std::size_t>(a + x)][total] += w;
                }
        ways.swap(next);
    }
    return reached;
}
} // namespace

double TiedTailProbability(TiedStatistic kind, int power, const std::vector<int>& runSizes, int mA,
                           int mB, std::int64_t observed) {
    if (mA < 1 || mB < 1) Refuse("Both groups need at least one slide!");
    Walk walk{runSizes, mA, 0, 0, {0}};
    for (int c : runSizes) {
        if (c < 1) Refuse("Every run needs a slide in use!");
        walk.before.push_back(walk.before.back() + c);
    }
    const int slides = walk.before.back();
    if (slides != mA + mB) Refuse("The run sizes must sum to the group sizes!");
    const Count all = Binomial(slides, mA);
    if (all >= kExactCountLimit) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "The splits of %d and %d arrays are too many to count exactly here!", mA, mB);
        Refuse(message);
    }
    const int g = std::gcd(mA, mB);
    walk.rA = mA / g;
    walk.rB = mB / g;
    const Count reached = kind == TiedStatistic::MaxAbs
                              ? (observed <= 0 ? all : all - InsideBand(walk, observed))
                              : ReachingSum(walk, power < 1 ? 1 : power, observed, slides);
    return static_cast<double>(reached) / static_cast<double>(all);
}
