// CXJobReader: the readers of the job lines. Each takes the value of its line and sets its group
// of the job's settings anew; a data file line reads the data set it names.
#pragma once

#include "XJobSpec.h"
#include "XMicroArray.h"
#include "XString.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Opens a file for reading in binary mode; a directory counts as a file that is not there.
bool OpenForReading(std::ifstream& in, const CXString& name);

class CXJobReader {
  public:
    // Told each warning about the job being read.
    using WarningSink = std::function<void(const std::string&)>;

    // The readers fill spec and, for a data file line, replace data; both outlive the reader.
    CXJobReader(CXJobSpec& spec, CXMicroArray& data, WarningSink warn);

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
    // Reads the matrix the job's data file line named, once all the job's lines are known.
    void ReadPendingMatrix();

  private:
    int NullSampleCount(const std::vector<CXString>& tokens);

    CXJobSpec& spec;
    CXMicroArray& data;
    WarningSink warn;
};
