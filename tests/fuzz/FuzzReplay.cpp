// Replays one fuzz target's seeds and the inputs that once failed it, through the target's own
// entry point, so that the normal test suite keeps every fault the fuzzers found fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size);

namespace {
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReplayFolder(const char* kind) {
    const fs::path folder = fs::path(ORVANEL_FUZZ_DIR) / kind / ORVANEL_FUZZ_TARGET;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    const std::vector<fs::path> files = FilesIn(folder);
    EXPECT_FALSE(files.empty()) << folder;
    for (const fs::path& file : files) {
        // A crash ends the program before any failure is reported: the last name printed is the
        // input that crashed.
        std::fprintf(stderr, "replaying %s\n", file.c_str());
        std::fflush(stderr);
        const std::string input = Contents(file);
        try {
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()),
                                   input.size());
        } catch (const std::exception& e) {
            ADD_FAILURE() << file << ": " << e.what();
        } catch (...) {
            ADD_FAILURE() << file << ": an exception of unknown type";
        }
    }
}
} // namespace

TEST(FuzzReplay, Seeds) {
    ReplayFolder("corpus");
}

TEST(FuzzReplay, Regression) {
    ReplayFolder("regression");
}
