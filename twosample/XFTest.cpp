// CXFTest: the between-group sum of squares from the group sums alone, so that the only part that
// a null sample changes is a short sum of k terms.
#include "XFTest.h"

double CXFTest::Finish(double between, const CXFSpread& s) const {
    return (between / (Groups() - 1)) / ((s.total - between) / (Slides() - Groups()));
}
