// Adjusted p-values over a whole list of genes by Holm's step-down rule and the Benjamini-Hochberg
// and Benjamini-Yekutieli step-up rules, equal bit for bit to R's p.adjust "holm", "BH" and "BY".
#pragma once

#include <vector>

// Each returns one adjusted value per entry of p, in the same positions. A NaN entry is an
// undefined p-value: it is not counted in m and stays NaN. With fewer than two defined entries
// the input comes back unchanged. Values are not range-checked; outside [0, 1] they go through the
// same arithmetic as R's. The result does not depend on the order of the entries, and equal
// p-values get equal adjusted values.
std::vector<double> HolmAdjust(const std::vector<double>& p);
std::vector<double> BHAdjust(const std::vector<double>& p);
// BY's factor q = 1 + 1/2 + ... + 1/m is summed in long double, as R's sum() does, so results
// equal R's where R's long double is this build's (x87 extended on x86-64 Linux). Where the two
// differ, q and every result may differ from R's by an ulp or two.
std::vector<double> BYAdjust(const std::vector<double>& p);
