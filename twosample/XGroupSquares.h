// The within-group sum of squared deviations of the t and Welch statistics: one pass over sums
// and sums of squares, or, where that pass has cancelled, a second pass about the group mean.
#pragma once

// Whether a one-pass sum of squared deviations (sum of squares minus the squared sum over the
// count) has lost 30 or more of its 53 bits: it is below 2^-30 times the sum of squares, or
// negative. Values far from 0 with a small spread do that; for every other group the one-pass
// value stands, so their statistics keep their bits. False for NaN.
inline bool LostToCancellation(double onePass, double squares) {
    return onePass < 0x1p-30 * squares;
}

// The second pass: the sum of the terms ((v - mean) / divisor) (v - mean) over value(1..m). A
// divisor of 1 gives the sum of squared deviations exactly as d * d; the Welch statistic divides
// by the group size as its running mean squares do.
template <typename Value>
double SquaredDeviations(int m, double mean, double divisor, const Value& value) {
    double sum = 0;
    for (int i = 1; i <= m; ++i) {
        const double d = value(i) - mean;
        sum += d / divisor * d;
    }
    return sum;
}
