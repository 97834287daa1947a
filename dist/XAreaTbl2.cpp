// CXAreaTbl2: frequency scaling, shifted copies, merging and folding of the area tables of the
// exact Cramer-von Mises distribution, and their text form.
#include "XAreaTbl2.h"

CXAreaTbl2& CXAreaTbl2::operator/=(double x) {
    for (CXNodeArea* node = nodes.Begin(); node != nodes.End(); ++node)
        *node /= x;
    return *this;
}

CXAreaTbl2 CXAreaTbl2::operator+(std::int64_t a) const {
    CXAreaTbl2 shifted(*this);
    shifted += a;
    return shifted;
}

void MergeTables(const CXAreaTbl2& a, const CXAreaTbl2& b, CXAreaTbl2& out) {
    out.nodes = areatbl::NodeArray<CXAreaTbl2::CXNodeArea>::Merged(
        a.nodes, b.nodes, "MergeTables::Too many areas for one table!");
}

void MoveTable(const CXAreaTbl2& src, CXAreaTbl2& dst, std::int64_t a) {
    const int count = src.GetAreas();
    int folded = 0;
    while (folded < count && src[folded + 1] <= a)
        ++folded;
    if (folded == 0) {
        dst = src;
        return;
    }
    // Built aside so that src may be dst.
    CXAreaTbl2 moved(count - folded + 1);
    moved[1] = src[1];
    for (int k = 2; k <= folded; ++k)
        moved[1] = moved[1] + src[k];
    moved[1] = a;
    for (int k = 2; k <= count - folded + 1; ++k)
        moved[k] = src[k + folded - 1];
    dst = std::move(moved);
}

std::ostream& operator<<(std::ostream& os, const CXAreaTbl2& t) {
    areatbl::WriteTable(os, t);
    return os;
}
