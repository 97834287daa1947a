// CXRNG: the universal generator of Marsaglia and Zaman as a value, with its cache of normal
// deviates; the free functions below draw from one default instance for callers that hold none.
#pragma once

class CXRNG {
  public:
    CXRNG(int seed1, int seed2, int seed3, int seed4);

    // Refills the lag table only: the running sequence and a pending normal deviate stay.
    void ReSetSeed(int seed1, int seed2, int seed3, int seed4);
    double Next();
    // Leaves the lag table, both lags and the running sequence exactly as `draws` calls of Next()
    // would, in time logarithmic in `draws`, so that a process can start at its own block of a
    // stream without drawing the numbers before it. A pending normal deviate stays pending, as
    // Next() leaves it.
    void Skip(unsigned long long draws);
    // A standard normal deviate by the polar method: each round yields two, the second kept
    // for the next call.
    double Normal();

  private:
    double table[98]; // positions 1..97
    double sequence;
    double step;
    double modulus;
    int firstLag;
    int secondLag;
    double pendingNormal = 0.0;
    bool normalPending = false;
};

// The default generator, as a fresh process has it until a job seeds it.
CXRNG& DefaultRNG();

void Srand(int seed1, int seed2, int seed3, int seed4);
// The default stream as a fresh process has it after Srand(seed1, ..., seed4): Srand alone
// reseeds the table but leaves the running sequence where earlier draws took it.
void RestartStream(int seed1, int seed2, int seed3, int seed4);
void Srand();
double Drand();
double Normal01();
