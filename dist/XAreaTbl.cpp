// CXAreaTbl: frequency scaling, in-place merging and text form of the area tables of the exact
// Lp distribution.
#include "XAreaTbl.h"

CXAreaTbl& CXAreaTbl::operator*=(int k) {
    for (CXNodeArea* node = nodes.Begin(); node != nodes.End(); ++node)
        *node *= k;
    return *this;
}

CXAreaTbl& CXAreaTbl::operator+=(const CXAreaTbl& other) {
    MergeWithin(other, INT64_MAX);
    return *this;
}

bool CXAreaTbl::MergeWithin(const CXAreaTbl& other, std::int64_t maxAreas) {
    using Nodes = areatbl::NodeArray<CXNodeArea>;
    const std::int64_t count = Nodes::MergedCount(nodes, other.nodes);
    if (count > maxAreas) return false;
    if (count > INT_MAX) throw CXException("CXAreaTbl::Too many areas for one table!");
    nodes = Nodes::Merged(nodes, other.nodes, static_cast<int>(count));
    return true;
}

std::ostream& operator<<(std::ostream& os, const CXAreaTbl& t) {
    areatbl::WriteTable(os, t);
    return os;
}
