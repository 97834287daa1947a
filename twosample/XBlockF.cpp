// CXBlockF: the residual from the treatments' sum of squares of a null sample and the sums that
// no exchange within the blocks changes.
#include "XBlockF.h"

double CXBlockF::Finish(double treatments, const CXBlockSpread& s) const {
    const int k = Groups();
    const int blocks = Sizes()[0];
    const double residual = s.total - treatments - s.blocks;
    return (treatments / (k - 1)) / (residual / ((k - 1) * (blocks - 1)));
}
