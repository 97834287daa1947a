// Fuzz target of the data file reader: any input either fails with a CXException, leaving the
// data set as it was, or reads into a data set whose written form reads back to the same data.
#include "FuzzFinding.h"
#include "XException.h"
#include "XMicroArray.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {
// Gene numbers no longer follow the gene positions here, so that reading a file of as many genes
// takes the path that keeps the order.
CXMicroArray SortedPrior() {
    CXMicroArray prior(0, 0, 0);
    std::istringstream in("2 3 Ctl Trt\ngc 1 2 3 4 5\nga 6 7 8 9 10\ngb 11 12 13 14 15\n");
    in >> prior;
    prior.AscSortGeneNames();
    return prior;
}

std::string Written(const CXMicroArray& data) {
    std::ostringstream out;
    out << data;
    return out.str();
}

std::string Text(const CXString& s) {
    return std::string(s.GetPChar(), static_cast<std::size_t>(s.GetLength()));
}

// The written form is the reader's own format, so any exception reading it back is a finding.
CXMicroArray ReadBack(const std::string& text) {
    CXMicroArray copy(0, 0, 0);
    std::istringstream in(text);
    try {
        in >> copy;
    } catch (const CXException& e) {
        throw FuzzFinding(std::string("the written form does not read back (") + e.GetMessage() +
                          "):\n" + text);
    }
    return copy;
}

void CheckSameShape(const CXMicroArray& read, const CXMicroArray& back, const std::string& text) {
    auto where = [&text](const char* what) { return std::string(what) + " in:\n" + text; };
    Check(back.GetGenes() == read.GetGenes(), [&] { return where("gene count changed"); });
    Check(back.GetSlides_A() == read.GetSlides_A() && back.GetSlides_B() == read.GetSlides_B(),
          [&] { return where("group sizes changed"); });
    Check(back.GetName_A() == read.GetName_A() && back.GetName_B() == read.GetName_B(),
          [&] { return where("group names changed"); });
    for (int g = 1; g <= read.GetGenes(); ++g)
        Check(back.GetGeneNameAt(g) == read.GetGeneNameAt(g), [&] {
            return where("gene name changed: ") + Text(read.GetGeneNameAt(g)) + " became " +
                   Text(back.GetGeneNameAt(g));
        });
}

// Values are written with a fixed number of decimals, so the first writing may round; from then
// on writing and reading must reach a fixed point.
void CheckRoundTrip(CXMicroArray& read, int width, int precision) {
    read.SetOutputFormat(width, precision);
    const std::string first = Written(read);
    CXMicroArray back = ReadBack(first);
    CheckSameShape(read, back, first);
    back.SetOutputFormat(width, precision);
    const std::string second = Written(back);
    Check(second == first,
          [&] { return "rewritten text differs:\n" + first + "\n---\n" + second; });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const CXMicroArray prior = SortedPrior();
    static const std::string priorText = Written(prior);

    CXMicroArray data(prior);
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes), size));
    try {
        in >> data;
    } catch (const CXException&) {
        Check(Written(data) == priorText && data.GetName_A() == prior.GetName_A() &&
                  data.GetName_B() == prior.GetName_B(),
              [] { return "a failed read changed the data set"; });
        return 0;
    }
    CheckRoundTrip(data, data.GetOutputWidth(), data.GetOutputPrecision());
    CheckRoundTrip(data, 0, 3);
    return 0;
}
