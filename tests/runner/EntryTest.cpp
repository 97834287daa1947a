// The Orvanel program as a whole: arguments, the job file, the run log and exit statuses.
#include "ProgramFixture.h"
#include "XSha256.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
class OrvanelRun : public ProgramRun {};
} // namespace

TEST_F(OrvanelRun, TwoArgumentsPrintUsageAndWriteNothing) {
    EXPECT_EQ(Run("a b"), 1);
    EXPECT_EQ(output, "Usage: Orvanel [FileTitle]\n");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(OrvanelRun, MissingJobFileIsToldAndStopsWithoutALog) {
    EXPECT_EQ(Run("nosuch"), 1);
    EXPECT_EQ(errors, "No such job file: nosuch.txt\n");
    EXPECT_EQ(output, "");
    EXPECT_EQ(FileCount(), 0);
    // A folder of that name is no job file either.
    fs::create_directory(dir / "folder.txt");
    EXPECT_EQ(Run("folder"), 1);
    EXPECT_EQ(errors, "No such job file: folder.txt\n");
    EXPECT_FALSE(fs::exists(dir / "folder.mtlog"));
    EXPECT_FALSE(fs::exists(dir / "Orvanel.txt"));
}

// Saved as an editor's "Unicode", no line of the file would select a reader: the run would do
// nothing and say that all jobs were done.
TEST_F(OrvanelRun, Utf16JobFileIsRefused) {
    const std::string text = "Data: small\nT: t\nM: B\n;\n";
    std::string littleEndian = "\xFF\xFE";
    std::string bigEndianWithoutMark;
    for (const char c : text) {
        littleEndian += std::string(1, c) + '\0';
        bigEndianWithoutMark += std::string(1, '\0') + c;
    }
    for (const std::string& jobs : {littleEndian, bigEndianWithoutMark}) {
        Write("jobs.txt", jobs);
        EXPECT_EQ(Run("jobs"), 1);
        EXPECT_EQ(errors, "Orvanel: jobs.txt: the job file is UTF-16; save it as UTF-8\n");
        EXPECT_EQ(Read("jobs.mtlog"), "Input file: jobs.txt: the job file is UTF-16; save it as "
                                      "UTF-8, The program stopped. \r\n");
    }
}

// A reader of standard output that stops early stops none of the jobs, and the exit status
// stays that of the jobs.
TEST_F(OrvanelRun, ClosedStandardOutputStopsNoJob) {
    Write("small.marr", "2 2\ng1 1 2 3 4\ng2 4 3 2 1\n");
    std::string jobs;
    for (int j = 1; j <= 4; ++j)
        jobs += "Data: small\nT: t\nM: WY\nN: 20\nR: 0.05 r" + std::to_string(j) + "\n;\n";
    Write("jobs.txt", jobs);
    const std::string cmd = "cd '" + dir.string() +
                            "' && { '" ORVANEL_EXE
                            "' jobs; echo $? > status.txt; } | head -c 1 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(Read("status.txt"), "0\n");
    EXPECT_TRUE(fs::exists(dir / "r4_ttest.uwy"));
    const std::string log = Read("jobs.mtlog");
    EXPECT_NE(log.find("All jobs were done!"), std::string::npos) << log;
}

TEST_F(OrvanelRun, EmptyJobFileGivesExactlyTheThreeLogLines) {
    const std::string expected =
        "Input file: jobs.txt. \r\n  All input file read in. \r\n\r\n  All jobs were done!\r\n";
    for (const char* content : {"", "\n\n", "\r\n  \r\n\t\r\n"}) {
        Write("jobs.txt", content);
        EXPECT_EQ(Run("jobs"), 0);
        EXPECT_EQ(Read("jobs.mtlog"), expected);
        EXPECT_EQ(FileCount(), 2);
    }
}

TEST_F(OrvanelRun, TitleIsPromptedWhenNotGiven) {
    Write("jobs.txt", "");
    EXPECT_EQ(Run("", "jobs\\n"), 0);
    EXPECT_EQ(output, "Enter file name: ");
    EXPECT_EQ(Read("jobs.mtlog").rfind("Input file: jobs.txt. \r\n", 0), 0u);
}

// The exit status tells a run in which a job failed from one in which every job ran.
TEST_F(OrvanelRun, ExitStatusSaysWhetherEveryJobRan) {
    Write("small.marr", "2 2\ng1 1 2 3 4\ng2 4 3 2 1\n");
    const struct {
        const char* jobs;
        int status;
        const char* report; // written in either case
    } cases[] = {
        {"Data: small\nT: t\nM: B\n;\n", 0, "small_ttest.ub"},
        {"Data: small\nT: t\nM: B\n;\nT: Durbin\nM: B\n;\n", 2, "small_ttest.ub"},
        {"T: Durbin\n;\nData: small\nT: KS\nM: B\n;\n", 2, "small_KS.ub"},
        {"Data: small\nT: t\nM: B\n;\n// the end\n", 0, "small_ttest.ub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        Write("jobs.txt", c.jobs);
        EXPECT_EQ(Run("jobs"), c.status);
        EXPECT_TRUE(fs::exists(dir / c.report));
        fs::remove(dir / c.report);
    }
}

// A run that cannot keep its log says so and stops, instead of running without a trace.
TEST_F(OrvanelRun, RunWithoutALogStopsWithStatusOne) {
    Write("jobs.txt", "Data: small\nT: t\nM: B\n;\n");
    fs::create_directory(dir / "jobs.mtlog");
    EXPECT_EQ(Run("jobs"), 1);
    EXPECT_EQ(errors, "Can't create the run log: jobs.mtlog\n");
    // The job file is looked for first: a folder that is not there holds none.
    EXPECT_EQ(Run("missing/jobs"), 1);
    EXPECT_EQ(errors, "No such job file: missing/jobs.txt\n");
    // An empty title at the prompt would make the hidden log ".mtlog".
    EXPECT_EQ(Run(""), 1);
    EXPECT_EQ(output, "Enter file name: ");
    EXPECT_EQ(errors, "No job file title given.\n");
    EXPECT_EQ(Run("''"), 1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "No job file title given.\n");
    EXPECT_FALSE(fs::exists(dir / ".mtlog"));
    EXPECT_EQ(FileCount(), 1);
}

// A run log that cannot be written, as on a full disk, is told once on standard error, and the
// run ends with status 1 even when a job failed too, since the log cannot say why; the jobs still
// write their reports.
TEST_F(OrvanelRun, RunLogThatCannotBeWrittenIsToldWithStatusOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Write("small.marr", "2 2\ng1 1 2 3 4\ng2 4 3 2 1\n");
    const struct {
        const char* title;
        const char* jobs;
        const char* report;
    } cases[] = {
        {"jobs", "Data: small\nT: t\nM: B\n;\n", "small_ttest.ub"},
        {"jobs", "Data: small\nT: KS\nM: B\n;\nT: Durbin\nM: B\n;\n", "small_KS.ub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string log = std::string(c.title) + ".mtlog";
        fs::remove(dir / log);
        fs::create_symlink("/dev/full", dir / log);
        Write("jobs.txt", c.jobs);
        EXPECT_EQ(Run(c.title), 1);
        EXPECT_EQ(errors,
                  "Orvanel: cannot write the run log " + log + ": " + std::strerror(ENOSPC) + "\n");
        EXPECT_TRUE(fs::exists(dir / c.report));
    }
}

// A cross-validation job killed between its two saves: the record of the first save says that
// the pass is still to come and its checksums match the report, and the run log breaks off
// within the job's lines, where a finished job would be followed by the next job's or by the
// run's last line.
TEST_F(OrvanelRun, CrossValidationJobKilledAfterItsFirstSaveSaysSo) {
    Write("small.marr", "3 3\ng1 1 2 3 4 5 6\ng2 6 5 4 3 2 1\ng3 1 3 2 5 4 6\n");
    Write("jobs.txt", "Data: small\nT: t\nM: WY\nN: 1000\nC: 1000000\n;\nT: KS\nM: B\n;\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) _exit(127);
        execl(ORVANEL_EXE, ORVANEL_EXE, "jobs", static_cast<char*>(nullptr));
        _exit(127);
    }
    const fs::path record = dir / "small_ttest.uwy.json";
    for (int wait = 0; wait < 60000 && !fs::exists(record); wait += 5)
        usleep(5000);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string text = Read("small_ttest.uwy.json");
    EXPECT_NE(text.find("\"cross_validation_state\": \"pending\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"report\": \"" + Sha256Hex(Read("small_ttest.uwy")) + "\""),
              std::string::npos)
        << text;
    const std::string log = Read("jobs.mtlog");
    EXPECT_NE(log.find("Compute adjusted p-values ... done!\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("*** Process a new job"), log.rfind("*** Process a new job")) << log;
    EXPECT_EQ(log.find("All jobs were done!"), std::string::npos) << log;
}

TEST_F(OrvanelRun, ReportThatCannotBeWrittenFailsBeforeTheComputation) {
    Write("small.marr", "2 2\ng1 1 2 3 4\ng2 4 3 2 1\n");
    Write("jobs.txt", "Data: small\nT: t\nM: WY\nN: 10\nR: nofolder/run\n;\n");
    EXPECT_EQ(Run("jobs"), 2);
    EXPECT_EQ(Read("jobs.mtlog"), "Input file: jobs.txt. \r\n  All input file read in. \r\n"
                                  "     *** Exception occurred: CXOmbrel::Can't write the report "
                                  "file: nofolder/run_ttest.uwy ***   \r\n"
                                  "\r\n  All jobs were done!\r\n");
    EXPECT_EQ(FileCount(), 3);
}

// A full disk, seen as a file-size limit, while a report is rewritten: the job fails with the
// report message and the earlier report stays as it was, byte for byte.
TEST_F(OrvanelRun, FailedReportWriteKeepsTheEarlierReport) {
    std::string data = "3 3\n";
    for (int g = 1; g <= 300; ++g)
        data += "gene" + std::to_string(g) + " 1 2 3 " + std::to_string(g) + " 5 6\n";
    Write("big.marr", data);
    Write("jobs.txt", "Data: big\nT: t\nM: B\n;\n");
    ASSERT_EQ(Run("jobs"), 0);
    const std::string earlier = Read("big_ttest.ub");
    const std::string earlierTable = Read("big_ttest.ub.tsv");
    const std::string earlierPicture = Read("big_ttest.ub.svg");
    const std::string earlierRecord = Read("big_ttest.ub.json");
    ASSERT_GT(earlier.size(), 8192u);
    Write("jobs.txt", "Data: big\nT: t\nM: B\nS: 1\n;\n");
    EXPECT_EQ(Run("jobs", "", "ulimit -f 8 && "), 2);
    EXPECT_NE(Read("jobs.mtlog").find("CXOmbrel::Can't write the report file: big_ttest.ub"),
              std::string::npos);
    EXPECT_EQ(Read("big_ttest.ub"), earlier);
    EXPECT_EQ(Read("big_ttest.ub.tsv"), earlierTable);
    EXPECT_EQ(Read("big_ttest.ub.svg"), earlierPicture);
    EXPECT_EQ(Read("big_ttest.ub.json"), earlierRecord);
    // The data, the job file, the log and the earlier report with its table, record and picture.
    EXPECT_EQ(FileCount(), 7);
}

TEST_F(OrvanelRun, HelpAndVersionGoToStandardOutputAndWriteNothing) {
    ASSERT_EQ(Run("--help"), 0);
    const std::string help = output;
    EXPECT_EQ(help.rfind("Usage: Orvanel [FileTitle]\n", 0), 0u);
    for (const char* word :
         {"-h, --help", "--version", "README.md", "Orvanel(1)", "Data file:", "Test method:",
          "Multiple testing procedure:", "Null samples:", "Permutations:", "Cross-validation:",
          "Seeds:", "[fresh]", "Report:", "Data files:", ".marr"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    // Help and version run nothing, whatever follows them.
    for (const char* args : {"-h", "-h jobs", "--help a b", "--version -h"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 0);
        EXPECT_EQ(output, help);
        EXPECT_EQ(errors, "");
    }
    // The version is the one the build was configured with.
    std::ifstream cmake(fs::path(ORVANEL_SOURCE_DIR) / "CMakeLists.txt");
    const std::string text{std::istreambuf_iterator<char>(cmake), std::istreambuf_iterator<char>()};
    const std::string project = "project(Orvanel VERSION ";
    const std::size_t at = text.find(project);
    ASSERT_NE(at, std::string::npos);
    const std::size_t begin = at + project.size();
    const std::string version = text.substr(begin, text.find_first_of(" )", begin) - begin);
    ASSERT_FALSE(version.empty());
    for (const char* args : {"--version", "--version jobs"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 0);
        EXPECT_EQ(output, "Orvanel " + version + "\n");
        EXPECT_EQ(errors, "");
    }
    EXPECT_EQ(FileCount(), 0);
}

// Today's "Orvanel --help" would have run --help.txt and left --help.mtlog behind.
TEST_F(OrvanelRun, UnknownOptionIsRefusedBeforeAnyFileIsMade) {
    Write("jobs.txt", "");
    for (const char* option : {"--bogus", "-x", "-", "--help=yes", "-hv", "--Version"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(Run(std::string("'") + option + "' jobs"), 1);
        EXPECT_EQ(output, "");
        EXPECT_EQ(errors, std::string("Orvanel: unknown option: ") + option +
                              "\nUsage: Orvanel [FileTitle]\nRun 'Orvanel --help' for the "
                              "options.\n");
        EXPECT_EQ(FileCount(), 1);
    }
    // "--" lets a title begin with '-'.
    Write("-jobs.txt", "");
    EXPECT_EQ(Run("-- -jobs"), 0);
    EXPECT_EQ(Read("-jobs.mtlog").rfind("Input file: -jobs.txt. \r\n", 0), 0u);
}

TEST_F(OrvanelRun, TitleWithItsTxtRunsThatFileUnlessTitleTxtIsThere) {
    const std::string log =
        "Input file: jobs.txt. \r\n  All input file read in. \r\n\r\n  All jobs were done!\r\n";
    Write("jobs.txt", "");
    EXPECT_EQ(Run("jobs.txt"), 0);
    EXPECT_EQ(Read("jobs.mtlog"), log);
    EXPECT_EQ(errors, "");
    fs::remove(dir / "jobs.mtlog");
    EXPECT_EQ(Run("", "jobs.txt\\n"), 0);
    EXPECT_EQ(Read("jobs.mtlog"), log);
    EXPECT_EQ(FileCount(), 2);
    // Neither file there: the log of the shorter title names the missing one.
    EXPECT_EQ(Run("none.txt"), 1);
    EXPECT_EQ(errors, "No such job file: none.txt\n");
    Write("jobs.txt.txt", "");
    EXPECT_EQ(Run("jobs.txt"), 0);
    EXPECT_EQ(Read("jobs.txt.mtlog").rfind("Input file: jobs.txt.txt. \r\n", 0), 0u);
}

// Each warning is one line on standard error; the run log and the reports stay as they would
// be without it.
TEST_F(OrvanelRun, LikelyMistakesInJobFilesAreWarnedOnStandardError) {
    Write("small.marr", "2 2\ng1 1 2 3 4\ng2 4 3 2 1\ng3 1 2 3 5\ng4 2 2 3 4\n");
    Write("zero.marr", "2 2\ng1 1 2 3 4\ng2 4 0 2 1\ng3 1 2 -3 5\n");
    const auto at = [](int job, const std::string& text) {
        return "Orvanel: warning: jobs.txt: job " + std::to_string(job) + ": " + text + "\n";
    };
    const std::string sameReport = "; give one of them an output title of its own.";
    const struct {
        std::string jobs;
        std::string warnings;
    } cases[] = {
        {"Data: small\nTest method: Student\nM: B\n;\n",
         at(1, "test method \"Student\" selects the Kolmogorov-Smirnov test by its first letter; "
               "write \"KS\" if that is what you mean.")},
        {"Data: small\nT: t\nAdjustment: BH\n;\n",
         at(1, "procedure \"BH\" selects the Bonferroni procedure by its first letter; write "
               "\"Bonferroni\" if that is what you mean.")},
        {"Data: small\nT: t\nM: Yekutieli\nP: 20\n;\n",
         at(1, "procedure \"Yekutieli\" selects the Westfall and Young procedure by its first "
               "letter; write \"WY\" if that is what you mean.")},
        // One digit after the L gives the power: the 0 goes unread.
        {"Data: small\nT: L10\nM: B\n;\nT: L-3\nM: B\nR: 0.05 other\n;\n",
         at(1, "test method \"L10\" selects the Lp test with p = 1 by its first letter; write "
               "\"L1\" if that is what you mean.") +
             at(2, "test method \"L-3\" selects the Lp test with p = 1 by its first letter; "
                   "write \"L1\" if that is what you mean.")},
        {"Data: small\nT: Normalized Euclidean\nM: WY\nN: 20\n;\n",
         at(1, "test method \"Normalized\" selects the N-test with Euclidean kernel by its first "
               "letter; write \"E\" if that is what you mean.")},
        {"Data: small\nT: Mann-Whitney\nM: Bonferroni-Holm\n;\n",
         at(1, "test method \"Mann-Whitney\" selects the Cramer-von Mises test by its first "
               "letter; write \"CM\" if that is what you mean.") +
             at(1, "procedure \"Bonferroni-Holm\" selects the Bonferroni procedure by its first "
                   "letter; write \"Bonferroni\" if that is what you mean.")},
        // A failed job counts in the ordinals.
        {"T: Durbin\n;\nData: small\nT: t\nM: WY\nPermutations: 1,000\n;\n",
         at(2, "permutations \"1,000\" is read as 1, 000 (commas separate numbers); write 1000 "
               "for one number.") +
             at(2, "no gene can be rejected: with 1 null samples the smallest adjusted p-value is "
                   "1 / (1 + 1) = 0.5, above every level; rejecting at 0.10 takes at least 9 null "
                   "samples.") +
             at(2, "the report marks 4 genes at a level that the results table does not: the "
                   "report's p-values are count / null samples, the table's (count + 1) / (null "
                   "samples + 1), which counts the observed assignment as one of the null "
                   "samples; the rejections counted on standard output are the table's. More null "
                   "samples narrow the difference.")},
        {"Data: small\nT: t\nM: WY\nNull samples: 10,000 R\n;\n",
         at(1, "null samples \"10,000\" is read as 10, 000 (commas separate numbers); write "
               "10000 for one number.")},
        {"Data: small\nT: t\nM: B\nCross-validation: 2,000,000\n;\n",
         at(1, "cross-validation \"2,000,000\" is read as 2, 000, 000 (commas separate "
               "numbers); write 2000000 for one number.")},
        // Four genes need 4 / (B + 1) <= 0.05; the cases close to that bound on both sides.
        {"Data: small\nT: t\nM: B ES\nN: 78\nR: 0.05 0.01\n;\nT: t\nM: B ES\nN: 79\nR: 0.05 b\n;\n",
         at(1, "no gene can be rejected: with 78 null samples the smallest adjusted p-value is "
               "min(1, 4 / (78 + 1)) = 0.05063, above every level; rejecting at 0.05 takes at "
               "least 79 null samples.")},
        {"Data: small\nT: t\nM: WY\nP: 98\nR: 0.01\n;\nT: t\nM: WY\nP: all\nR: 0.01 b\n;\n",
         at(1, "no gene can be rejected: with 98 null samples the smallest adjusted p-value is "
               "1 / (98 + 1) = 0.0101, above every level; rejecting at 0.01 takes at least 99 "
               "null samples.")},
        {"Data: small\nT: t\nM: B\nR: .05 x\n;\nT: t\nM: B\nR: .a\n;\n",
         at(1, "\".05\" is taken as the output title, since only words that begin with a digit "
               "are levels; write \"0.05\" if it is a level.")},
        {"Data: small raw\nT: t\nM: B\n;\n", ""},
        {"Data: zero, raw\nT: t\nM: B\n;\nData: zero\nT: t\nM: B\nR: b\n;\n",
         at(1, "2 genes of zero.marr have values of 0 or below, which have no log2: their "
               "statistics and p-values are undefined.")},
        {"Data: small\nT: t\nM: WY\nPermutations: 10 R\n;\n",
         at(1, "permutations take no second word: \"R\" is ignored; for bootstrap samples write "
               "\"Null samples: 10 R\".")},
        {"Data: small\nT: t\nM: B\n;\nT: KS\nM: B\n;\nT: t\nM: B\n;\n",
         at(3, "its report small_ttest.ub is also that of job 1" + sameReport)},
        {"Data: small\nT: t\nM: B\nR: 0.05 ./small\n;\nT: t\nM: B\n;\nT: t\nM: B\n;\n",
         at(2, "its report small_ttest.ub is also that of job 1" + sameReport) +
             at(3, "its report small_ttest.ub is also that of job 2" + sameReport)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        Write("jobs.txt", c.jobs);
        Run("jobs");
        EXPECT_EQ(errors, c.warnings);
        EXPECT_EQ(output.find("warning"), std::string::npos);
        EXPECT_EQ(Read("jobs.mtlog").find("warning"), std::string::npos);
    }
    Write("jobs.txt", "Data: small\nT: Student\nM: B\n;\n");
    ASSERT_EQ(Run("jobs"), 0);
    const std::string log = Read("jobs.mtlog");
    const std::string report = Read("small_KS.ub");
    Write("jobs.txt", "Data: small\nT: KS\nM: B\n;\n");
    ASSERT_EQ(Run("jobs"), 0);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(Read("jobs.mtlog"), log);
    EXPECT_EQ(Read("small_KS.ub"), report);
}

TEST_F(OrvanelRun, DocumentedWordsAndPlainCountsGetNoWarning) {
    Write("small.marr", "3 3\ng1 1 2 3 4 5 6\ng2 6 5 4 3 2 1\n");
    // The names of each test, then of each procedure, separated by '|'.
    const std::string tests = "t|T|t-test|T-Test|ttest|"
                              "K|S|KS|ks|K-S|Kolmogorov-Smirnov|kolmogorov_smirnov|Kolmogorov|"
                              "Smirnov|"
                              "C|M|CM|CvM|Cramer-von-Mises|Cramer|Mises|"
                              "L|Lp|L1|L2|L9|L 3|Lp 12|"
                              "E|N|E norm|N norm|N-test|Euclidean|"
                              "W|Welch|"
                              "B";
    const std::string procedures = "B|Bonferroni|bonferroni, estimate|"
                                   "W|Y|WY|Westfall-Young|Westfall and Young|Westfall|Young|"
                                   "westfall_young";
    std::string jobs = "Data: small\n";
    int title = 0;
    std::istringstream testNames(tests);
    for (std::string test; std::getline(testNames, test, '|');)
        jobs += "T: " + test + "\nM: B\nR: 0.05 t" + std::to_string(++title) + "\n;\n";
    std::istringstream procedureNames(procedures);
    for (std::string procedure; std::getline(procedureNames, procedure, '|');)
        jobs += "T: t\nM: " + procedure + "\nP: 2\nR: 1 p" + std::to_string(++title) + "\n;\n";
    // Counts and lists of numbers without thousands separators, and seeds, which may be listed
    // with commas; one report per procedure, and a cross-validation job writes its own twice.
    jobs += "T: t\nM: WY\nPermutations: 1000 // once 1,000\n;\n"
            "T: t\nM: B\nNull samples: 100, R\nM: B, estimate\n;\n"
            "T: KS\nM: B\nCross-validation: 20, 1, 2\nSeeds: 1,234,567,890\n;\n";
    Write("jobs.txt", jobs);
    Run("jobs");
    EXPECT_EQ(errors, "");
}

TEST_F(OrvanelRun, BundledJobFilesGetNoWarning) {
    const fs::path source = ORVANEL_SOURCE_DIR;
    for (const fs::path& jobs :
         {source / "examples/example.txt", source / "tests/runner/golden/golden.txt"}) {
        SCOPED_TRACE(jobs.string());
        fs::copy_file(jobs, dir / jobs.filename());
        const fs::path data = fs::path(jobs).replace_extension(".marr");
        fs::copy_file(data, dir / data.filename());
        Run(jobs.stem().string());
        // The golden run's counts are few: the report's figures mark genes of three jobs that
        // the table's p-values, which count the observed assignment too, do not.
        std::string expected;
        if (jobs.stem() == "golden")
            for (const char* job : {"1: the report marks 1 gene", "4: the report marks 3 genes",
                                    "5: the report marks 1 gene"})
                expected += std::string("Orvanel: warning: golden.txt: job ") + job +
                            " at a level that the results table does not: the report's p-values "
                            "are count / null samples, the table's (count + 1) / (null samples + "
                            "1), which counts the observed assignment as one of the null samples; "
                            "the rejections counted on standard output are the table's. More null "
                            "samples narrow the difference.\n";
        EXPECT_EQ(errors, expected);
    }
}

// One line per job on standard output: where it stands in the job file, its report and what each
// level rejects, or why it failed.
TEST_F(OrvanelRun, EveryJobEndsWithALineOnStandardOutput) {
    Write("small.marr", "3 3\ng1 1 2 3 7 8 9\ng2 1 2 3 1 2 3.5\ng3 4 5 6 4.5 5.5 6.5\n");
    Write("jobs.txt", "// first\nData: small\nT: t\nM: B\nR: 0.05 0.5 a\n;\n"
                      "T: Durbin\nM: B\n;\n\nT: KS\nM: WY\nN: 10\nR: 0.5 b\n;\n");
    EXPECT_EQ(Run("jobs"), 2);
    std::istringstream lines(output);
    std::string line;
    const std::string expected[] = {
        "Orvanel: job 1 (line 1) done: a_ttest.ub; rejected at 0.05: 1, 0.5: 1; ",
        "Orvanel: job 2 (line 7) failed: CXOmbrel::Wrong test method!",
        "Orvanel: job 3 (line 11) done: b_KS.uwy; rejected at 0.5: ",
    };
    for (const std::string& start : expected) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    }
    EXPECT_FALSE(std::getline(lines, line));
}

// The progress line is for a person at a terminal: under a pseudo-terminal it is drawn and
// cleared in place, into a file or a pipe nothing of it is written.
TEST_F(OrvanelRun, ProgressLineOnlyOnATerminal) {
    std::string data = "3 3\n";
    for (int g = 1; g <= 50; ++g)
        data += "g" + std::to_string(g) + " 1 2 3 " + std::to_string(g) + " 5 6\n";
    Write("small.marr", data);
    Write("jobs.txt", "Data: small\nT: t\nM: WY\nN: 2000\n;\n");
    EXPECT_EQ(Run("jobs"), 0);
    EXPECT_EQ(errors, "");
    if (std::system("script -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script command";
    const std::string cmd = "cd '" + dir.string() +
                            "' && script -qfec \"'" ORVANEL_EXE
                            "' jobs\" /dev/null > terminal.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string terminal = Read("terminal.txt");
    EXPECT_NE(terminal.find("\rjob 1 of 1: t-test, Westfall and Young: "), std::string::npos)
        << terminal;
    EXPECT_NE(terminal.find("left\x1b[K"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("\r\x1b[KOrvanel: job 1 (line 1) done: small_ttest.uwy"),
              std::string::npos)
        << terminal;
}
