// The import command: one reading of the matrix, the same a job does, and one writing of the data
// set through the safe file writer, with every value in digits that read back to it exactly.
#include "XImportCommand.h"

#include "XException.h"
#include "XExpressionMatrix.h"
#include "XSafeFile.h"

#include <cstring>
#include <optional>

namespace {
// Filled by Parse. An empty string stands for an argument that was not given, and Parse refuses
// that for all three files before RunImportCommand uses them.
struct ImportArguments {
    std::string matrix;
    std::string samples;
    std::string output;
    CXMatrixOptions options;
};

std::optional<std::string> Refusal(const std::string& text) {
    return "Orvanel import: " + text + "\n" + ImportUsageText();
}

// Empty on success; the message otherwise.
std::optional<std::string> Parse(int argc, const char* const argv[], ImportArguments& args) {
    bool groupsGiven = false;
    // argv[1] is the word "import" itself, which IsImportCommand has matched.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--samples" || arg == "--groups" || arg == "--gene-column" ||
                                arg == "--missing" || arg == "-o" || arg == "--output";
        // Checked once here, so that each argv[++i] below stays within the arguments. The next
        // argument is taken as the value even when it begins with '-'.
        if (takesValue && i + 1 >= argc) return Refusal(arg + " needs a value.");
        if (arg == "--samples")
            args.samples = argv[++i];
        else if (arg == "--groups") {
            const std::string groups = argv[++i];
            const std::size_t comma = groups.find(',');
            // Exactly one comma is accepted: "A" and "A,B,C" are both refused, so a group name
            // can't contain a comma here.
            if (comma == std::string::npos || groups.find(',', comma + 1) != std::string::npos)
                return Refusal("--groups takes two groups, A,B: " + groups);
            args.options.groupA = groups.substr(0, comma);
            args.options.groupB = groups.substr(comma + 1);
            groupsGiven = true;
        } else if (arg == "--gene-column")
            args.options.geneColumn = argv[++i];
        else if (arg == "--missing") {
            const std::string how = argv[++i];
            if (how != "drop" && how != "refuse")
                return Refusal("--missing takes drop or refuse: " + how);
            // Assigned either way, so a later "--missing refuse" takes back an earlier "--missing
            // drop".
            args.options.dropMissing = how == "drop";
        } else if (arg == "-o" || arg == "--output")
            args.output = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return Refusal("unknown option " + arg);
        else if (args.matrix.empty())
            args.matrix = arg;
        else
            return Refusal("one matrix only: " + arg);
    }
    // These wait until the loop is over because the matrix and the options may come in any order.
    // When several are missing, the first in this order is the one reported.
    if (args.matrix.empty()) return Refusal("no matrix file given.");
    if (args.samples.empty()) return Refusal("--samples is missing.");
    if (!groupsGiven) return Refusal("--groups is missing.");
    if (args.output.empty()) return Refusal("-o is missing.");
    return std::nullopt;
}
} // namespace

bool IsImportCommand(int argc, const char* const argv[]) {
    return argc > 2 && std::strcmp(argv[1], "import") == 0;
}

std::string ImportUsageText() {
    return "Usage: Orvanel import MATRIX --samples SHEET --groups A,B [--gene-column NAME] "
           "[--missing drop] -o OUT.marr\n";
}

int RunImportCommand(int argc, const char* const argv[], std::ostream& err) {
    ImportArguments args;
    if (const auto refusal = Parse(argc, argv, args)) {
        err << *refusal;
        return 1;
    }
    try {
        const CXExpressionMatrix matrix =
            CXExpressionMatrix::ReadFiles(args.matrix, args.samples, args.options);
        CXMicroArray data = matrix.DataSet();
        // Has to come before the write, since it governs the digits that out << data produces.
        data.SetExpressionPrecision(CXMicroArray::kRoundTrip);
        // A failed write is thrown to the handler below, so that it is reported and ends in status
        // 1 just as a failed read does.
        if (!CXSafeFile::Write(CXString(args.output.c_str()),
                               [&data](std::ostream& out) { out << data; }))
            throw CXException(("Can't write the data file: " + args.output).c_str());
        // Told only once the file has been written. The note goes to err although the status is 0,
        // so text on err alone does not mean failure.
        if (matrix.Use().droppedGenes > 0)
            err << "Orvanel import: dropped " << matrix.Use().droppedGenes
                << " genes with missing values.\n";
        return 0;
    } catch (const CXException& e) {
        err << "Orvanel import: " << e.GetMessage() << "\n";
    } catch (const std::bad_alloc&) {
        err << "Orvanel import: out of memory.\n";
    }
    // Reached from either handler; an exception of another type leaves the function instead.
    return 1;
}
