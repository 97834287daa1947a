// The import command and a job that reads a matrix directly: refusals on standard error with
// exit status 1 and no file; an imported data file that a job reads to the same report as the
// matrix itself.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
class ImportCommand : public ProgramRun {
  protected:
    void SetUp() override {
        ProgramRun::SetUp();
        std::ostringstream csv;
        csv << "\"\",\"symbol\",\"T1\",\"N1\",\"T2\",\"N2\",\"T3\",\"N3\",\"X1\"\r\n";
        for (int g = 1; g <= 30; ++g) {
            csv << "\"gene " << g << "\",\"s" << g << "\"";
            for (int s = 1; s <= 7; ++s)
                csv << "," << (g * 37 % 11 + s * (g <= 5 && s % 2 ? 9 : 1) + g % 3 + 10) << "."
                    << (g * s % 97);
            csv << "\r\n";
        }
        csv << "\"gene 31\",\"s31\",1,NA,3,4,5,6,7\r\n";
        Write("expr.csv", csv.str());
        Write("sheet.csv",
              "sample,group\nN1,normal\nN2,normal\nN3,normal\nT1,tumour\nT2,tumour\nT3,"
              "tumour\nX1,other\n");
    }
};

TEST_F(ImportCommand, RefusalsGoToStandardErrorWithStatusOneAndNoFile) {
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"import expr.csv --samples sheet.csv --groups normal,tumour -o out.marr",
         "Missing value in line 32, column 4 (N1)"},
        {"import expr.csv --samples sheet.csv --groups normal,treated --missing drop -o out.marr",
         "Group treated has no samples"},
        {"import expr.csv --samples none.csv --groups normal,tumour -o out.marr",
         "Can't open the sample file: none.csv"},
        {"import expr.csv --samples sheet.csv --groups normal -o out.marr",
         "--groups takes two groups"},
        {"import expr.csv --samples sheet.csv --groups normal,tumour", "-o is missing"},
        {"import expr.csv --samples sheet.csv --groups normal,tumour --fast -o out.marr",
         "unknown option --fast"},
        {"import expr.csv --samples sheet.csv --groups normal,tumour --missing drop -o "
         "nofolder/out.marr",
         "Can't write the data file: nofolder/out.marr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run(c.args), 1);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(dir / "out.marr"));
    }
}

// The same job over the matrix and over its imported data file: the reports differ in the data
// file's name alone, and the records list the samples.
TEST_F(ImportCommand, AJobOverTheMatrixReportsAsOverTheImportedFile) {
    ASSERT_EQ(Run("import expr.csv --samples sheet.csv --groups normal,tumour --missing drop "
                  "-o imported.marr"),
              0)
        << errors;
    EXPECT_NE(errors.find("dropped 1 genes"), std::string::npos);
    const std::string imported = Read("imported.marr");
    EXPECT_EQ(imported.substr(0, imported.find('\r')), "3  3  normal   tumour");
    EXPECT_EQ(imported.find("\"gene_1\""), std::string::npos);
    EXPECT_NE(imported.find("\r\ngene_1 "), std::string::npos);

    const std::string job = "Test method: t\nAdjustment: Westfall-Young\nPermutations: 200\n"
                            "Cross-validation: 5\n";
    // Two runs, since a job's null samples go on from the stream the previous job left.
    Write("direct.txt", "Data file: expr.csv, raw\nGroups: sheet.csv normal tumour\n"
                        "Undefined values: drop\n" +
                            job + "Report: 0.05 direct\n;\n");
    Write("viaimport.txt", "Data file: imported raw\n" + job + "Report: 0.05 viaimport\n;\n");
    ASSERT_EQ(Run("direct"), 0) << errors;
    EXPECT_NE(errors.find("dropped 1 of the genes of expr.csv"), std::string::npos) << errors;
    ASSERT_EQ(Run("viaimport"), 0) << errors;
    std::string direct = Read("direct_ttest.uwy");
    const std::string via = Read("viaimport_ttest.uwy");
    ASSERT_FALSE(direct.empty());
    const std::size_t at = direct.find("Data file: expr.csv\r\n");
    ASSERT_NE(at, std::string::npos);
    direct.replace(at, 19, "Data file: imported.marr");
    EXPECT_EQ(direct, via);
    EXPECT_EQ(Read("direct_ttest.uwy.tsv"), Read("viaimport_ttest.uwy.tsv"));
    const std::string record = Read("direct_ttest.uwy.json");
    EXPECT_NE(record.find("\"samples\": {\"group_a\": [\"N1\", \"N2\", \"N3\"], \"group_b\": "
                          "[\"T1\", \"T2\", \"T3\"], \"left_out\": [\"X1\"], "
                          "\"columns_left_out\": [\"symbol\"], "
                          "\"genes_dropped_for_missing_values\": 1}"),
              std::string::npos)
        << record;
    EXPECT_EQ(Read("viaimport_ttest.uwy.json").find("\"samples\": {\"group_a"), std::string::npos);
}

// A data file named after the matrix wins, as it always did; a comment line beginning with a
// letter the matrix lines use changes nothing in a job over a data file.
TEST_F(ImportCommand, DataFilesKeepTheirPrecedence) {
    Write("expr.csv.marr", "2 2\nx1 1 2 3 4\nx2 4 3 2 1\n");
    Write("jobs.txt", "Data file: expr.csv\nGroups of arrays: nothing here\nTest method: t\n"
                      "Adjustment: Bonferroni\n;\n");
    ASSERT_EQ(Run("jobs"), 0) << errors;
    const std::string report = Read("expr.csv_ttest.ub");
    EXPECT_NE(report.find("Data file: expr.csv.marr\r\n"), std::string::npos);
    EXPECT_NE(report.find("x1"), std::string::npos);
}

TEST_F(ImportCommand, AMatrixWithoutGroupsFailsItsJob) {
    Write("jobs.txt", "Data file: expr.csv\nTest method: t\nAdjustment: Bonferroni\n;\n");
    EXPECT_EQ(Run("jobs"), 2);
    EXPECT_NE(Read("jobs.mtlog")
                  .find("The matrix expr.csv needs a line 'Groups: SHEET GROUP_A "
                        "GROUP_B'."),
              std::string::npos);
}
} // namespace
