// Tests of CXBackgroundWriter: files written in the order given, each whole, all done by Flush
// and by the end of the writer.
#include "XBackgroundWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
std::string Contents(const std::filesystem::path& file) {
    std::ifstream is(file, std::ios::binary);
    std::stringstream text;
    text << is.rdbuf();
    return text.str();
}

class BackgroundWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orvanel_writer_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};
} // namespace

// Many rewrites of two files, interleaved: each ends with its last text, and nothing else is
// left in the folder, no temporary file.
TEST_F(BackgroundWriterTest, LastRewriteOfEachFileStays) {
    const std::string a = (dir / "a.progress").string();
    const std::string b = (dir / "b.progress").string();
    CXBackgroundWriter writer;
    for (int i = 0; i < 200; ++i) {
        writer.Write(a, "a " + std::to_string(i) + "\r\n");
        if (i % 3 == 0) writer.Write(b, std::string(static_cast<std::size_t>(i), 'b'));
    }
    writer.Flush();
    EXPECT_EQ(Contents(a), "a 199\r\n");
    EXPECT_EQ(Contents(b), std::string(198, 'b'));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST_F(BackgroundWriterTest, EndWritesWhatIsQueued) {
    const std::string a = (dir / "a.progress").string();
    {
        CXBackgroundWriter writer;
        for (int i = 0; i < 50; ++i)
            writer.Write(a, std::to_string(i));
    }
    EXPECT_EQ(Contents(a), "49");
}

// A file that cannot be written fails quietly and the ones after it are still written.
TEST_F(BackgroundWriterTest, FailedWriteDoesNotStopTheQueue) {
    const std::string missing = (dir / "no such folder" / "a.progress").string();
    const std::string b = (dir / "b.progress").string();
    CXBackgroundWriter writer;
    writer.Write(missing, "lost");
    writer.Write(b, "kept");
    writer.Flush();
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(Contents(b), "kept");
}
