// CXSampleGroups: the group of every sample, read from a sample sheet (CSV or TSV, one row per
// sample) or from the CLS class file that goes with a GCT matrix.
#pragma once

#include <istream>
#include <string>
#include <vector>

class CXSampleGroups {
  public:
    // By extension: ".cls" is a class file, anything else a sample sheet whose delimiter is a tab
    // when its header holds one, else a comma. Throws with the file's name when it cannot be
    // opened or read.
    static CXSampleGroups ReadFile(const std::string& fileName);
    // The sample column is the one headed "sample" or "samples" (in any case), else the first;
    // the group column the one headed "group", "groups", "class" or "condition", else the second;
    // a column headed "block", "pair" or "subject" gives each sample its block (or pair).
    static CXSampleGroups ReadSheet(std::istream& is, char delimiter);
    // "n k 1", then "# name ...", then one label per sample; the labels, names or numbers, take
    // the class names in the order they first occur.
    static CXSampleGroups ReadClassFile(std::istream& is);

    // A class file names no samples: its groups go to the matrix's sample columns in order.
    bool ByPosition() const { return samples.empty(); }
    const std::vector<std::string>& Samples() const { return samples; }
    const std::vector<std::string>& Groups() const { return groups; }
    // The block of each sample, beside Samples(), empty where the sheet gives none; no blocks
    // for a sheet without a block column.
    const std::vector<std::string>& Blocks() const { return blocks; }

  private:
    std::vector<std::string> samples;
    std::vector<std::string> groups;
    std::vector<std::string> blocks;
};
