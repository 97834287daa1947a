// End-to-end checks shared by all seven tools: help texts on a wrong argument count, and the
// one-line failure for an input file that is missing, unreadable or too short.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One tool with the exact text it must print. exe points at a string in namespace tool, which
// lives as long as the program, and the test follows the pointer when it runs the tool.
struct HelpCase {
    std::string name;
    const std::string* exe;
    // The wrong counts are derived from this number, so it has to change when a tool gains or
    // loses an argument.
    int args; // the argument count that runs the tool, program name excluded
    std::string text;
};

// Keeps GoogleTest's messages to the tool name. It must stay in the same namespace as HelpCase to
// be found.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

// The table is built on the first call and then shared by reference. A new tool needs one entry
// here to be covered by HelpText.
const std::vector<HelpCase>& HelpCases() {
    // The texts are compared byte for byte, including their spelling, trailing spaces and line
    // ends. Adjacent literals are joined with nothing between them, so a space at a break has to
    // be inside one of the two.
    static const std::vector<HelpCase> cases = {
        {"gen_corr_data", &tool::kGenCorrData, 9,
         "This program produce an nrow by ncol dim i.i.d. random matrix with N[0, 1] distribution, "
         "then add rho correlation to each slide (column), then add diff units of difference to "
         "the first ndiff_row x cutoff submatrix, then add Uniform[noise_min, noise_max] noise to "
         "produce the final data.\n"
         "The arguements should be: \n"
         "0. program name (automatic, don't input!!). \n"
         "1. nrow. \n"
         "2. ncol. \n"
         "3. ndiff_row, the number of different genes. \n"
         "4. cutoff. \n"
         "5. rho, the within column correlation coefficient.\n"
         "6. diff. The difference between truly correlated genes.\n"
         "7. noise_min. The mininum of the uniformly distributed noise.\n"
         "8. noise_max. The maximum of the uniformly distributed noise.\n"
         "9. rand_seed, the random seed. \n"},
        {"permute_cols", &tool::kPermuteCols, 4,
         "This function takes an nrow x ncol dim matrix data.txt, a random seed then it randomly "
         "permute the columns of data.\n"
         "The arguements should be: \n"
         "1. data, the name of the datafile.\n"
         "2. nrow. (genenum)\n"
         "3. ncol. (slidenum)\n"
         "4. rand_seed. An unsigned long integer, this is the random seed.\n"},
        {"tvec", &tool::kTvec, 4,
         "This program takes one dataset and then produces a vector of two-sample tstatistics "
         "according to the cutoff.\n"
         "The arguements should be: \n"
         "1. data.txt \n"
         "2. nrow. (genenum) \n"
         "3. ncol. (slidenum) \n"
         "4. cutoff. \n"},
        {"perm_tvec", &tool::kPermTvec, 7,
         "This is a \"generic function\" in the sense that it can be served to find either h0_tvec "
         "or h1_tvec. The only thing which changes is the permute.txt file (second arg).\n\n"
         "It takes an nrow x ncol (genenum x slidenum) dimensional matrix data.txt, an permute_num "
         "x new_slidenum matrix of permutations permute.txt, then it produces permute_num x nrow "
         "tstatistics matrix. \n\n"
         "The arguements should be: \n"
         "0. program name (automatic, don't input!!). \n1. data.txt; \n2. permute.txt; \n3. "
         "genenum (=12558 for instance); \n4. slidenum (=86 for instance); \n5. permute_num (the "
         "number of permutations (rows) from the permute.txt); \n6. new_slidenum (the number of "
         "columns of permute.txt, = 86 for H0 case, = 72 for H1 case, for instance); \n7. "
         "new_cutoff (=43 for h0 case, 36, h1 case). \n"},
        {"perm_longtvec", &tool::kPermLongtvec, 8,
         "This is a \"generic function\" in the sense that it can be served to find either "
         "h0_longtvec or h1_longtvec. The only thing which changes is the permute.txt file (second "
         "arg).\n\n"
         "It takes a genenum x slidenum dimensional data.txt, a permute_num x new_slidenum "
         "dimensional permute.txt and some variables (see below) then produces a permute_num x (pn "
         "* genenum) dimensional matrix. Here pn is the number of permutations needed for each "
         "sub-dataset.\n\n"
         "The arguements should be: \n"
         "0. program name (automatic, don't input!!). \n"
         "1. data.txt; \n"
         "2. permute.txt; \n"
         "3. genenum (=12558 for instance); \n"
         "4. slidenum (=86 for instance); \n"
         "5. permute_num (the number of permutations (rows) from the permute.txt, 200 for "
         "example); \n"
         "6. new_slidenum (the number of columns of permute.txt, 72 or 86 for example); \n"
         "7. new_cutoff (=43 for h0 case, 36, h1 case); \n"
         "8. pn (for each permutation row in the permute list, how many furthur permutations "
         "needed to compute the long tvec2 ? Example: 20). \n"},
        {"pelm_pvalue_theoretical", &tool::kPvalue, 4,
         "This program takes a base genenum by slidenum dim matrix data.txt, split it into two "
         "groups of cutoff and slidenum - cutoff number of slides, then calculate the two sample "
         "t-stats for each gene, then out put the pvalues according to the theoretical "
         "T-distribution. This program is meant to calculate the pvalues of the *true* data. For "
         "cross-validata/permutation based version, try pelm_pvalue_theoretical_cross; for "
         "independently generated correlated data version, try "
         "pelm_pvalue_theoretical_correlation, \n"
         "The arguements should be: \n"
         "0. program name (automatic, don't input!!). \n"
         "1. data.txt, this is the uncorrelated base dataset; \n"
         "2. genenum (=12558 for instance); \n"
         "3. slidenum (=86 for instance); \n"
         "4. cutoff, (=43, for instance); \n"},
        {"pelm_pvalue_theoretical_cross", &tool::kPvalueCross, 7,
         "This program takes a base genenum by slidenum dim matrix data.txt and a permute_num by "
         "slidenum dim matrix permute.txt then take each row of the permute.txt as the permutation "
         "vector to permute (or cross-validata) data.txt, then calculate the t-statistics and the "
         "final output is a matrix of p-values obtained from those t-stats by using the "
         "theoretical T-distribution, which is a data_num by genenum dim matrix.\n"
         "If we want to find the pvalues of a uncorrelated matrix, then use "
         "pelm_pvalue_theoretical instead.\n"
         "If we want to find the independently generated correlated dataset version of pvalues, "
         "use pelm_pvalue-theoretical_correlation instead.\n"
         "The arguements should be: \n"
         "0. program name (automatic, don't input!!). \n1. data.txt; \n2. permute.txt; \n3. "
         "genenum (=12558 for instance); \n4. slidenum (=86 for instance); \n5. permute_num (the "
         "number of permutations (rows) from the permute.txt); \n6. new_slidenum (the number of "
         "columns of permute.txt); \n7. new_cutoff (=43 for h0 case, 36, h1 case). \n"},
    };
    return cases;
}

class HelpText : public ::testing::TestWithParam<HelpCase> {};

// The help has to depend on the number of arguments alone: no input file is written, and the
// arguments are all the same "1".
TEST_P(HelpText, WrongArgumentCountPrintsHelpAndFails) {
    const HelpCase& c = GetParam();
    const ScratchDir dir;
    // No arguments, one too few and one too many. For tvec, which takes 4, the counts are 0, 3 and
    // 5.
    for (const int count : {0, c.args - 1, c.args + 1}) {
        const ToolRun run = RunTool(dir, *c.exe, std::vector<std::string>(count, "1"));
        // Streaming count into the message shows which of the three runs failed, since they share
        // one test.
        EXPECT_EQ(run.status, 1) << count;
        // Help goes to standard output with standard error left empty, although the status is 1.
        // FileFailure expects the reverse.
        EXPECT_EQ(run.out, c.text) << count;
        EXPECT_EQ(run.err, "") << count;
    }
}

// Names the tests after the tools instead of numbering them, so an entry's name must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllTools, HelpText, ::testing::ValuesIn(HelpCases()),
                         [](const auto& info) { return info.param.name; });

// One failing call. args and stdin_file describe how the tool is started; prefix and named
// describe the single line it must then write to standard error.
struct FileCase {
    std::string label;
    const std::string* exe;
    // Written without the colon and space that follow it in the message; the test adds them.
    std::string prefix; // the tool's name at the start of its message
    std::vector<std::string> args;
    // Left empty, it makes RunTool use /dev/null, which TvecEmptyStdin relies on to give "-" no
    // data at all.
    std::string stdin_file;
    // Searched for anywhere in the message, so it can be more than a file name: "standard input"
    // for data read through "-", or "cannot open -" where the dash has to be taken as a name.
    std::string named; // the file the message must name
};

// Shows the label in GoogleTest's messages in place of the whole case.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.label;
}

// good.txt is a valid 2 x 4 data file, perm.txt a valid 1 x 4 permutation file.
const std::vector<FileCase>& FileCases() {
    // The sizes in args decide which file is too short. good.txt holds 8 numbers, so asking for 3
    // x 4 = 12 or 2 x 5 = 10 must fail on it. perm.txt holds 4, so two rows of 4 or one row of 5
    // must fail there. TvecZeroRows expects a row count of 0 to be refused too, with the data file
    // named. PermTvecDashIsAName supplies good.txt on standard input to show that perm_tvec does
    // not read it for "-".
    static const std::vector<FileCase> cases = {
        {"PermuteColsMissing",
         &tool::kPermuteCols,
         "permute_cols",
         {"missing.txt", "2", "4", "1"},
         "",
         "missing.txt"},
        {"PermuteColsShort",
         &tool::kPermuteCols,
         "permute_cols",
         {"good.txt", "3", "4", "1"},
         "",
         "good.txt"},
        {"PermuteColsShortStdin",
         &tool::kPermuteCols,
         "permute_cols",
         {"-", "3", "4", "1"},
         "good.txt",
         "standard input"},
        {"TvecMissing", &tool::kTvec, "tvec", {"missing.txt", "2", "4", "2"}, "", "missing.txt"},
        {"TvecShort", &tool::kTvec, "tvec", {"good.txt", "2", "5", "2"}, "", "good.txt"},
        {"TvecNotNumbers", &tool::kTvec, "tvec", {"words.txt", "2", "4", "2"}, "", "words.txt"},
        {"TvecDirectory", &tool::kTvec, "tvec", {"folder", "2", "4", "2"}, "", "folder"},
        {"TvecEmptyStdin", &tool::kTvec, "tvec", {"-", "2", "4", "2"}, "", "standard input"},
        {"TvecZeroRows", &tool::kTvec, "tvec", {"good.txt", "0", "4", "2"}, "", "good.txt"},
        {"PermTvecDataMissing",
         &tool::kPermTvec,
         "perm_tvec",
         {"missing.txt", "perm.txt", "2", "4", "1", "4", "2"},
         "",
         "missing.txt"},
        {"PermTvecDashIsAName",
         &tool::kPermTvec,
         "perm_tvec",
         {"-", "perm.txt", "2", "4", "1", "4", "2"},
         "good.txt",
         "cannot open -"},
        {"PermTvecPermMissing",
         &tool::kPermTvec,
         "perm_tvec",
         {"good.txt", "missing.txt", "2", "4", "1", "4", "2"},
         "",
         "missing.txt"},
        {"PermTvecPermShort",
         &tool::kPermTvec,
         "perm_tvec",
         {"good.txt", "perm.txt", "2", "4", "2", "4", "2"},
         "",
         "perm.txt"},
        {"PermTvecColumnZero",
         &tool::kPermTvec,
         "perm_tvec",
         {"good.txt", "zero.txt", "2", "4", "1", "4", "2"},
         "",
         "zero.txt"},
        {"PermTvecColumnPastTheData",
         &tool::kPermTvec,
         "perm_tvec",
         {"good.txt", "five.txt", "2", "4", "1", "4", "2"},
         "",
         "five.txt"},
        {"PermLongtvecPermMissing",
         &tool::kPermLongtvec,
         "perm_longtvec",
         {"good.txt", "missing.txt", "2", "4", "1", "4", "2", "3"},
         "",
         "missing.txt"},
        {"PermLongtvecDataShort",
         &tool::kPermLongtvec,
         "perm_longtvec",
         {"good.txt", "perm.txt", "3", "4", "1", "4", "2", "3"},
         "",
         "good.txt"},
        {"PermLongtvecColumnNotANumber",
         &tool::kPermLongtvec,
         "perm_longtvec",
         {"good.txt", "nan.txt", "2", "4", "1", "4", "2", "3"},
         "",
         "nan.txt"},
        {"PvalueMissing",
         &tool::kPvalue,
         "pelm_pvalue_theoretical",
         {"missing.txt", "2", "4", "2"},
         "",
         "missing.txt"},
        {"PvalueShortStdin",
         &tool::kPvalue,
         "pelm_pvalue_theoretical",
         {"-", "2", "6", "2"},
         "good.txt",
         "standard input"},
        {"PvalueCrossDataMissing",
         &tool::kPvalueCross,
         "pelm_pvalue_theoretical_cross",
         {"missing.txt", "perm.txt", "2", "4", "1", "4", "2"},
         "",
         "missing.txt"},
        {"PvalueCrossPermShort",
         &tool::kPvalueCross,
         "pelm_pvalue_theoretical_cross",
         {"good.txt", "perm.txt", "2", "4", "1", "5", "2"},
         "",
         "perm.txt"},
        {"PvalueCrossColumnPastTheData",
         &tool::kPvalueCross,
         "pelm_pvalue_theoretical_cross",
         {"good.txt", "five.txt", "2", "4", "1", "4", "2"},
         "",
         "five.txt"},
    };
    return cases;
}

class FileFailure : public ::testing::TestWithParam<FileCase> {};

// All files are written for every case, so a case is set apart by its arguments and standard input
// alone. A file that is wrong for one case is simply unused in the others.
TEST_P(FileFailure, OneLineNamingToolAndFileThenStatusOne) {
    const FileCase& c = GetParam();
    const ScratchDir dir;
    // Valid data of two rows by four columns. The short-data cases use this same file and ask for
    // more numbers than it has.
    dir.Write("good.txt", "1 2 3 4\n5 6 7 9\n");
    // Five numbers can be read before "six" stops the reading, fewer than the 2 x 4 = 8 that are
    // asked for.
    dir.Write("words.txt", "1 2 3 4\n5 six 7 8\n");
    // Enough for one permutation of four slides, with numbers from 1 to 4.
    dir.Write("perm.txt", "4 3 2 1\n");
    // Slides are numbered from 1, so 0 lies just below the range. The row has its full four
    // numbers, which leaves the value as the only reason to fail.
    dir.Write("zero.txt", "1 0 2 3\n");
    // The other end of the range: 5 is one past the four slides of good.txt.
    dir.Write("five.txt", "1 2 3 5\n");
    // strtod and similar functions accept "nan" as a number, so this entry can get past parsing
    // and must still be refused as a column.
    dir.Write("nan.txt", "1 2 nan 3\n");
    // The name exists but has no contents to read as a file, which sets this case apart from
    // missing.txt.
    std::filesystem::create_directory(dir.Path("folder"));

    // RunTool changes into dir first, so the plain names in args find the files above, and the
    // message can be searched for the same plain names.
    const ToolRun run = RunTool(dir, *c.exe, c.args, c.stdin_file);
    EXPECT_EQ(run.status, 1);
    // Nothing may be printed before the failure, so a caller never takes partial output for a
    // result.
    EXPECT_EQ(run.out, "");
    // Fatal because back() below must not be called on an empty string.
    ASSERT_FALSE(run.err.empty());
    // One line end in total, together with the check that it is the last character, means exactly
    // one complete line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n') << run.err;
    // A match at position 0 is a prefix test. The colon matters: without it, a message from
    // pelm_pvalue_theoretical_cross would also pass for pelm_pvalue_theoretical.
    EXPECT_EQ(run.err.rfind(c.prefix + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
}

// The label becomes the last part of the test name, so a single case such as TvecShort can be
// picked with a GoogleTest filter.
INSTANTIATE_TEST_SUITE_P(Inputs, FileFailure, ::testing::ValuesIn(FileCases()),
                         [](const auto& info) { return info.param.label; });

} // namespace
