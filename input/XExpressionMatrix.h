// CXExpressionMatrix: an expression matrix read from CSV, TSV or GCT with its sample groups,
// narrowed to the two groups a job compares: the same data set a ".marr" file of those arrays
// gives, group A's arrays first.
#pragma once

#include "XGroupSelection.h"
#include "XMicroArray.h"
#include "XSampleGroups.h"
#include "XSampleUse.h"

#include <istream>
#include <string>
#include <vector>

class CXExpressionMatrix {
  public:
    enum class Format { Csv, Tsv, Gct };

    // Whether a file name ends in an extension of a matrix: .csv, .tsv, .tab, .txt or .gct.
    static bool IsMatrixFile(const std::string& fileName);
    // By extension, then content: ".gct" or a first line "#1.2" is GCT; ".tsv" and ".tab" are
    // TSV; otherwise a first line with a tab and no comma is TSV, and the rest CSV.
    static Format FormatOf(const std::string& fileName, const std::string& firstLine);
    // Reads the matrix and its sample sheet or class file; throws with the message of the first
    // thing wrong, and the file names of files that cannot be opened.
    static CXExpressionMatrix ReadFiles(const std::string& matrixFile,
                                        const std::string& groupsFile,
                                        const CXMatrixOptions& options);
    static CXExpressionMatrix Read(std::istream& is, Format format, const CXSampleGroups& groups,
                                   const CXMatrixOptions& options);

    int Genes() const { return static_cast<int>(geneNames.size()); }
    const CXSampleUse& Use() const { return use; }
    // A fresh data set of these genes and arrays, with the two group names.
    CXMicroArray DataSet() const;

    // Characters a data file takes for separators become '_' in gene and group names.
    static std::string DataFileName(std::string_view name);

  private:
    CXExpressionMatrix() = default;
    void ReadRows(class CXDelimitedReader& reader, CXGroupSelection& selection,
                  std::vector<std::string_view>& fields, bool dropMissing);

    std::vector<std::string> geneNames;
    std::vector<double> values; // gene by gene, the arrays of group A then B
    int slides = 0;
    std::string nameA;
    std::string nameB;
    CXSampleUse use;
};
