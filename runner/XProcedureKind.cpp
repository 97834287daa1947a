// CXProcedureKind: the rows of the procedure table and their look-ups.
#include "XProcedureKind.h"

#include "XBonferroniProc.h"
#include "XMinPProc.h"
#include "XString.h"
#include "XWestfallYoungProc.h"

#include <stdexcept>

namespace {
// The unnamed parameter is there to fit the create pointer of the table's rows; which p-values the
// job asked for makes no difference to the object made here.
std::unique_ptr<CXTSMTest> CreateWestfallYoung(int genes, EPValues) {
    return std::make_unique<CXWestfallYoungProc>(genes);
}

std::unique_ptr<CXTSMTest> CreateBonferroni(int genes, EPValues pValues) {
    return std::make_unique<CXBonferroniProc>(genes, pValues == EPValues::kEstimated ? 1 : 0);
}

std::unique_ptr<CXTSMTest> CreateMinP(int genes, EPValues) {
    return std::make_unique<CXMinPProc>(genes);
}
} // namespace

// The rows are built on the first call and live until the program ends, so the look-ups below can
// hand out references and pointers to them. Each row's values follow the field order of
// CXProcedureKind.
const std::vector<CXProcedureKind>& ProcedureKinds() {
    using K = EProcedure;
    // clang-format off
    static const std::vector<CXProcedureKind> rows = {
        {K::kWestfallYoung, "WY", {"w", "y", "wy", "westfall", "young", "westfallyoung"}, "WY",
         "Westfall and Young", "Westfall and Young algorithm ", ".uwy", true, CreateWestfallYoung},
        {K::kBonferroni, "B", {"b", "bonferroni"}, "Bonferroni",
         "Bonferroni", "Bonferroni adjustment ", ".ub", false, CreateBonferroni},
        {K::kMinP, "M", {"m", "minp", "minpstepdown"}, "minP",
         "minP", "Step-down minP algorithm ", ".ump", true, CreateMinP},
    };
    // clang-format on
    return rows;
}

const CXProcedureKind& ProcedureKindOf(EProcedure kind) {
    for (const CXProcedureKind& row : ProcedureKinds())
        if (row.kind == kind) return row;
    // Reached for kNone, which has no row, so a caller must have a procedure chosen first.
    throw std::logic_error("CXProcedureKind: a kind without a row");
}

// The first row that matches wins, so no two rows may share a letter.
const CXProcedureKind* ProcedureKindByLetter(char letter) {
    for (const CXProcedureKind& row : ProcedureKinds())
        if (IsLetterAmong(letter, row.letters)) return &row;
    return nullptr;
}

// Compares the whole title, case included: "minP" finds its row, "MINP" gives nullptr.
const CXProcedureKind* ProcedureKindByTitle(const std::string& title) {
    for (const CXProcedureKind& row : ProcedureKinds())
        if (title == row.title) return &row;
    return nullptr;
}
