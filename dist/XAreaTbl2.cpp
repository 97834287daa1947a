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

std::ostream& operator<<(std::ostream& os, const CXAreaTbl2& t) {
    areatbl::WriteTable(os, t);
    return os;
}
