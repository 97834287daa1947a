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
void Srand();
double Drand();
double Normal01();
double Exponential01();
