// CXSignedRank: the pairs' differences ranked once per gene and assignment; the statistic of a
// flip is then the signed ranks' dot product with the signs, exact in doubles.
#include "XSignedRank.h"

#include "XException.h"
#include "XFlipEstimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What ranking the differences leaves besides the signed ranks.
struct Ranking {
    bool defined = true;      // no difference is NaN
    std::int64_t squares = 0; // V = sum R_i^2
    bool tiedOrZero = false;  // a run of two or more, or a zero difference
};

// Turns the n differences d[0..n) into their signed doubled mid-ranks sgn(d_i) R_i (0 for a zero)
// in place; order holds room for n indices (kept as doubles, so that the batch's scratch serves).
// runs, when given, receives the sizes of the runs of tied nonzero |d_i|, ascending.
Ranking RankDifferences(double* d, double* order, int n, std::vector<int>* runs) {
    Ranking out;
    for (int i = 0; i < n; ++i) {
        if (std::isnan(d[i])) {
            out.defined = false;
            return out;
        }
        order[i] = i;
    }
    const auto key = [d](double i) { return std::fabs(d[static_cast<int>(i)]); };
    std::sort(order, order + n, [&key](double a, double b) { return key(a) < key(b); });
    int p = 0;
    for (; p < n && key(order[p]) == 0; ++p)
        d[static_cast<int>(order[p])] = 0;
    out.tiedOrZero = p > 0;
    std::int64_t placed = 0;
    while (p < n) {
        int q = p + 1;
        while (q < n && key(order[q]) == key(order[p]))
            ++q;
        const std::int64_t size = q - p;
        const std::int64_t r = 2 * placed + size + 1;
        // The run's keys are read before its members are overwritten.
        for (int k = p; k < q; ++k) {
            double& x = d[static_cast<int>(order[k])];
            x = x > 0 ? static_cast<double>(r) : -static_cast<double>(r);
        }
        out.squares += size * r * r;
        out.tiedOrZero = out.tiedOrZero || size > 1;
        if (runs) runs->push_back(static_cast<int>(size));
        placed += size;
        p = q;
    }
    return out;
}

// The one standardization of U, for the serial and the batched statistics alike: V as a double,
// NaN when a difference is not a number.
double Standardized(double u, double squares, ESide side) {
    if (std::isnan(squares)) return kNaN;
    if (squares == 0) return 0.0;
    return Oriented(u, side) / std::sqrt(squares);
}

double SquaresOf(const Ranking& r) {
    return r.defined ? static_cast<double>(r.squares) : kNaN;
}

double SumOf(const double* x, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    return sum;
}

// The statistic of the differences d(1..n), ranked in room for 2 n doubles.
template <typename Difference>
double SignedRankOf(int n, Difference diff, ESide side, double* room) {
    for (int i = 0; i < n; ++i)
        room[i] = diff(i + 1);
    const Ranking r = RankDifferences(room, room + n, n, nullptr);
    return Standardized(r.defined ? SumOf(room, n) : 0.0, SquaresOf(r), side);
}

// The differences of an assignment's pairs, ranked, with their runs.
struct RankedGene {
    std::vector<double> signedRanks;
    std::vector<int> runs;
    Ranking ranking;
};

RankedGene Rank(const CXSVector& values, const CXAssignment& a) {
    const int n = a.SizeA();
    RankedGene g;
    g.signedRanks.resize(static_cast<std::size_t>(n));
    std::vector<double> order(static_cast<std::size_t>(n));
    const IXPairedTest::AssignmentDifferences d{values, a};
    for (int i = 1; i <= n; ++i)
        g.signedRanks[static_cast<std::size_t>(i - 1)] = d(i);
    g.ranking = RankDifferences(g.signedRanks.data(), order.data(), n, &g.runs);
    return g;
}
} // namespace

double CXSignedRank::ComputeStatistic(const CXSVector& values, const CXAssignment& a) const {
    CheckGroupSizes(a);
    // The serial path runs once a gene and null sample: its room is kept per thread.
    thread_local std::vector<double> room;
    room.resize(static_cast<std::size_t>(2 * a.SizeA()));
    return SignedRankOf(a.SizeA(), AssignmentDifferences{values, a}, Side(), room.data());
}

void CXSignedRank::CheckGroupSizes(const CXAssignment& a) const {
    if (a.SizeA() != a.SizeB())
        throw CXException("Signed rank test::the groups must hold the same number of arrays.");
    if (a.SizeA() < 1) throw CXException("Signed rank test::at least one pair is needed.");
}

double CXSignedRank::ComputePValue(double z, const CXAssignment& a) const {
    if (!std::isfinite(z)) return kNaN;
    const std::int64_t n = a.SizeA();
    // V of n untied nonzero differences: the doubled ranks 2, 4, ..., 2 n.
    const double v = static_cast<double>(4 * n * (n + 1) * (2 * n + 1) / 6);
    const std::int64_t u = std::llround(z * std::sqrt(v));
    return distribution.With(
        a.SizeA(), a.SizeB(),
        [](int pairs, int) {
            return std::make_unique<CXSignedRankDist>(
                std::vector<int>(static_cast<std::size_t>(pairs), 1));
        },
        [this, u](const CXSignedRankDist& d) { return d.TailShare(Side(), u); });
}

bool CXSignedRank::HasTiedPValue(const CXSVector& gene, const CXAssignment& a) const {
    const RankedGene g = Rank(gene, a);
    return g.ranking.defined && g.ranking.tiedOrZero;
}

double CXSignedRank::TiedPValue(const CXSVector& gene, const CXAssignment& a) const {
    const RankedGene g = Rank(gene, a);
    if (!g.ranking.defined) return kNaN;
    std::int64_t u = 0;
    for (const double r : g.signedRanks)
        u += static_cast<std::int64_t>(r);
    return CXSignedRankDist(g.runs).TailShare(Side(), Oriented(u, Side()));
}

int CXSignedRank::PreparedSize() const {
    return GetSampleSize_A() == GetSampleSize_B() ? GetSampleSize_A() + 1 : 0;
}

void CXSignedRank::PrepareGene(const CXGeneView& gene, double* out) const {
    const int n = GetSampleSize_A();
    thread_local std::vector<double> order;
    order.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[i] = gene.values[i] - gene.values[n + i];
    out[n] = SquaresOf(RankDifferences(out, order.data(), n, nullptr));
}

void CXSignedRank::EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                                 double* bound, double* scratch) const {
    const int n = group.mA;
    if (!ReadsAsPairFlips(gene, group) || n != GetSampleSize_A()) {
        for (int l = 0; l < kLanes; ++l) {
            value[l] = kNaN;
            bound[l] = std::numeric_limits<double>::infinity();
        }
        return;
    }
    // A view built without the pass's derivation (a single null sample's) ranks here.
    const double* ranks = gene.prepared;
    if (!ranks) {
        PrepareGene(gene, scratch);
        ranks = scratch;
    }
    const double squares = ranks[n];
    double dot[kLanes] = {};
    if (!std::isnan(squares)) FlipDots(ranks, n, group, dot);
    for (int l = 0; l < kLanes; ++l) {
        value[l] = Standardized(dot[l], squares, Side());
        bound[l] = 0;
    }
}

double CXSignedRank::ExactStatistic(const CXGeneView& gene, const CXLaneGroup& group, int lane,
                                    double* scratch) const {
    return SignedRankOf(group.mA, DifferencesOf(gene, group, lane), Side(), scratch);
}
