// CXProcedureKind: the rows of the procedure table and their look-ups.
#include "XProcedureKind.h"

#include <stdexcept>

const std::vector<CXProcedureKind>& ProcedureKinds() {
    using K = EProcedure;
    // clang-format off
    static const std::vector<CXProcedureKind> rows = {
        {K::kWestfallYoung, "WY", {"w", "y", "wy", "westfall", "young", "westfallyoung"}, "WY",
         "Westfall and Young", "Westfall and Young algorithm ", ".uwy", true},
        {K::kBonferroni, "B", {"b", "bonferroni"}, "Bonferroni",
         "Bonferroni", "Bonferroni adjustment ", ".ub", false},
    };
    // clang-format on
    return rows;
}

const CXProcedureKind& ProcedureKindOf(EProcedure kind) {
    for (const CXProcedureKind& row : ProcedureKinds())
        if (row.kind == kind) return row;
    throw std::logic_error("CXProcedureKind: a kind without a row");
}

const CXProcedureKind* ProcedureKindByLetter(char letter) {
    const char upper =
        (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (const CXProcedureKind& row : ProcedureKinds())
        for (const char* l = row.letters; *l; ++l)
            if (*l == upper) return &row;
    return nullptr;
}
