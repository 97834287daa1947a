// CXGroupSelection: matches the sample sheet to the matrix header. Every sample of the sheet
// must be a column and every numeric column a sample of the sheet, so that a typing slip in
// either file stops the read instead of leaving an array out unseen.
#include "XGroupSelection.h"

#include "XException.h"

#include <algorithm>
#include <map>
#include <set>

namespace {
// Only builds the exception; the caller throws it, so that each check below stays a single throw
// statement.
CXException Refused(const std::string& text) {
    return CXException(("CXGroupSelection::" + text).c_str());
}

// An empty name picks column 0. Any other name must match exactly one header field, compared whole
// and with case.
std::size_t FindGeneColumn(const std::vector<std::string>& header, const std::string& name) {
    if (name.empty()) return 0;
    const auto at = std::find(header.begin(), header.end(), name);
    if (at == header.end()) throw Refused("The matrix has no column " + name + ".");
    // The search resumes just past the first hit; at + 1 is valid because the end was ruled out
    // above.
    if (std::find(at + 1, header.end(), name) != header.end())
        throw Refused("The matrix has two columns " + name + ".");
    return static_cast<std::size_t>(at - header.begin());
}
} // namespace

// Claims the gene and annotation columns first and places the samples last, since PlaceSamples
// considers only columns whose role is still Unknown.
CXGroupSelection::CXGroupSelection(const std::vector<std::string>& header,
                                   const CXSampleGroups& groups, const CXMatrixOptions& options,
                                   int description)
    : header(header), roles(header.size(), Role::Unknown), arrays(header.size(), -1) {
    // Groups A and B hold indexes 0 and 1 even when no more groups are asked for, so PlaceSamples
    // can rely on at least two entries.
    named = {options.groupA, options.groupB};
    named.insert(named.end(), options.moreGroups.begin(), options.moreGroups.end());
    // Looks for each name among those before it: with x, y, x the third is refused at i = 2.
    for (std::size_t i = 0; i < named.size(); ++i)
        if (named[i].empty() || std::find(named.begin(), named.begin() + static_cast<long>(i),
                                          named[i]) != named.begin() + static_cast<long>(i))
            throw Refused("Name two different groups to compare.");
    geneColumn = FindGeneColumn(header, options.geneColumn);
    roles[geneColumn] = Role::Gene;
    // The sign is tested before the cast, as -1 would become a huge index. A description column
    // chosen as the gene column keeps the role Gene.
    if (description >= 0 && static_cast<std::size_t>(description) != geneColumn) {
        roles[static_cast<std::size_t>(description)] = Role::Annotation;
        use.columnsLeftOut.push_back(header[static_cast<std::size_t>(description)]);
    }
    PlaceSamples(header, groups, options);
}

// Works in three steps: map each sample to its group, give the matching columns their roles, then
// number the arrays once their order is final.
void CXGroupSelection::PlaceSamples(const std::vector<std::string>& header,
                                    const CXSampleGroups& groups, const CXMatrixOptions& options) {
    std::map<std::string, std::string> groupOf;
    if (groups.ByPosition()) {
        std::vector<std::size_t> columns;
        // Labels go, in column order, to every column not yet claimed, so a further text column
        // counts as a sample here and makes the counts differ.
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
    // The columns of every named group, in column order.
    std::vector<std::vector<std::size_t>> columns(named.size());
    std::set<std::string> seen;
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (roles[c] != Role::Unknown) continue;
        const auto found = groupOf.find(header[c]);
        // The column stays Unknown until Settle is told whether it holds numbers.
        if (found == groupOf.end()) continue;
        // Only columns that match a sample reach this check, so annotation columns may share a
        // name.
        if (!seen.insert(header[c]).second)
            throw Refused("Sample " + header[c] + " is two columns of the matrix.");
        const auto at = std::find(named.begin(), named.end(), found->second);
        if (at == named.end()) {
            roles[c] = Role::OtherGroup;
            use.leftOut.push_back(header[c]);
            continue;
        }
        // Every group after the first gets ArrayB; which one it was is kept only by the index into
        // columns.
        roles[c] = at == named.begin() ? Role::ArrayA : Role::ArrayB;
        columns[static_cast<std::size_t>(at - named.begin())].push_back(c);
    }
    for (std::size_t g = 0; g < named.size(); ++g) {
        if (!columns[g].empty()) continue;
        // The set lists each group once, in sorted order, for the message.
        std::set<std::string> names(groups.Groups().begin(), groups.Groups().end());
        std::string known;
        for (const std::string& name : names)
            known += (known.empty() ? "" : ", ") + name;
        throw Refused("Group " + named[g] + " has no samples; the groups are " + known + ".");
    }
    // Must run before the numbering below, which follows whatever order columns holds.
    if (options.byBlock && !groups.Blocks().empty()) use.blocks = OrderByBlock(groups, columns);
    // The arrays of each group follow those of the groups before it.
    int next = 0;
    use.moreNames.assign(named.begin() + 2, named.end());
    use.moreGroups.assign(named.size() - 2, {});
    for (std::size_t g = 0; g < named.size(); ++g) {
        std::vector<std::string>& list = g == 0   ? use.groupA
                                         : g == 1 ? use.groupB
                                                  : use.moreGroups[g - 2];
        // With group A in columns 1 and 3 and group B in 2 and 4, columns 1, 3, 2, 4 get arrays 0,
        // 1, 2, 3. Other columns keep -1.
        for (const std::size_t c : columns[g]) {
            arrays[c] = next++;
            list.push_back(header[c]);
        }
    }
}

// On return, entry b of every group's columns belongs to block b of the returned order, so arrays
// at equal positions in two groups share a block.
std::vector<std::string>
CXGroupSelection::OrderByBlock(const CXSampleGroups& groups,
                               std::vector<std::vector<std::size_t>>& columns) const {
    std::map<std::string, std::string> blockOf;
    for (std::size_t i = 0; i < groups.Samples().size(); ++i)
        blockOf[groups.Samples()[i]] = groups.Blocks()[i];
    // Only the compared groups are checked, so samples of other groups may lack a block. A sample
    // the map does not hold reads as empty and is refused too.
    for (const std::vector<std::size_t>& group : columns)
        for (const std::size_t c : group)
            if (blockOf[header[c]].empty())
                throw Refused("Sample " + header[c] + " of the sample sheet has no block.");
    // The blocks in the order group A's arrays meet them.
    std::vector<std::string> order;
    for (const std::size_t c : columns[0]) {
        const std::string& block = blockOf[header[c]];
        if (std::find(order.begin(), order.end(), block) != order.end())
            throw Refused("Block " + block + " has two arrays of group " + named[0] + ".");
        order.push_back(block);
    }
    for (std::size_t g = 0; g < columns.size(); ++g) {
        // The header's size is no valid column, so it marks a block still without an array. With
        // order b2, b1 and a group whose columns 5 and 6 are of b1 and b2, placed ends as 6, 5.
        std::vector<std::size_t> placed(order.size(), header.size());
        for (const std::size_t c : columns[g]) {
            const std::string& block = blockOf[header[c]];
            const auto at = std::find(order.begin(), order.end(), block);
            if (at == order.end())
                throw Refused("Block " + block + " has no array of group " + named[0] + ".");
            std::size_t& slot = placed[static_cast<std::size_t>(at - order.begin())];
            if (slot != header.size())
                throw Refused("Block " + block + " has two arrays of group " + named[g] + ".");
            slot = c;
        }
        for (std::size_t b = 0; b < order.size(); ++b)
            if (placed[b] == header.size())
                throw Refused("Block " + order[b] + " has no array of group " + named[g] + ".");
        columns[g] = placed;
    }
    return order;
}

// Acts only on a column still Unknown, so a repeated call for a column already made an annotation
// changes nothing.
void CXGroupSelection::Settle(std::size_t column, bool numbers) {
    if (roles[column] != Role::Unknown) return;
    if (numbers)
        throw Refused("Sample " + header[column] +
                      " of the matrix is not in the sample sheet (give it a group of its own "
                      "there to leave it out).");
    roles[column] = Role::Annotation;
    use.columnsLeftOut.push_back(header[column]);
}
