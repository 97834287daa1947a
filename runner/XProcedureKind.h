// CXProcedureKind: the one table of the multiple testing procedures a job may name, a row per
// procedure with what the reader, the warnings, the report and the result files say of it.
#pragma once

#include "XTSMTest.h"

#include <memory>
#include <string>
#include <vector>

// The adjustment for multiplicity a job's procedure line named.
enum class EProcedure { kNone, kWestfallYoung, kBonferroni, kMinP };

// How the procedure line asked for the unadjusted p-values: from the test's exact distribution
// or estimated over null samples. A Westfall and Young job draws null samples either way; its
// report still says which its line asked for.
enum class EPValues { kExact, kEstimated };

struct CXProcedureKind {
    EProcedure kind;
    // First letters of a job line's procedure word that select the row, upper case.
    const char* letters;
    // Words, lower case without '-' and '_', that name the procedure without a warning, and the
    // word a warning suggests.
    std::vector<std::string> words;
    const char* word;
    // The name in the results record and on the terminal, the report's "Multiple testing
    // procedure:" text (verbatim, trailing space included) and the report file's extension.
    const char* title;
    const char* reportName;
    const char* extension;
    // Adjusted p-values by a step-down over each null sample: its largest statistics, or its
    // smallest unadjusted p-values.
    bool stepDown;
    // The procedure over a data set of `genes` genes.
    std::unique_ptr<CXTSMTest> (*create)(int genes, EPValues pValues);
};

// Every row but kNone's.
const std::vector<CXProcedureKind>& ProcedureKinds();
const CXProcedureKind& ProcedureKindOf(EProcedure kind);
// The row a job line's procedure word selects by its first letter, any case; nullptr for none.
const CXProcedureKind* ProcedureKindByLetter(char letter);
// The row of a title as the results record gives it ("minP"); nullptr for none.
const CXProcedureKind* ProcedureKindByTitle(const std::string& title);
