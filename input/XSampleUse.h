// Where the samples and columns of an expression matrix went when it became a two-group data set;
// the job record lists it.
#pragma once

#include <string>
#include <vector>

struct CXSampleUse {
    std::vector<std::string> groupA; // sample names in array order
    std::vector<std::string> groupB;
    std::vector<std::string> leftOut;        // samples of other groups
    std::vector<std::string> columnsLeftOut; // annotation columns
    int droppedGenes = 0;                    // genes dropped for missing values
};
