// Where the samples and columns of an expression matrix went when it became a two-group data set;
// the job record lists it.
#pragma once

#include <string>
#include <vector>

struct CXSampleUse {
    std::vector<std::string> groupA; // sample names in array order
    std::vector<std::string> groupB;
    // The groups a job names after the first two, their names and samples in array order; their
    // arrays follow group B's.
    std::vector<std::string> moreNames;
    std::vector<std::vector<std::string>> moreGroups;
    // With arrays ordered by block: the block of the i-th array of every group.
    std::vector<std::string> blocks;
    std::vector<std::string> leftOut;        // samples of other groups
    std::vector<std::string> columnsLeftOut; // annotation columns
    int droppedGenes = 0;                    // genes dropped for missing values

    // The arrays of every group in order, two for a two-group data set.
    std::vector<int> GroupSizes() const {
        std::vector<int> sizes{static_cast<int>(groupA.size()), static_cast<int>(groupB.size())};
        for (const std::vector<std::string>& group : moreGroups)
            sizes.push_back(static_cast<int>(group.size()));
        return sizes;
    }
};
