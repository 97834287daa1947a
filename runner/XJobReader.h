// CXJobReader: the readers of the job lines. Each takes the value of its line and sets its group
// of the job's settings anew; a data file line reads the data set it names.
#pragma once

#include "XJobSettings.h"
#include "XMicroArray.h"
#include "XString.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Opens a file for reading in binary mode; a directory counts as a file that is not there.
bool OpenForReading(std::ifstream& in, const CXString& name);

// Throw the job's message for a FWER level outside (0, 1] and a cross-validation share outside
// [0, 1], or a text that is not wholly a number.
void CheckLevel(const CXString& level);
void CheckShare(const CXString& share);
// Genes with a value of 0 or less, which has no logarithm.
int GenesWithoutLog2(const CXMicroArray& data);

// What the lines of one job named; the set-up checks look at it.
struct CXJobMarks {
    bool data = false;
    bool test = false;
    bool procedure = false;
    bool nullSamples = false;
    bool keyword = false; // any line that selected a reader
    bool closed = false;  // the job's ";" line was reached
};

class CXJobReader {
  public:
    // Told each warning about the job being read, one line of text.
    using WarningSink = std::function<void(const std::string&)>;

    // The readers fill settings and, for a data file line, replace data; both outlive the reader.
    CXJobReader(CXJobSettings& settings, CXMicroArray& data, WarningSink warn);

    // The first character of a job line's key, which selects its reader, and the line's value.
    static char EntryOf(const CXString& line, CXString& value);
    // Hands one line to the reader its key selects and notes in marks what it named.
    void ReadLine(const CXString& line, CXJobMarks& marks);
    // Reads the matrix the job's data file line named, once all the job's lines are known.
    void ReadPendingMatrix();

  private:
    void ReadData(const CXString& value);
    void ReadTestMethod(const CXString& value);
    void ReadMultipleMethod(const CXString& value);
    void ReadNullSamples(const CXString& value);
    void ReadPermutations(const CXString& value);
    void ReadCrossVs(const CXString& value);
    void ReadReports(const CXString& value);
    void ReadRNGSeeds(const CXString& value);
    // The lines that belong to a matrix data file; a job that reads none ignores them, as it
    // ignored such lines before matrices were read.
    void ReadMatrixLine(char key, const CXString& value);
    int NullSampleCount(const std::vector<CXString>& tokens);
    // Hands a warning on to the sink; an empty text is none.
    void Tell(const std::string& text) const;

    CXJobSettings& settings;
    CXMicroArray& data;
    WarningSink sink;
};
