// CXGroupSelection: matches the sample sheet to the matrix header. Every sample of the sheet
// must be a column and every numeric column a sample of the sheet, so that a typing slip in
// either file stops the read instead of leaving an array out unseen.
#include "XGroupSelection.h"

#include "XException.h"

#include <algorithm>
#include <map>
#include <set>

namespace {
CXException Refused(const std::string& text) {
    return CXException(("CXGroupSelection::" + text).c_str());
}

std::size_t FindGeneColumn(const std::vector<std::string>& header, const std::string& name) {
    if (name.empty()) return 0;
    const auto at = std::find(header.begin(), header.end(), name);
    if (at == header.end()) throw Refused("The matrix has no column " + name + ".");
    if (std::find(at + 1, header.end(), name) != header.end())
        throw Refused("The matrix has two columns " + name + ".");
    return static_cast<std::size_t>(at - header.begin());
}
} // namespace

CXGroupSelection::CXGroupSelection(const std::vector<std::string>& header,
                                   const CXSampleGroups& groups, const CXMatrixOptions& options,
                                   int description)
    : header(header), roles(header.size(), Role::Unknown), arrays(header.size(), -1) {
    if (options.groupA.empty() || options.groupB.empty() || options.groupA == options.groupB)
        throw Refused("Name two different groups to compare.");
    geneColumn = FindGeneColumn(header, options.geneColumn);
    roles[geneColumn] = Role::Gene;
    if (description >= 0 && static_cast<std::size_t>(description) != geneColumn) {
        roles[static_cast<std::size_t>(description)] = Role::Annotation;
        use.columnsLeftOut.push_back(header[static_cast<std::size_t>(description)]);
    }
    PlaceSamples(header, groups, options);
    if (use.groupA.empty() || use.groupB.empty()) {
        std::set<std::string> names(groups.Groups().begin(), groups.Groups().end());
        std::string known;
        for (const std::string& name : names)
            known += (known.empty() ? "" : ", ") + name;
        throw Refused("Group " + (use.groupA.empty() ? options.groupA : options.groupB) +
                      " has no samples; the groups are " + known + ".");
    }
    // The arrays of group B follow those of group A.
    for (std::size_t c = 0; c < roles.size(); ++c)
        if (roles[c] == Role::ArrayB) arrays[c] += ArraysA();
}

void CXGroupSelection::PlaceSamples(const std::vector<std::string>& header,
                                    const CXSampleGroups& groups, const CXMatrixOptions& options) {
    std::map<std::string, std::string> groupOf;
    if (groups.ByPosition()) {
        std::vector<std::size_t> columns;
        for (std::size_t c = 0; c < header.size(); ++c)
            if (roles[c] == Role::Unknown) columns.push_back(c);
        if (columns.size() != groups.Groups().size())
            throw Refused("The class file labels " + std::to_string(groups.Groups().size()) +
                          " samples, the matrix has " + std::to_string(columns.size()) + ".");
        for (std::size_t i = 0; i < columns.size(); ++i)
            groupOf[header[columns[i]]] = groups.Groups()[i];
    } else {
        for (std::size_t i = 0; i < groups.Samples().size(); ++i) {
            const std::string& sample = groups.Samples()[i];
            if (std::find(header.begin(), header.end(), sample) == header.end())
                throw Refused("Sample " + sample + " of the sample sheet is not in the matrix.");
            groupOf[sample] = groups.Groups()[i];
        }
    }
    std::set<std::string> seen;
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (roles[c] != Role::Unknown) continue;
        const auto found = groupOf.find(header[c]);
        if (found == groupOf.end()) continue;
        if (!seen.insert(header[c]).second)
            throw Refused("Sample " + header[c] + " is two columns of the matrix.");
        if (found->second == options.groupA) {
            roles[c] = Role::ArrayA;
            arrays[c] = ArraysA();
            use.groupA.push_back(header[c]);
        } else if (found->second == options.groupB) {
            roles[c] = Role::ArrayB;
            arrays[c] = ArraysB();
            use.groupB.push_back(header[c]);
        } else {
            roles[c] = Role::OtherGroup;
            use.leftOut.push_back(header[c]);
        }
    }
}

void CXGroupSelection::Settle(std::size_t column, bool numbers) {
    if (roles[column] != Role::Unknown) return;
    if (numbers)
        throw Refused("Sample " + header[column] +
                      " of the matrix is not in the sample sheet (give it a group of its own "
                      "there to leave it out).");
    roles[column] = Role::Annotation;
    use.columnsLeftOut.push_back(header[column]);
}
