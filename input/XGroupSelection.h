// CXGroupSelection: what each column of an expression matrix becomes, from its header, the
// sample groups and the two groups a job compares: the gene names, an array of group A or B, a
// sample of another group, or an annotation column.
#pragma once

#include "XSampleGroups.h"
#include "XSampleUse.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// How a job or the import command asks for a matrix to be read.
struct CXMatrixOptions {
    std::string groupA; // its mean comes first in the fold change
    std::string groupB;
    // Groups after the first two, for designs of more than two groups; their arrays count as
    // group B's in the roles of the columns and follow its arrays.
    std::vector<std::string> moreGroups;
    // The arrays of each group in the order of their blocks in the sample sheet's block column,
    // for designs that pair or block the arrays; without that column, in column order.
    bool byBlock = false;
    std::string geneColumn;   // empty: the format's own (GCT "Name", else the first column)
    bool dropMissing = false; // drop genes with a missing value instead of refusing the file
};

class CXGroupSelection {
  public:
    enum class Role { Gene, ArrayA, ArrayB, OtherGroup, Annotation, Unknown };

    // `description` is the column that is always an annotation (GCT's Description), or -1.
    // Throws, naming the sample, column or group, for a sample sheet that does not fit the
    // header, a missing gene column or a group without arrays.
    CXGroupSelection(const std::vector<std::string>& header, const CXSampleGroups& groups,
                     const CXMatrixOptions& options, int description);

    Role RoleOf(std::size_t column) const { return roles[column]; }
    // The array a column of group A or B fills, from 0, the arrays of group A first, then
    // group B's and those of the groups after it.
    int ArrayOf(std::size_t column) const { return arrays[column]; }
    std::size_t Columns() const { return header.size(); }
    const std::string& NameOf(std::size_t column) const { return header[column]; }
    std::size_t GeneColumn() const { return geneColumn; }
    int ArraysA() const { return static_cast<int>(use.groupA.size()); }
    int ArraysB() const { return static_cast<int>(use.groupB.size()); }
    int Arrays() const {
        return static_cast<int>(
            std::count_if(arrays.begin(), arrays.end(), [](int a) { return a >= 0; }));
    }
    // Unknown columns are annotations when they hold text, and samples the sheet forgot when
    // they hold only numbers: the reader tells which after the last line.
    void Settle(std::size_t column, bool numbers);
    const CXSampleUse& Use() const { return use; }
    CXSampleUse& Use() { return use; }

  private:
    void PlaceSamples(const std::vector<std::string>& header, const CXSampleGroups& groups,
                      const CXMatrixOptions& options);
    // Reorders the columns of every named group by the blocks of the sheet, in the order group
    // A's arrays meet them, and returns that order. Throws for a block that misses a group or
    // holds two arrays of one.
    std::vector<std::string> OrderByBlock(const CXSampleGroups& groups,
                                          std::vector<std::vector<std::size_t>>& columns) const;
    // Names of the groups a job compares, group A first.
    std::vector<std::string> named;

    std::vector<std::string> header;
    std::vector<Role> roles;
    std::vector<int> arrays;
    std::size_t geneColumn = 0;
    CXSampleUse use;
};
