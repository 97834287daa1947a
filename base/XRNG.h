// CXRNG: the universal generator of Marsaglia and Zaman, and the process-wide stream that
// every resampling step of the program draws from.
#pragma once

class CXRNG {
  public:
    CXRNG(int seed1, int seed2, int seed3, int seed4);

    void ReSetSeed(int seed1, int seed2, int seed3, int seed4);
    double Next();

  private:
    double table[98]; // positions 1..97
    double sequence;
    double step;
    double modulus;
    int firstLag;
    int secondLag;
};

void Srand(int seed1, int seed2, int seed3, int seed4);
// The process-wide stream as a fresh process has it after Srand(seed1, ..., seed4): Srand alone
// reseeds the table but leaves the running sequence where earlier draws took it.
void RestartStream(int seed1, int seed2, int seed3, int seed4);
void Srand();
double Drand();
double Normal01();
