// CXAreaTbl: frequency scaling, in-place merging and text form of the area tables of the exact
// Lp distribution.
#include "XAreaTbl.h"

CXAreaTbl& CXAreaTbl::operator*=(int k) {
    for (CXNodeArea* node = nodes.Begin(); node != nodes.End(); ++node)
        *node *= k;
    return *this;
}

CXAreaTbl& CXAreaTbl::operator+=(const CXAreaTbl& other) {
    nodes = areatbl::NodeArray<CXNodeArea>::Merged(nodes, other.nodes,
                                                   "CXAreaTbl::Too many areas for one table!");
    return *this;
}

std::ostream& operator<<(std::ostream& os, const CXAreaTbl& t) {
    areatbl::WriteTable(os, t);
    return os;
}
