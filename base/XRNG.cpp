// CXRNG: lagged Fibonacci generator (lags 97 and 33) combined with an arithmetic sequence;
// every output is a multiple of 2^-24 in [0, 1), reproduced bit for bit from the seeds.
#include "XRNG.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {
constexpr double kTwo24 = 16777216.0;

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
