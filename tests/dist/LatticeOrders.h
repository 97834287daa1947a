// Test oracle for the exact rank-statistic distributions: every order in which two groups of
// sizes m and n can interleave, walked on the lattice k = m n (F_m - G_n), so that each
// statistic is an exact integer on a scale of its own (not the code's lcm scale).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace lattice_orders {

struct Order {
    std::int64_t maxAbs;            // m n D
    std::vector<std::int64_t> sums; // sums[p] = sum over the path of |k|^p, p = 1 .. maxPower
};

inline std::int64_t Abs(std::int64_t a) {
    return a < 0 ? -a : a;
}

inline std::int64_t Power(std::int64_t a, int p) {
    std::int64_t r = 1;
    for (int i = 0; i < p; ++i)
        r *= Abs(a);
    return r;
}

// All (m + n choose m) orders; bit t of the mask set means element t + 1 is from the first group.
inline std::vector<Order> EnumerateOrders(int m, int n, int maxPower) {
    std::vector<Order> orders;
    const int length = m + n;
    for (std::uint32_t mask = 0; mask < (1u << length); ++mask) {
        if (__builtin_popcount(mask) != m) continue;
        Order order{0, std::vector<std::int64_t>(maxPower + 1, 0)};
        std::int64_t k = 0;
        for (int t = 0; t < length; ++t) {
            k += (mask >> t) & 1u ? n : -m;
            order.maxAbs = std::max(order.maxAbs, Abs(k));
            for (int p = 1; p <= maxPower; ++p)
                order.sums[p] += Power(k, p);
        }
        orders.push_back(order);
    }
    return orders;
}

// Distinct values of a statistic with the share of orders at or above each.
template <class Value>
std::map<std::int64_t, double> UpperShares(const std::vector<Order>& orders, Value value) {
    std::vector<std::int64_t> values;
    for (const Order& o : orders)
        values.push_back(value(o));
    std::sort(values.begin(), values.end());
    std::map<std::int64_t, double> shares;
    const double all = static_cast<double>(values.size());
    for (auto it = values.begin(); it != values.end(); it = std::upper_bound(it, values.end(), *it))
        shares[*it] = static_cast<double>(values.end() - it) / all;
    return shares;
}

// The statistic (m n / (m + n)^2) sum |F - G|^p from its integer sum on the m n scale.
inline double PowerStatistic(int m, int n, int p, std::int64_t sum) {
    const double mn = static_cast<double>(m) * n;
    double scale = 1.0;
    for (int i = 0; i < p; ++i)
        scale *= mn;
    return mn / ((m + n) * static_cast<double>(m + n)) * (static_cast<double>(sum) / scale);
}

// Exact number of orders whose path reaches |k| >= band on the m n scale, by counting the paths
// that stay inside in 128-bit integers; returned as a share of all orders.
inline long double ExactBandExitShare(int m, int n, std::int64_t band) {
    using Count = __int128;
    std::vector<Count> inside(m + 1, 0), all(m + 1, 0);
    inside[0] = all[0] = 1;
    for (int i = 1; i <= m + n; ++i) {
        for (int j = std::min(i, m); j >= 0; --j) {
            if (i - j > n) {
                inside[j] = all[j] = 0;
                continue;
            }
            const std::int64_t k = std::int64_t{j} * n - std::int64_t{i - j} * m;
            const Count fromSecond = i - 1 - j >= 0 && i - 1 - j <= n - 1 ? 1 : 0;
            Count in = fromSecond ? inside[j] : 0;
            Count every = fromSecond ? all[j] : 0;
            if (j >= 1) {
                in += inside[j - 1];
                every += all[j - 1];
            }
            inside[j] = Abs(k) < band ? in : 0;
            all[j] = every;
        }
    }
    return static_cast<long double>(all[m] - inside[m]) / static_cast<long double>(all[m]);
}

// Exact distribution of sum |k|^p on the m n scale over all orders, as 128-bit path counts.
inline std::map<std::int64_t, __int128> ExactPowerSumCounts(int m, int n, int p) {
    using Dist = std::map<std::int64_t, __int128>;
    std::vector<Dist> row(m + 1);
    row[0][0] = 1;
    for (int i = 1; i <= m + n; ++i) {
        for (int j = std::min(i, m); j >= 0; --j) {
            Dist next;
            if (i - 1 - j >= 0 && i - 1 - j <= n - 1 && j <= i - 1) next = row[j];
            if (j >= 1) {
                for (const auto& [s, c] : row[j - 1])
                    next[s] += c;
            }
            if (i - j > n) next.clear();
            const std::int64_t add = Power(std::int64_t{j} * n - std::int64_t{i - j} * m, p);
            Dist shifted;
            for (const auto& [s, c] : next)
                shifted.emplace_hint(shifted.end(), s + add, c);
            row[j] = std::move(shifted);
        }
    }
    return row[m];
}

// Upper-tail shares of an exact count distribution.
inline std::map<std::int64_t, long double>
UpperShares(const std::map<std::int64_t, __int128>& counts) {
    __int128 all = 0;
    for (const auto& entry : counts)
        all += entry.second;
    std::map<std::int64_t, long double> shares;
    __int128 above = 0;
    for (auto it = counts.rbegin(); it != counts.rend(); ++it) {
        above += it->second;
        shares[it->first] = static_cast<long double>(above) / static_cast<long double>(all);
    }
    return shares;
}

} // namespace lattice_orders
