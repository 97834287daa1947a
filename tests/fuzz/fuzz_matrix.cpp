// Fuzz target of the expression matrix readers: a format byte, a matrix and a sample sheet or
// class file, joined by '|'. Any input either fails with a CXException or reads to a data set
// whose imported data file reads back to the same data set, bit for bit.
#include "FuzzFinding.h"
#include "XException.h"
#include "XExpressionMatrix.h"
#include "XSampleGroups.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {
// The length comes from GetLength and not from a terminator, so a zero byte inside the counted
// characters would be copied too.
std::string Text(const CXString& s) {
    return std::string(s.GetPChar(), static_cast<std::size_t>(s.GetLength()));
}

// Compares shape and names before values, since the loops take their bounds from read and use the
// same positions on back.
void CheckSameDataSet(const CXMicroArray& read, const CXMicroArray& back, const std::string& text) {
    auto where = [&text](const std::string& what) { return what + " in:\n" + text; };
    Check(back.GetGenes() == read.GetGenes() && back.GetSlides_A() == read.GetSlides_A() &&
              back.GetSlides_B() == read.GetSlides_B(),
          [&] { return where("the shape changed"); });
    Check(back.GetName_A() == read.GetName_A() && back.GetName_B() == read.GetName_B(),
          [&] { return where("group names changed"); });
    for (int g = 1; g <= read.GetGenes(); ++g) {
        Check(back.GetGeneNameAt(g) == read.GetGeneNameAt(g),
              [&] { return where("gene name changed: " + Text(read.GetGeneNameAt(g))); });
        for (int s = 1; s <= read.GetSlides(); ++s) {
            const double x = read.Expression(g, s);
            const double y = back.Expression(g, s);
            // Bytes are compared because == would call a NaN different from itself and would miss
            // 0.0 turning into -0.0.
            Check(std::memcmp(&x, &y, sizeof x) == 0, [&] { return where("a value changed"); });
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    // The remainder and bit 2 of the same byte combine freely: 0, 1 and 2 give each format without
    // dropping, while 6, 4 and 5 give the same three with it.
    const auto format = static_cast<CXExpressionMatrix::Format>(bytes[0] % 3);
    const bool drop = (bytes[0] & 4) != 0;
    const std::string rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const std::size_t bar = rest.find('|');
    const std::string matrixText = rest.substr(0, bar);
    // The missing bar needs its own case: npos + 1 wraps to 0, which would hand the matrix text
    // over as the groups text as well. Only the first bar splits, so later ones stay in the groups
    // text.
    const std::string groupsText = bar == std::string::npos ? "" : rest.substr(bar + 1);

    CXMatrixOptions options;
    options.groupA = "a";
    options.groupB = "b";
    options.dropMissing = drop;
    CXMicroArray data(0, 0, 0);
    try {
        std::istringstream groupsIn(groupsText);
        // A leading digit selects the class file reader; all other text, empty included, goes to
        // the sheet reader. The cast keeps bytes above 127 from reaching isdigit as negative
        // values, which is undefined.
        const bool classFile =
            !groupsText.empty() && std::isdigit(static_cast<unsigned char>(groupsText[0]));
        const CXSampleGroups groups = classFile ? CXSampleGroups::ReadClassFile(groupsIn)
                                                : CXSampleGroups::ReadSheet(groupsIn, ',');
        std::istringstream matrixIn(matrixText);
        data = CXExpressionMatrix::Read(matrixIn, format, groups, options).DataSet();
    } catch (const CXException&) {
        // Refusing the input is a valid outcome here, whereas the same exception type further down
        // is a finding. Other exception types are not caught at either place.
        return 0;
    }
    // Must come before the writing: the later comparison is bit for bit, so digits lost in the
    // text would show up as changed values.
    data.SetExpressionPrecision(CXMicroArray::kRoundTrip);
    std::ostringstream out;
    out << data;
    CXMicroArray back(0, 0, 0);
    std::istringstream in(out.str());
    try {
        in >> back;
    } catch (const CXException& e) {
        throw FuzzFinding(std::string("the imported data file does not read back (") +
                          e.GetMessage() + "):\n" + out.str());
    }
    CheckSameDataSet(data, back, out.str());
    return 0;
}
