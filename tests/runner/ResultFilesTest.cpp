// The tidy results table and the job record beside every report: columns against values worked
// out independently (tests/runner/golden/make_results_table.py), and against the report itself.
#include "RunnerFixture.h"

#include "XSafeFile.h"
#include "XSha256.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {
using Fields = std::vector<std::string>;

std::vector<Fields> Split(const std::string& text, char row, char column) {
    std::vector<Fields> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line, row)) {
        Fields fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, column))
            fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

// The report's rows: its header and one row per gene, before the blank line that ends the table.
std::vector<Fields> ReportRows(const std::string& report) {
    std::vector<Fields> rows;
    for (Fields& row : Split(report, '\n', '\t')) {
        if (row.empty() || row[0] == "\r") break;
        for (std::string& f : row)
            while (!f.empty() && (f.back() == '\r' || f.back() == ' '))
                f.pop_back();
        for (std::string& f : row)
            f.erase(0, f.find_first_not_of(' '));
        rows.push_back(row);
    }
    return rows;
}

struct ExpectedRow {
    int rank, index;
    const char* gene;
    double meanA, meanB, lfc, statistic, signedStatistic, raw, adj, holm, bh, by;
};

// Printed by tests/runner/golden/make_results_table.py.
const ExpectedRow kExactTTest[] = {
    {1, 1, "GA", 71.694656251809121, 512.36065731198562, -2.8300000000000001, 10.111442854298536,
     -10.111442854298536, 0.0005383914007794921, 0.0021535656031179684, 0.0021535656031179684,
     0.0021535656031179684, 0.0044865950064957669},
    {2, 3, "GC", 949.81648169554239, 207.686974375228, 2.1966666666666681, 7.9763145565890872,
     7.9763145565890872, 0.0013389093762823379, 0.0053556375051293514, 0.0040167281288470136,
     0.0026778187525646757, 0.0055787890678430738},
    {3, 4, "GD", 47.151043142039072, 71.01688571412592, -0.59333333333333371, 1.7853641507842135,
     -1.7853641507842135, 0.14875164633865046, 0.59500658535460182, 0.29750329267730091,
     0.19833552845153393, 0.41319901760736227},
    {4, 2, "GB", 153.03239569480834, 141.0123151839588, 0.11666666666666714, 0.67608398312547602,
     0.67608398312547602, 0.53606149695519978, 1, 0.53606149695519978, 0.53606149695519978, 1},
};

void ExpectNear(const std::string& field, double expected, double relative) {
    const double value = std::strtod(field.c_str(), nullptr);
    EXPECT_NEAR(value, expected, relative * std::max(1.0, std::fabs(expected))) << field;
}
} // namespace

TEST_F(RunnerTest, ResultsTableMatchesIndependentValues) {
    RunJobs("Data: small\nT: t\nM: B\n;\n");
    const std::string text = Read("small_ttest.ub.tsv");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::vector<Fields> rows = Split(text, '\n', '\t');
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0],
              (Fields{"rank", "index", "gene", "mean_normal", "mean_tumour", "log2_fold_change",
                      "statistic", "signed_statistic", "raw_p", "adj_p", "holm", "bh", "by"}));
    for (const ExpectedRow& e : kExactTTest) {
        SCOPED_TRACE(e.gene);
        const Fields& row = rows[static_cast<std::size_t>(e.rank)];
        ASSERT_EQ(row.size(), 13u);
        EXPECT_EQ(row[0], std::to_string(e.rank));
        EXPECT_EQ(row[1], std::to_string(e.index));
        EXPECT_EQ(row[2], e.gene);
        const double values[] = {e.meanA, e.meanB, e.lfc,  e.statistic, e.signedStatistic,
                                 e.raw,   e.adj,   e.holm, e.bh,        e.by};
        // The closed-form p-values lose a few digits to cancellation.
        for (std::size_t c = 0; c < 10; ++c)
            ExpectNear(row[c + 3], values[c], c < 5 ? 1e-13 : 1e-9);
    }
}

// Whatever the job, the table's ranks, genes and counts are the report's; its adjusted p-values
// are the report's where they are exact or come from a complete enumeration, and over random null
// samples follow from the report's counts with the observed assignment counted as a sample.
TEST_F(RunnerTest, ResultsTableAgreesWithTheReport) {
    enum class Form { Report, StepDown, Bonferroni };
    const struct {
        const char* job;
        const char* report;
        Form form;
    } cases[] = {
        {"T: t\nM: WY\nP: 50\n", "small_ttest.uwy", Form::StepDown},
        {"T: W\nM: WY\nN: 40 R\n", "small_W.uwy", Form::StepDown},
        {"T: KS\nM: B\n", "small_KS.ub", Form::Report},
        {"T: C\nM: B ES\nN: 30\n", "small_CM.ub", Form::Bonferroni},
        {"T: t\nM: B ES\nN: 7 R\n", "small_ttest.ub", Form::Bonferroni},
        {"T: E\nM: WY\nN: 20\n", "small_E.uwy", Form::StepDown},
        {"T: t\nM: WY\nN: 30\nC: 4\nR: 0.05 0.5/0.6\n", "small_ttest.uwy", Form::StepDown},
        {"T: t\nM: WY\nP: all\n", "small_ttest.uwy", Form::Report},
        {"T: KS\nM: B ES\nP: all\n", "small_KS.ub", Form::Report},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        RunJobs(std::string("Data: small\n") + c.job + ";\n");
        const std::vector<Fields> report = ReportRows(Read(c.report));
        const std::vector<Fields> table = Split(Read(std::string(c.report) + ".tsv"), '\n', '\t');
        ASSERT_EQ(table.size(), report.size());
        const Fields& header = table[0];
        const auto column = [&](const std::string& name) {
            return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                            header.begin());
        };
        const bool exact = std::string(c.report).find(".ub") != std::string::npos &&
                           std::string(c.job).find("ES") == std::string::npos;
        EXPECT_EQ(column("count") < header.size(), !exact);
        double stepDown = 0;
        for (std::size_t r = 1; r < table.size(); ++r) {
            const Fields& t = table[r];
            const Fields& p = report[r];
            ASSERT_EQ(t.size(), header.size());
            EXPECT_EQ(t[0], p[0]);
            EXPECT_EQ(t[1], p[1]);
            EXPECT_EQ(t[2], p[2]);
            std::string adjusted = p[7];
            while (!adjusted.empty() && adjusted.back() == '*')
                adjusted.pop_back();
            const double adjP = std::strtod(t[column("adj_p")].c_str(), nullptr);
            if (c.form != Form::Report) {
                // The report's "count/null samples".
                const double count = std::strtod(p[8].c_str(), nullptr);
                const double b = std::strtod(p[8].substr(p[8].find('/') + 1).c_str(), nullptr);
                const double share = (count + 1) / (b + 1);
                stepDown = std::max(stepDown, share);
                EXPECT_EQ(adjP, c.form == Form::StepDown ? stepDown : std::min(1.0, 4 * share));
                if (c.form == Form::Bonferroni) {
                    EXPECT_EQ(std::strtod(t[column("raw_p")].c_str(), nullptr), share);
                }
            } else if (adjusted.back() == 'U') {
                EXPECT_EQ(t[column("adj_p")], "1");
            } else {
                ExpectNear(t[column("adj_p")], std::strtod(adjusted.c_str(), nullptr), 1e-7);
            }
            EXPECT_GT(adjP, 0);
            if (!exact) {
                EXPECT_EQ(t[column("count")] + "/" + t[column("null_samples")], p[8]);
            }
            if (header.size() > column("rejects_0.05")) {
                std::string rejects = p[9];
                if (rejects.back() == '+') rejects.pop_back();
                EXPECT_EQ(t[column("rejects_0.05")] + "/4", rejects);
            }
        }
    }
}

TEST_F(RunnerTest, JobRecordSaysHowTheJobRan) {
    RunJobs("// first\nData: small raw\nT: L 3\nM: B\nR: 0.05 run\n;\n"
            "T: t\nM: WY\nN: 25 R\nC: 3 1 2\nS: 1 2 3 4\nR: 0.1/0.9 cv\n;\n");
    const std::string first = Read("run_L3.ub.json");
    for (const char* part :
         {"\"job\": {\"number\": 1, \"first_line\": 1, \"job_file\": \"jobs.txt\"}",
          "\"data\": {\"file\": \"small.marr\", \"genes\": 4, \"group_a\": {\"name\": \"Normal\", "
          "\"arrays\": 3}, \"group_b\": {\"name\": \"Tumour\", \"arrays\": 3}, \"taken_to_log2\": "
          "true}",
          "\"test\": {\"name\": \"L_3 test\", \"code\": \"L3\"}", "\"procedure\": \"Bonferroni\"",
          "\"p_values\": \"exact\"", "\"null_samples\": null", "\"cross_validation\": null",
          "\"seeds\": [12, 34, 56, 78]", "\"levels\": [{\"level\": 0.05, \"text\": \"0.05\"}]",
          "\"output_files\": {\"report\": \"run_L3.ub\", \"table\": \"run_L3.ub.tsv\", \"record\": "
          "\"run_L3.ub.json\", \"picture\": \"run_L3.ub.svg\", \"progress\": null}",
          "\"version\": \"" ORVANEL_VERSION "\""})
        EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
    const std::string second = Read("cv_ttest.uwy.json");
    for (const char* part :
         {"\"job\": {\"number\": 2, \"first_line\": 7,", "\"procedure\": \"Westfall and Young\"",
          "\"p_values\": \"estimated\"",
          "\"null_samples\": {\"count\": 25, \"bootstrap\": true, \"complete_enumeration\": false}",
          "\"cross_validation\": {\"samples\": 3, \"left_out_a\": 1, \"left_out_b\": 2}",
          "\"seeds\": [1, 2, 3, 4]", "{\"level\": 0.1, \"text\": \"0.1\", \"share\": 0.9}",
          "\"progress\": \"cv_ttest.progress\"", "\"wall_time_seconds\": "})
        EXPECT_NE(second.find(part), std::string::npos) << part << "\n" << second;
    // Both are JSON documents, where a reader is at hand to tell.
    if (std::system("python3 -c '' > /dev/null 2>&1") != 0) return;
    for (const char* name : {"run_L3.ub.json", "cv_ttest.uwy.json"})
        EXPECT_EQ(std::system(("python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " +
                               (dir / name).string())
                                  .c_str()),
                  0)
            << name;
}

// Names with quotes, backslashes and control characters stay valid JSON and a whole table field.
TEST_F(RunnerTest, NamesAreEscapedInTheRecordAndKeptWholeInTheTable) {
    Write("odd.marr", "1 Ctl\"1 1 Trt\\2\ng\"x 1 2\ng2 3 5\n");
    RunJobs("Data: odd\nT: t\nM: B\n;\n");
    const std::string record = Read("odd_ttest.ub.json");
    EXPECT_NE(record.find("{\"name\": \"Ctl\\\"1\", \"arrays\": 1}"), std::string::npos) << record;
    EXPECT_NE(record.find("{\"name\": \"Trt\\\\2\", \"arrays\": 1}"), std::string::npos) << record;
    const std::string table = Read("odd_ttest.ub.tsv");
    EXPECT_EQ(table.rfind("rank\tindex\tgene\tmean_ctl_1\tmean_trt_2\t", 0), 0u) << table;
    EXPECT_NE(table.find("\tg\"x\t"), std::string::npos);
}

// The picture goes beside the report from the same results: one titled point per gene of the
// table, and after cross-validation the stability cells too.
TEST_F(RunnerTest, PictureIsWrittenBesideTheReport) {
    RunJobs("Data: small\nT: t\nM: WY\nN: 30\nC: 4\nR: 0.05 0.5/0.6\n;\nT: KS\nM: B\n;\n");
    for (const char* report : {"small_ttest.uwy", "small_KS.ub"}) {
        SCOPED_TRACE(report);
        const std::string picture = Read(std::string(report) + ".svg");
        ASSERT_EQ(picture.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        EXPECT_EQ(picture.substr(picture.size() - 7), "</svg>\n");
        const std::vector<Fields> table = Split(Read(std::string(report) + ".tsv"), '\n', '\t');
        for (std::size_t r = 1; r < table.size(); ++r) {
            const std::string title = "<title>" + table[r][2] + "\n";
            const std::size_t at = picture.find(title);
            EXPECT_NE(at, std::string::npos) << title;
            EXPECT_EQ(picture.find(title, at + 1), std::string::npos) << title;
        }
        EXPECT_EQ(picture.find("id=\"stability\"") != std::string::npos,
                  std::string(report) == "small_ttest.uwy");
    }
}

// A picture that cannot be written fails its job as the report would, naming the file.
TEST_F(RunnerTest, PictureThatCannotBeWrittenFailsTheJob) {
    fs::create_directory(dir / "small_ttest.ub.svg");
    const std::string log = RunJobs("Data: small\nT: t\nM: B\n;\n");
    EXPECT_NE(log.find(ExceptionLine("CXOmbrel::Can't write the report file: small_ttest.ub.svg")),
              std::string::npos)
        << log;
}

namespace {
// A string field of the record: its first `"key": "value"`.
std::string RecordField(const std::string& record, const std::string& key) {
    const std::string head = "\"" + key + "\": \"";
    const std::size_t at = record.find(head);
    if (at == std::string::npos) return "";
    const std::size_t from = at + head.size();
    return record.substr(from, record.find('"', from) - from);
}

const char* const kSetSuffixes[] = {"", ".tsv", ".svg", ".json"};
} // namespace

// The record lists the SHA-256 of each file saved with it, as sha256sum gives them, and whether
// the cross-validation pass still had to run.
TEST_F(RunnerTest, RecordListsTheChecksumsOfItsSetAndTheCrossValidationState) {
    RunJobs("Data: small\nT: t\nM: WY\nN: 30\nC: 4\nR: 0.05 cv\n;\nT: KS\nM: B\n;\n");
    const struct {
        const char* report;
        const char* state;
    } cases[] = {{"cv_ttest.uwy", "done"}, {"small_KS.ub", "none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const std::string report = c.report;
        const std::string record = Read(report + ".json");
        EXPECT_NE(record.find(std::string("\"cross_validation_state\": \"") + c.state + "\""),
                  std::string::npos)
            << record;
        const std::size_t sums = record.find("\"sha256\": {");
        ASSERT_NE(sums, std::string::npos) << record;
        const std::string listed = record.substr(sums);
        EXPECT_EQ(RecordField(listed, "report"), Sha256Hex(Read(report)));
        EXPECT_EQ(RecordField(listed, "table"), Sha256Hex(Read(report + ".tsv")));
        EXPECT_EQ(RecordField(listed, "picture"), Sha256Hex(Read(report + ".svg")));
    }
}

// A file of the set that cannot be replaced fails the job naming it, before any file of the
// set is touched: the earlier report, table, picture and record stay a whole set.
TEST_F(RunnerTest, SetThatCannotBeSavedKeepsTheEarlierSetWhole) {
    const std::string report = "small_ttest.ub";
    for (std::size_t blocked = 0; blocked < std::size(kSetSuffixes); ++blocked) {
        const std::string name = report + kSetSuffixes[blocked];
        SCOPED_TRACE(name);
        RunJobs("Data: small\nT: t\nM: B\n;\n");
        std::vector<std::string> earlier;
        for (const char* suffix : kSetSuffixes)
            earlier.push_back(Read(report + suffix));
        fs::remove(dir / name);
        fs::create_directory(dir / name);
        // Other seeds change the report's text.
        const std::string log = RunJobs("Data: small\nT: t\nM: B\nS: 1 2 3 4\n;\n");
        EXPECT_NE(log.find(ExceptionLine("CXOmbrel::Can't write the report file: " + name)),
                  std::string::npos)
            << log;
        for (std::size_t i = 0; i < std::size(kSetSuffixes); ++i) {
            if (i == blocked) continue;
            EXPECT_EQ(Read(report + kSetSuffixes[i]), earlier[i]) << kSetSuffixes[i];
        }
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find("orvanel-tmp"), std::string::npos)
                << e.path();
        fs::remove(dir / name);
    }
}

// Each kill of a run leaves at most one temporary file per file it was writing; the next job
// that writes those files removes them, and leaves a live run's alone.
TEST_F(RunnerTest, JobRemovesTheTemporaryFilesThatKilledRunsLeft) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    std::vector<std::string> stale;
    for (const char* file : {"small_ttest.uwy", "small_ttest.uwy.tsv", "small_ttest.uwy.svg",
                             "small_ttest.uwy.json", "small_ttest.progress"})
        for (unsigned kill = 1; kill <= 5; ++kill)
            stale.push_back(CXSafeFile::TemporaryName(file, child, kill));
    const std::string live = CXSafeFile::TemporaryName("small_ttest.uwy", getppid(), 1);
    for (const std::string& name : stale)
        Write(name, "partial");
    Write(live, "partial");
    RunJobs("Data: small\nT: t\nM: WY\nN: 30\n;\n");
    for (const std::string& name : stale)
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists(live));
}

namespace {
// A job's files as a comparison should see them: the record without the lines that tell where
// the job stood and how long it took.
std::string Comparable(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    std::string line;
    while (std::getline(in, line))
        if (line.find("\"job\":") == std::string::npos &&
            line.find("wall_time") == std::string::npos)
            kept += line + "\n";
    return kept;
}
} // namespace

// With "fresh" on its Seeds line a job gives the same files alone and wherever it stands in a
// job file; without it, the jobs before it move its stream.
TEST_F(RunnerTest, FreshStreamMakesAJobIndependentOfItsPlace) {
    const auto job = [](const char* seedsWord) {
        return std::string("Data: small\nT: t\nM: WY\nP: 40\nSeeds: 1 2 3 4") + seedsWord +
               "\nR: 0.05 0.5 f\n;\n";
    };
    const std::string before[] = {
        "",
        "Data: small\nT: t\nM: WY\nP: 30\nR: a\n;\n",
        "Data: small\nT: KS\nM: B\n;\nT: t\nM: B ES\nN: 25 R\nR: b\n;\nT: W\nM: WY\nN: 7\nR: "
        "c\n;\n",
    };
    const char* const files[] = {"f_ttest.uwy", "f_ttest.uwy.tsv", "f_ttest.uwy.svg",
                                 "f_ttest.uwy.json"};
    for (const char* word : {" fresh", ""}) {
        SCOPED_TRACE(word);
        std::vector<std::vector<std::string>> runs;
        for (const std::string& first : before) {
            // After the job, too: a job that follows must not change it either.
            RunJobs(first + job(word) + "T: KS\nM: B\nR: d\n;\n");
            std::vector<std::string> texts;
            for (const char* name : files)
                texts.push_back(Comparable(Read(name)));
            runs.push_back(texts);
        }
        const bool fresh = *word != 0;
        EXPECT_NE(runs[0][3].find(fresh ? "\"stream\": \"fresh\"" : "\"stream\": \"continued\""),
                  std::string::npos)
            << runs[0][3];
        for (std::size_t place = 1; place < runs.size(); ++place)
            for (std::size_t f = 0; f < runs[0].size(); ++f) {
                SCOPED_TRACE(files[f]);
                if (fresh) {
                    EXPECT_EQ(runs[place][f], runs[0][f]);
                } else if (f == 1) {
                    EXPECT_NE(runs[place][f], runs[0][f]); // the counts moved
                }
            }
    }
}

// A permutation moves the arrays whatever the genes, so a job on one gene alone draws the null
// samples of the whole job; its report's count is then the gene's marginal count, and with one
// gene its Westfall and Young count too. The table's raw p-value of each gene is that count plus
// one over the null samples plus one.
TEST_F(RunnerTest, ResampledRawPValuesCountTheObservedAssignment) {
    const char* const settings = "T: t\nM: WY\nP: 37\nSeeds: 5 6 7 8 fresh\nR: 0.05 0.5\n";
    RunJobs(std::string("Data: small\n") + settings + ";\n");
    const std::vector<Fields> table = Split(Read("small_ttest.uwy.tsv"), '\n', '\t');
    ASSERT_EQ(table.size(), 5u);
    std::istringstream data(kSmallData);
    std::string header;
    std::getline(data, header);
    for (std::string line; std::getline(data, line);) {
        const std::string gene = line.substr(0, line.find(' '));
        SCOPED_TRACE(gene);
        Write("one.marr", header + "\n" + line + "\n");
        RunJobs(std::string("Data: one\n") + settings + ";\n");
        const std::vector<Fields> alone = ReportRows(Read("one_ttest.uwy"));
        ASSERT_EQ(alone.size(), 2u);
        const double count = std::strtod(alone[1][8].c_str(), nullptr);
        const auto row = std::find_if(table.begin() + 1, table.end(),
                                      [&](const Fields& f) { return f[2] == gene; });
        ASSERT_NE(row, table.end());
        EXPECT_EQ(std::strtod((*row)[8].c_str(), nullptr), (count + 1) / 38);
    }
}
