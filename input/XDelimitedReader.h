// CXDelimitedReader: the records of a CSV or TSV file as spreadsheet programs, R and pandas write
// them: quoted fields with doubled quotes, delimiters and line feeds inside quotes, a UTF-8
// byte-order mark, CR LF line ends and blank lines.
#pragma once

#include <istream>
#include <string_view>
#include <vector>

class CXDelimitedReader {
  public:
    // The longest record read; a longer one is refused rather than held.
    static constexpr std::size_t kLongestRecord = std::size_t{1} << 30;

    CXDelimitedReader(std::istream& is, char delimiter);
    CXDelimitedReader(const CXDelimitedReader&) = delete;
    CXDelimitedReader& operator=(const CXDelimitedReader&) = delete;

    // The fields of the next record that is not blank, unquoted, with the spaces around an
    // unquoted field trimmed; they stay valid until the next call. False at the end of input.
    // A quote left open at the end of input throws, naming the line it opened on.
    bool Next(std::vector<std::string_view>& fields);
    // The file line, from 1, on which the last record began.
    int Line() const { return recordLine; }

  private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

    // The end of the record at `begin` (its line feed, or the end of input) with the line feeds
    // inside it counted; false when the block holds no whole record and more input may come.
    bool FindRecordEnd(std::size_t& stop, int& feeds) const;
    bool Fill();
    void Split(char* first, char* last, std::vector<std::string_view>& fields) const;

    std::istream& is;
    char delimiter;
    std::vector<char> block;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool exhausted = false;
    int nextLine = 1;
    int recordLine = 0;
};
