// CXJobSettings: the settings a job starts from before its lines are read.
#include "XJobSettings.h"

namespace {
// Level v takes entry v - 1 as its text, so the count BeginJob sets must not exceed these four.
const char* const kDefaultLevels[4] = {"0.01", "0.025", "0.025", "0.10"};
}

// Needs testKind set: it is null until a job names a test.
std::string CXJobSettings::TestTitle() const {
    const std::string title = testKind->Title(power);
    if (side == ESide::TwoSided) return title;
    return title + " (" + SideWord(side) + ")";
}

CXString CXJobSettings::TestSuffix() const {
    std::string suffix = testKind->Suffix(power);
    if (side != ESide::TwoSided) suffix += std::string("_") + SideWord(side);
    return suffix.c_str();
}

void CXJobSettings::BeginJob() {
    seeds[0] = 12;
    seeds[1] = 34;
    seeds[2] = 56;
    seeds[3] = 78;
    freshStream = false;
    crossValidations = 0;
    kB = 0;
    kA = 0;
    bootstrap = false;
    levels = 4;
    fwerLevels.ReSetStrings(levels);
    proportions.ReSetStrings(levels);
    for (int v = 1; v <= levels; ++v) {
        // The vectors count from 1, the array from 0: fwerLevels[4] gets "0.10".
        fwerLevels[v] = kDefaultLevels[v - 1];
        proportions[v] = "0.80";
    }
    outputTitle = CXString();
    // SetUp reads a matrix whenever this is non-empty, so a name left over would be read for a job
    // that names none.
    pendingMatrix = CXString();
    matrixGroups = CXString();
    matrixGenes = CXString();
    matrixMissing = CXString();
}
