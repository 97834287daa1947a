// Benchmark of the line readers on a 100 MB job-style file with CR LF line ends, generated in a
// temporary directory at start-up and removed at the end.
#include "XTextReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::string g_path;
std::int64_t g_bytes = 0;

// One job of the usual kinds of lines, a comment and a blank line included.
std::string Job(long n) {
    const std::string id = std::to_string(n);
    return "// job " + id +
           ": rank test with step-down adjustment\r\n"
           "Data file: expression_set_" +
           id +
           " L\r\n"
           "Test method: KS\r\n"
           "Multiple testing procedure: WY estimate\r\n"
           "Null samples: 10000, replacement\r\n"
           "Cross-validation: 20 1 1\r\n"
           "Reports: result_" +
           id +
           " 0.01, 0.05, 0.10\r\n"
           "Seeds: 12 34 56 78\r\n"
           "\r\n"
           ";\r\n";
}

bool WriteJobFile(const std::string& path, std::int64_t target) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    for (long n = 1; g_bytes < target; ++n) {
        chunk += Job(n);
        if (chunk.size() >= (1u << 20)) {
            out << chunk;
            g_bytes += static_cast<std::int64_t>(chunk.size());
            chunk.clear();
        }
    }
    return static_cast<bool>(out);
}

// The job runner's way: the whole file becomes one queue of lines.
void BM_ReadJobList(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(g_path, std::ios::binary);
        CXTextReader reader;
        reader.ReadFirstLine(in, "\r\n", 10);
        while (!in.eof())
            reader.ReadNextLine(in, "\r\n", 10);
        benchmark::DoNotOptimize(reader.CountStrings());
    }
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

// The data file reader's way: one line of fields at a time, drained before the next.
void BM_ReadFieldsPerLine(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(g_path, std::ios::binary);
        CXTextReader reader;
        reader.ReadFirstLine(in, " ,;\t\r\n", 10);
        long fields = 0;
        while (!in.eof()) {
            while (reader.CountStrings() > 0) {
                benchmark::DoNotOptimize(reader.GetNextString());
                ++fields;
            }
            reader.ReadNextLine(in, " ,;\t\r", 10);
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

// Whole lines, line ends kept.
void BM_ReadWholeLines(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(g_path, std::ios::binary);
        CXTextReader reader;
        in >> reader;
        benchmark::DoNotOptimize(reader.CountStrings());
    }
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

BENCHMARK(BM_ReadJobList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadFieldsPerLine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadWholeLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string dir = (std::filesystem::temp_directory_path() / "orvanel_bench_XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    g_path = dir + "/jobs.txt";
    const bool written = WriteJobFile(g_path, std::int64_t{100} << 20);
    if (written) {
        benchmark::AddCustomContext("job file bytes", std::to_string(g_bytes));
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::fprintf(stderr, "cannot write %s\n", g_path.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    benchmark::Shutdown();
    return written ? 0 : 1;
}
