// CXRNG: lagged Fibonacci generator (lags 97 and 33) combined with an arithmetic sequence;
// every output is a multiple of 2^-24 in [0, 1), reproduced bit for bit from the seeds.
#include "XRNG.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {
constexpr double kTwo24 = 16777216.0;

// The lag table as a recurrence on its numerators over 2^24: the draw that overwrites X_{n-97}
// reads the value written 33 draws before, since the constructor sets the lags 64 apart and both
// step together, so X_n = X_{n-97} - X_{n-33} modulo 2^24.
constexpr int kLongLag = 97;
constexpr int kShortLag = 33;
constexpr std::uint32_t kUnitMask = (1u << 24) - 1;

// Coefficients of a polynomial in x of degree below 97, reduced modulo x^97 + x^64 - 1, the
// recurrence's characteristic polynomial. They are kept modulo 2^32 with plain unsigned
// wrap-around, exact modulo 2^24 since 2^24 divides 2^32, and masked only when a value leaves.
using LagPolynomial = std::array<std::uint32_t, kLongLag>;
using LagProduct = std::array<std::uint32_t, 2 * kLongLag - 1>;

LagPolynomial Reduce(LagProduct& full) {
    // x^d = x^(d-97) x^97 = x^(d-97) - x^(d-33), highest degree first so each term is folded once.
    for (int d = 2 * kLongLag - 2; d >= kLongLag; --d) {
        full[d - kLongLag] += full[d];
        full[d - kShortLag] -= full[d];
    }
    LagPolynomial reduced;
    for (int i = 0; i < kLongLag; ++i)
        reduced[i] = full[i];
    return reduced;
}

LagPolynomial Multiply(const LagPolynomial& a, const LagPolynomial& b) {
    LagProduct full{};
    for (int i = 0; i < kLongLag; ++i)
        for (int j = 0; j < kLongLag; ++j)
            full[i + j] += a[i] * b[j];
    return Reduce(full);
}

LagPolynomial TimesX(const LagPolynomial& a) {
    const std::uint32_t top = a[kLongLag - 1]; // x^97 = 1 - x^64
    LagPolynomial shifted;
    shifted[0] = top;
    for (int i = 1; i < kLongLag; ++i)
        shifted[i] = a[i - 1];
    shifted[kLongLag - kShortLag] -= top;
    return shifted;
}

LagPolynomial PowerOfX(unsigned long long k) {
    LagPolynomial power{};
    power[0] = 1;
    int bit = 63;
    while (bit >= 0 && ((k >> bit) & 1u) == 0)
        --bit;
    for (; bit >= 0; --bit) {
        power = Multiply(power, power);
        if ((k >> bit) & 1u) power = TimesX(power);
    }
    return power;
}

// Table entries and the sequence are multiples of 2^-24 in [0, 1), so both conversions are exact.
std::uint32_t ToUnits(double value) {
    return static_cast<std::uint32_t>(value * kTwo24);
}

double FromUnits(std::uint32_t units) {
    return static_cast<double>(units) / kTwo24;
}

// The table position a lag reaches after `steps` draws, each stepping it down from 1 to 97.
int LagAfter(int lag, unsigned long long steps) {
    const unsigned back = static_cast<unsigned>(steps % kLongLag);
    return static_cast<int>((static_cast<unsigned>(lag - 1) + kLongLag - back) % kLongLag) + 1;
}

// 32-bit signed multiplication with two's-complement wrap-around: seeds are any ints, and the
// first products of large seeds would otherwise overflow.
int Mul(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}
} // namespace

CXRNG::CXRNG(int seed1, int seed2, int seed3, int seed4) {
    table[0] = 0.0;
    ReSetSeed(seed1, seed2, seed3, seed4);
    sequence = 362436.0 / kTwo24;
    step = 7654321.0 / kTwo24;
    modulus = 16777213.0 / kTwo24;
    firstLag = 97;
    secondLag = 33;
}

void CXRNG::ReSetSeed(int i, int j, int k, int l) {
    for (int n = 1; n <= 97; ++n) {
        double s = 0.0;
        double t = 0.5;
        for (int bit = 0; bit < 24; ++bit) {
            const int m = Mul(Mul(i, j) % 179, k) % 179;
            i = j;
            j = k;
            k = m;
            l = static_cast<int>(static_cast<unsigned>(Mul(53, l)) + 1u) % 169;
            if ((l * m) % 64 >= 32) s += t;
            t *= 0.5;
        }
        table[n] = s;
    }
}

double CXRNG::Next() {
    double x = table[firstLag] - table[secondLag];
    if (x < 0.0) x += 1.0;
    table[firstLag] = x;
    if (--firstLag == 0) firstLag = 97;
    if (--secondLag == 0) secondLag = 97;
    sequence -= step;
    if (sequence < 0.0) sequence += modulus;
    x -= sequence;
    if (x < 0.0) x += 1.0;
    return x;
}

void CXRNG::Skip(unsigned long long draws) {
    // history[j] for j < 97 is the value the (j+1)-th next draw overwrites; the rest continue the
    // recurrence, so that x^(k+j) = x^j x^k modulo the characteristic polynomial gives each
    // new entry as one combination of 97 consecutive values of history.
    LagProduct history;
    for (int j = 0; j < kLongLag; ++j)
        history[j] = ToUnits(table[LagAfter(firstLag, static_cast<unsigned>(j))]);
    for (int n = kLongLag; n < 2 * kLongLag - 1; ++n)
        history[n] = history[n - kLongLag] - history[n - kShortLag];

    const LagPolynomial power = PowerOfX(draws);
    firstLag = LagAfter(firstLag, draws);
    secondLag = LagAfter(secondLag, draws);
    for (int j = 0; j < kLongLag; ++j) {
        std::uint32_t entry = 0;
        for (int i = 0; i < kLongLag; ++i)
            entry += power[i] * history[i + j];
        table[LagAfter(firstLag, static_cast<unsigned>(j))] = FromUnits(entry & kUnitMask);
    }

    const std::uint64_t period = ToUnits(modulus);
    const std::uint64_t descent = draws % period * ToUnits(step) % period;
    sequence =
        FromUnits(static_cast<std::uint32_t>((ToUnits(sequence) + period - descent) % period));
}

double CXRNG::Normal() {
    if (normalPending) {
        normalPending = false;
        return pendingNormal;
    }
    double x, y, r;
    do {
        x = 2.0 * Next() - 1.0;
        y = 2.0 * Next() - 1.0;
        r = x * x + y * y;
    } while (r > 1.0 || r == 0.0); // r = 0 would give 0/0
    const double f = std::sqrt(-2.0 * std::log(r) / r);
    pendingNormal = x * f;
    normalPending = true;
    return y * f;
}

CXRNG& DefaultRNG() {
    static CXRNG generator(12, 34, 56, 78);
    return generator;
}

void Srand(int seed1, int seed2, int seed3, int seed4) {
    DefaultRNG().ReSetSeed(seed1, seed2, seed3, seed4);
}

void RestartStream(int seed1, int seed2, int seed3, int seed4) {
    DefaultRNG() = CXRNG(seed1, seed2, seed3, seed4);
}

void Srand() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const int s1 = std::rand() % 168;
    const int s2 = std::rand() % 168;
    const int s3 = std::rand() % 168;
    const int s4 = std::rand() % 168;
    DefaultRNG().ReSetSeed(s1, s2, s3, s4);
}

double Drand() {
    return DefaultRNG().Next();
}

double Normal01() {
    return DefaultRNG().Normal();
}
