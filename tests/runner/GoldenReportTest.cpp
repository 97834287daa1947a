// Whole runs of Orvanel checked byte for byte: the golden run, whose log, reports and results
// tables' p-values tests/runner/golden/make_golden.py works out independently of the program, and
// the bundled example.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The columns gene, raw_p, adj_p, count and null_samples of a results table, tab-separated.
std::string PValueColumns(const std::string& table) {
    std::istringstream in(table);
    std::string header;
    std::getline(in, header);
    std::vector<std::string> names;
    std::istringstream fields(header);
    for (std::string name; std::getline(fields, name, '\t');)
        names.push_back(name);
    const auto at = [&](const char* name) {
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                        names.begin());
    };
    const std::size_t kept[] = {at("gene"), at("raw_p"), at("adj_p"), at("count"),
                                at("null_samples")};
    std::string out = "gene\traw_p\tadj_p\tcount\tnull_samples\n";
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        for (std::size_t k = 0; k < 5; ++k)
            out += (k > 0 ? "\t" : "") + (kept[k] < cells.size() ? cells[kept[k]] : "?");
        out += "\n";
    }
    return out;
}

class GoldenRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvanel-golden-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Copies the inputs into the test folder and runs Orvanel on the job file title there.
    int Run(const fs::path& from, const std::string& title, const char* data,
            const std::string& options = "") {
        fs::copy_file(from / (title + ".txt"), dir / (title + ".txt"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(from / data, dir / data, fs::copy_options::overwrite_existing);
        const std::string cmd = "cd '" + dir.string() + "' && '" ORVANEL_EXE "' " + options + " " +
                                title + " > /dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};
} // namespace

// With any number of threads evaluating the null samples.
TEST_F(GoldenRun, LogAndReportsMatchTheWorkedOutFiles) {
    const fs::path golden = fs::path(ORVANEL_SOURCE_DIR) / "tests/runner/golden";
    for (const char* threads : {"1", "2", "3", "8"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        // One job fails, so the run says so in its exit status.
        ASSERT_EQ(Run(golden, "golden", "golden.marr", std::string("--threads ") + threads), 2);
        for (const char* name :
             {"golden.mtlog", "wy_ttest.uwy", "ks_KS.ub", "es_ttest.ub", "cv_ttest.uwy"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(fs::exists(dir / name));
            EXPECT_EQ(ReadFile(dir / name), ReadFile(golden / name));
        }
        // Over random null samples the table's p-values count the observed assignment too.
        for (const char* report : {"wy_ttest.uwy", "es_ttest.ub", "cv_ttest.uwy"}) {
            SCOPED_TRACE(report);
            EXPECT_EQ(PValueColumns(ReadFile(dir / (std::string(report) + ".tsv"))),
                      ReadFile(golden / (std::string(report) + ".pvalues")));
        }
        // The time lines vary; the step line ends the file.
        const std::string progress = ReadFile(dir / "wy_ttest.progress");
        EXPECT_EQ(progress.rfind("Program started at: ", 0), 0u);
        const std::string last = "\r\nStep 101 of 101\r\n";
        ASSERT_GE(progress.size(), last.size());
        EXPECT_EQ(progress.substr(progress.size() - last.size()), last);
    }
}

namespace {
// The files of a run folder but the progress files, with the wall time of job records left out.
// A progress file tells a job's speed, not its results: a job rewrites it every so many null
// samples, a number estimated from the time its statistics took, so that on a busy machine the
// last step written, or whether one is written at all, differs from run to run.
std::map<std::string, std::string> Outputs(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory() || entry.path().extension() == ".progress") continue;
        const std::string name = entry.path().filename().string();
        std::istringstream in(ReadFile(entry.path()));
        std::string kept;
        std::string line;
        while (std::getline(in, line))
            if (line.find("wall_time") == std::string::npos) kept += line + "\n";
        files[name] = kept;
    }
    return files;
}
} // namespace

TEST_F(GoldenRun, EveryThreadCountWritesTheSameFiles) {
    const fs::path inputs = dir / "inputs";
    fs::create_directory(inputs);
    // Every test, every procedure, permutations and bootstrap, estimated and exact p-values, and
    // cross-validation, on the bundled example's data.
    fs::copy_file(fs::path(ORVANEL_SOURCE_DIR) / "tests/runner/every/every.txt",
                  inputs / "every.txt");
    fs::copy_file(fs::path(ORVANEL_SOURCE_DIR) / "examples/example.marr", inputs / "example.marr");
    std::map<std::string, std::string> one;
    for (const char* threads : {"1", "2", "3", "8"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            if (!entry.is_directory()) fs::remove(entry.path());
        ASSERT_EQ(Run(inputs, "every", "example.marr", std::string("-j ") + threads), 0);
        const auto files = Outputs(dir);
        if (one.empty()) {
            one = files;
            EXPECT_GE(one.size(), 12u * 4 + 1); // report, table, record, picture; the log
            continue;
        }
        ASSERT_EQ(files.size(), one.size());
        for (const auto& [name, text] : one) {
            SCOPED_TRACE(name);
            ASSERT_EQ(files.count(name), 1u);
            EXPECT_EQ(files.at(name), text);
        }
    }
}

TEST_F(GoldenRun, BundledExampleRunsAllItsJobs) {
    const fs::path examples = fs::path(ORVANEL_SOURCE_DIR) / "examples";
    ASSERT_EQ(Run(examples, "example", "example.marr"), 0);
    const std::string log = ReadFile(dir / "example.mtlog");
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    for (const char* name : {"example_ttest.uwy", "example_KS.ub", "example_cv_ttest.uwy"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    // The 20 truly shifted genes lead the t-test ranking.
    std::istringstream report(ReadFile(dir / "example_ttest.uwy"));
    std::string line;
    std::getline(report, line);
    for (int row = 1; row <= 20; ++row) {
        ASSERT_TRUE(std::getline(report, line));
        std::istringstream fields(line);
        int position = 0;
        int gene = 0;
        fields >> position >> gene;
        EXPECT_LE(gene, 20) << line;
    }
}
