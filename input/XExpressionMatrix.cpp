// CXExpressionMatrix: reads the header, lets the group selection say what each column becomes,
// and reads each line's arrays into one contiguous block; the data set is made only once every
// line has been read, so a refused file leaves nothing behind.
#include "XExpressionMatrix.h"

#include "XDelimitedReader.h"
#include "XException.h"
#include "XNumberText.h"

#include <cctype>
#include <climits>
#include <fstream>

namespace {
CXException Refused(const std::string& text) {
    return CXException(("CXExpressionMatrix::" + text).c_str());
}

std::string Lower(const std::string& text) {
    std::string lower = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which bytes above 127 can be where char is signed.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Gives the extension in lower case with its dot, or "" if there is none. A dot before the last
// slash belongs to a directory, so "run.1/data" has no extension.
std::string Extension(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(fileName.substr(dot));
}

// Empty, NA and NaN in any case, and Excel's #N/A, are the usual marks of a value not measured.
bool IsMissing(std::string_view field) {
    if (field.empty()) return true;
    const std::string lower = Lower(std::string(field));
    return lower == "na" || lower == "nan" || lower == "#n/a";
}

// The column index counts from 0 in the code and from 1 in the message, so index 4 is reported as
// column 5.
std::string Where(int line, std::size_t column, const std::string& sample) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + " (" +
           sample + ")";
}

// "#1.2", then the numbers of rows and samples.
void ReadGctPreamble(CXDelimitedReader& reader, std::vector<std::string_view>& fields, long& rows,
                     long& samples) {
    // Only the first four characters of the first field are compared, so anything after "#1.2" is
    // accepted. The reader skips blank lines, so the two preamble records need not be adjacent.
    if (!reader.Next(fields) || fields.empty() || fields[0].substr(0, 4) != "#1.2")
        throw Refused("A GCT file begins with the line #1.2.");
    if (!reader.Next(fields) || fields.size() < 2)
        throw Refused("Line 2 of a GCT file gives the numbers of rows and samples.");
    // The views point into the reader's block and have no terminating zero, which strtol needs,
    // hence the copies.
    rows = std::strtol(std::string(fields[0]).c_str(), nullptr, 10);
    samples = std::strtol(std::string(fields[1]).c_str(), nullptr, 10);
}
} // namespace

bool CXExpressionMatrix::IsMatrixFile(const std::string& fileName) {
    const std::string ext = Extension(fileName);
    return ext == ".csv" || ext == ".tsv" || ext == ".tab" || ext == ".txt" || ext == ".gct";
}

// A .gct extension or the #1.2 marker decides first, then .tsv or .tab. For other names the first
// line decides: tabs without a comma mean TSV, even in a .csv file, and a line with both or
// neither is read as CSV.
CXExpressionMatrix::Format CXExpressionMatrix::FormatOf(const std::string& fileName,
                                                        const std::string& firstLine) {
    const std::string ext = Extension(fileName);
    std::string line = firstLine;
    // The line comes straight from the file, so a byte-order mark would otherwise hide the #1.2
    // behind it.
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (ext == ".gct" || line.compare(0, 4, "#1.2") == 0) return Format::Gct;
    if (ext == ".tsv" || ext == ".tab") return Format::Tsv;
    const bool tabs = line.find('\t') != std::string::npos;
    if (tabs && line.find(',') == std::string::npos) return Format::Tsv;
    return Format::Csv;
}

// Replaces separators and zero bytes one for one, so the length stays the same: "TP53 alpha"
// becomes "TP53_alpha". Gene names and both group names pass through here.
std::string CXExpressionMatrix::DataFileName(std::string_view name) {
    std::string safe(name);
    for (char& c : safe)
        if (c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n' || c == 0)
            c = '_';
    return safe;
}

CXExpressionMatrix CXExpressionMatrix::ReadFiles(const std::string& matrixFile,
                                                 const std::string& groupsFile,
                                                 const CXMatrixOptions& options) {
    const CXSampleGroups groups = CXSampleGroups::ReadFile(groupsFile);
    std::ifstream in(matrixFile, std::ios::binary);
    if (!in) throw Refused("Can't open the matrix file: " + matrixFile);
    std::string first;
    std::getline(in, first);
    // On an empty file getline sets failbit, and seekg does nothing while that is set. The rewind
    // lets the reader see the first line again, as it may be the header.
    in.clear();
    in.seekg(0);
    return Read(in, FormatOf(matrixFile, first), groups, options);
}

CXExpressionMatrix CXExpressionMatrix::Read(std::istream& is, Format format,
                                            const CXSampleGroups& groups,
                                            const CXMatrixOptions& options) {
    CXDelimitedReader reader(is, format == Format::Csv ? ',' : '\t');
    std::vector<std::string_view> fields;
    long gctRows = -1;
    long gctSamples = -1;
    if (format == Format::Gct) ReadGctPreamble(reader, fields, gctRows, gctSamples);
    if (!reader.Next(fields)) throw Refused("The matrix has no header line.");
    // Copied into strings because the views are valid only until the next call of the reader,
    // which follows at once.
    std::vector<std::string> header(fields.begin(), fields.end());
    // R's write.table leaves the row-name column out of the header.
    const bool more = reader.Next(fields);
    // With 4 header names and 5 fields in the first data line, an empty name goes in front, so
    // that header and field indices agree. Only the first data line is consulted.
    if (more && fields.size() == header.size() + 1) header.insert(header.begin(), "");
    // A GCT header has two columns before its samples, so 8 names mean 6 samples. The cast
    // precedes the subtraction so that a header of one name gives -1 rather than wrapping around.
    if (format == Format::Gct && gctSamples != static_cast<long>(header.size()) - 2)
        throw Refused("The GCT file announces " + std::to_string(gctSamples) +
                      " samples but its header has " + std::to_string(header.size() - 2) + ".");

    CXGroupSelection selection(header, groups, options, format == Format::Gct ? 1 : -1);
    CXExpressionMatrix matrix;
    matrix.slides = selection.Arrays();
    matrix.nameA = DataFileName(options.groupA);
    matrix.nameB = DataFileName(options.groupB);
    // Without a data line nothing is read, and the matrix is refused below for having no genes.
    if (more) matrix.ReadRows(reader, selection, fields, options.dropMissing);
    // Dropped genes count towards the announced number: 97 kept and 3 dropped match a file that
    // announces 100.
    const long rows = static_cast<long>(matrix.geneNames.size()) + selection.Use().droppedGenes;
    if (format == Format::Gct && rows != gctRows)
        throw Refused("The GCT file announces " + std::to_string(gctRows) + " genes but has " +
                      std::to_string(rows) + ".");
    if (matrix.geneNames.empty())
        throw Refused(selection.Use().droppedGenes > 0 ? "Every gene has a missing value."
                                                       : "The matrix has no gene lines.");
    // Copied only now because ReadRows still changes the selection, by settling the unknown
    // columns and recording the dropped genes.
    matrix.use = selection.Use();
    return matrix;
}

// `fields` holds the first data line on entry.
void CXExpressionMatrix::ReadRows(CXDelimitedReader& reader, CXGroupSelection& selection,
                                  std::vector<std::string_view>& fields, bool dropMissing) {
    const bool quick = FromCharsReadsAsStrtod();
    const std::size_t width = static_cast<std::size_t>(slides);
    const std::size_t headerSize = selection.Columns();
    // Unknown columns: whether a number (1) or a text (2) was seen in them.
    std::vector<unsigned char> seen(headerSize, 0);
    int dropped = 0;
    do {
        const int line = reader.Line();
        // Equal sizes keep every index c below valid for the fields, the selection and `seen`
        // alike.
        if (fields.size() != headerSize)
            throw Refused("Line " + std::to_string(line) + " has " + std::to_string(fields.size()) +
                          " fields, the header " + std::to_string(headerSize) + ".");
        // Kept and dropped genes are both counted in an int, so their sum is held within its
        // range.
        if (geneNames.size() + static_cast<std::size_t>(dropped) >= INT_MAX)
            throw Refused("The matrix has too many lines.");
        const std::size_t start = values.size();
        // The row is made at full width first because ArrayOf, not the order of columns in the
        // file, says where a value goes. With 6 slides and 3 genes kept, start is 18, and array
        // index 2 is stored at 20.
        values.resize(start + width);
        bool missing = false;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const CXGroupSelection::Role role = selection.RoleOf(c);
            const std::string_view field = fields[c];
            double value = 0;
            if (role == CXGroupSelection::Role::ArrayA || role == CXGroupSelection::Role::ArrayB) {
                if (ReadWholeNumber(field, quick, value)) {
                    values[start + static_cast<std::size_t>(selection.ArrayOf(c))] = value;
                    continue;
                }
                const std::string& sample = selection.NameOf(c);
                if (!IsMissing(field))
                    throw Refused("Not a number in " + Where(line, c, sample) + ": " +
                                  std::string(field));
                if (!dropMissing)
                    throw Refused("Missing value in " + Where(line, c, sample) +
                                  " (a job may drop such genes).");
                // The loop goes on after a missing value, so text that is not a number further
                // along the line is still refused.
                missing = true;
            } else if (role == CXGroupSelection::Role::Unknown && seen[c] != 2 &&
                       !IsMissing(field)) {
                // Text is final: once a column holds 2 it is not tested again. The fields 3.1, NA,
                // x leave 1, 1, 2, while a column with nothing but missing values stays 0.
                seen[c] = ReadWholeNumber(field, quick, value) ? 1 : 2;
            }
        }
        if (missing) {
            // Takes the partly filled row back, so that `values` keeps exactly one row of `slides`
            // numbers for each entry of geneNames.
            values.resize(start);
            ++dropped;
            continue;
        }
        // Reached only by kept lines, so a dropped line may lack a gene name.
        const std::string_view name = fields[selection.GeneColumn()];
        if (name.empty()) throw Refused("Line " + std::to_string(line) + " has no gene name.");
        geneNames.push_back(DataFileName(name));
    } while (reader.Next(fields));
    // Settling waits for the last line because a single text anywhere in a column decides it.
    // Columns with a known role are passed too, with false, since `seen` stays 0 for them.
    for (std::size_t c = 0; c < seen.size(); ++c)
        selection.Settle(c, seen[c] == 1);
    selection.Use().droppedGenes = dropped;
}

// Copies the block into a data set whose genes and slides are counted from 1. With 6 slides, gene
// 3 on slide 2 comes from values[2 * 6 + 1], which is values[13].
CXMicroArray CXExpressionMatrix::DataSet() const {
    const int genes = Genes();
    const int arraysA = static_cast<int>(use.groupA.size());
    // Every slide that is not in group A is counted as group B.
    CXMicroArray data(genes, arraysA, slides - arraysA);
    const std::size_t width = static_cast<std::size_t>(slides);
    for (int g = 1; g <= genes; ++g) {
        const std::size_t row = static_cast<std::size_t>(g - 1);
        data.GetGeneNameAt(g) = CXString(geneNames[row].c_str());
        for (int s = 1; s <= slides; ++s)
            data.Expression(g, s) = values[row * width + static_cast<std::size_t>(s - 1)];
    }
    data.SetGroupNames(CXString(nameA.c_str()), CXString(nameB.c_str()));
    return data;
}
