// Test support for the simulation tools: a scratch directory, running a tool as a process, and
// reference statistics computed independently of the tools' code.
#pragma once

#include <cmath>
#include <string>
#include <vector>

// The built tools.
namespace tool {
inline const std::string kGenCorrData = GEN_CORR_DATA_EXE;
inline const std::string kPermuteCols = PERMUTE_COLS_EXE;
inline const std::string kTvec = TVEC_EXE;
inline const std::string kPermTvec = PERM_TVEC_EXE;
inline const std::string kPermLongtvec = PERM_LONGTVEC_EXE;
inline const std::string kPvalue = PELM_PVALUE_THEORETICAL_EXE;
inline const std::string kPvalueCross = PELM_PVALUE_THEORETICAL_CROSS_EXE;
} // namespace tool

using Row = std::vector<double>;
using Rows = std::vector<Row>;

// A fresh directory under /tmp, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& text) const;
    // Rows written with full precision, one line per row.
    void WriteMatrix(const std::string& name, const Rows& rows) const;

  private:
    std::string path;
};

struct ToolRun {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs exe with args in dir, standard input from stdin_file (or empty). env holds assignments
// such as "GSL_RNG_SEED=3"; GSL's own variables are cleared first so the caller's environment
// cannot leak into a run.
ToolRun RunTool(const ScratchDir& dir, const std::string& exe, const std::vector<std::string>& args,
                const std::string& stdin_file = "", const std::vector<std::string>& env = {});

// Whitespace-separated numbers, one Row per line ("nan" and "-nan" read as NaN).
Rows ParseRows(const std::string& text);
Row ParseValues(const std::string& text);

// Columns (1-based numbers) of each row of a matrix, in the given order.
Rows SelectColumns(const Rows& data, const std::vector<int>& columns);

// Pooled and separate-variance two-sample t statistics by the two-pass textbook formulas in
// long double: group 1 is the first n1 values.
double RefPooledT(const Row& values, int n1);
double RefWelchT(const Row& values, int n1);

// Two-sided p-value P(|T| >= |t|) for Student's t with nu degrees of freedom, from the closed
// forms for nu = 1, 3 and every even nu.
double RefTwoSidedP(double t, int nu);
