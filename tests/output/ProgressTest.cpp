// Tests of CXProgress driven by a hand-set clock: the update rate, the step count across
// cross-validation samples, the end-time estimate and the progress file, byte for byte.
#include "XProgress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
constexpr std::time_t kStart = 1000000000; // Sun Sep  9 01:46:40 2001 UTC

class ProgressTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The ctime texts below are those of UTC.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orvanel_progress_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        file = CXString((dir / "job.progress").string().c_str());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A job of `total` steps started at kStart, with the clock then moved on by `seconds`.
    void Start(int total, int seconds) {
        progress.SetTotal(total);
        now = kStart;
        progress.SetTimeStarted();
        now += seconds;
    }

    std::string Contents() const {
        std::ifstream is(file.GetPChar(), std::ios::binary);
        std::stringstream text;
        text << is.rdbuf();
        return text.str();
    }
    bool Exists() const { return std::filesystem::exists(file.GetPChar()); }

    std::time_t now = kStart;
    CXProgress progress{10000, [this] { return now; }};
    std::filesystem::path dir;
    CXString file;
};
} // namespace

TEST_F(ProgressTest, UpdateRateFollowsTheTimeOfTheFirstStep) {
    struct Case {
        int seconds;
        int n;
        int rate;
    };
    const Case cases[] = {
        {0, 10, 100}, {1, 10, 10}, {3, 10, 3}, {20, 10, 1}, {-5, 10, 100}, {1, 1000, 100},
    };
    for (const Case& c : cases) {
        Start(1001, c.seconds);
        progress.Update(1, file);
        progress.Reset();
        ASSERT_EQ(progress.GetBaseStep(), 2);
        progress.EstimateUpdateRate(c.n);
        EXPECT_EQ(progress.GetUpdateRate(), c.rate) << c.seconds << " s, n = " << c.n;
        EXPECT_EQ(progress.GetBaseStep(), 0);
    }
}

TEST_F(ProgressTest, StartingOrResizingAJobResetsTheRate) {
    progress.SetUpdateRate(40);
    progress.SetTotal(7);
    EXPECT_EQ(progress.GetUpdateRate(), 1);
    EXPECT_EQ(progress.GetTotal(), 7);
    progress.SetUpdateRate(40);
    progress.SetTimeStarted();
    EXPECT_EQ(progress.GetUpdateRate(), 1);
    // A rate below 1 would divide by zero in Update.
    progress.SetUpdateRate(0);
    EXPECT_EQ(progress.GetUpdateRate(), 1);
}

TEST_F(ProgressTest, WritesTheFileOnlyAtMultiplesOfTheRate) {
    Start(1001, 3725);
    progress.SetUpdateRate(10);
    progress.Update(7, file);
    EXPECT_FALSE(Exists());
    EXPECT_EQ(progress.GetStep(), 0);

    progress.Update(10, file);
    // 3725 s for 11 steps leaves 3725 / 11 * 990 = 335250 s for the other 990.
    EXPECT_EQ(Contents(), "Program started at: Sun Sep  9 01:46:40 2001\n\r\n"
                          "Time used:             1 hours :  2 minutes :  5 seconds \r\n"
                          "Estimated end time: Wed Sep 12 23:56:15 2001\n\r\n"
                          "Step 11 of 1001\r\n");
    EXPECT_EQ(progress.GetEndTime(), kStart + 3725 + 335250);
}

// Rewrites on the writer thread leave, once flushed, the very file of rewrites made at once, each
// text taken at its own Update: the clock moved on after the last one shows nowhere.
TEST_F(ProgressTest, RewritesInTheBackgroundGiveTheSameFile) {
    Start(1001, 3725);
    progress.SetUpdateRate(10);
    progress.Update(10, file);
    const std::string atOnce = Contents();
    std::filesystem::remove(file.GetPChar());

    Start(1001, 3725);
    progress.SetWritesInBackground(true);
    for (int i = 1; i <= 10; ++i)
        progress.Update(i, file);
    now += 100;
    progress.Flush();
    EXPECT_EQ(Contents(), atOnce);
    // Off again, the file is written at once.
    progress.SetWritesInBackground(false);
    now = kStart + 3725;
    progress.Update(10, file);
    EXPECT_EQ(Contents(), atOnce);
}

// Each sample adds its null samples and its observed statistics, so that a job of B null samples
// and J cross-validation samples ends at step (B + 1)(J + 1), its total.
TEST_F(ProgressTest, ResetCarriesTheStepAcrossSamplesAndTheFileIsReplaced) {
    Start(33, 0);
    progress.SetUpdateRate(10);
    progress.Update(10, file);
    EXPECT_EQ(progress.GetStep(), 11);
    progress.Reset();
    progress.Update(10, file);
    EXPECT_EQ(progress.GetStep(), 22);
    const std::string text = Contents();
    EXPECT_EQ(text.substr(text.rfind("Step")), "Step 22 of 33\r\n");
    EXPECT_EQ(text.find("Step 11"), std::string::npos);
    progress.Reset();
    progress.Update(10, file);
    EXPECT_EQ(progress.GetStep(), 33);
    // The time used and the estimate cover the whole job: the start is not reset.
    EXPECT_EQ(progress.GetStartTime(), kStart);
}

TEST_F(ProgressTest, TimeUsedLine) {
    struct Case {
        int seconds;
        const char* line;
    };
    const Case cases[] = {
        {0, "Time used:             0 hours :  0 minutes :  0 seconds \r\n"},
        {59, "Time used:             0 hours :  0 minutes : 59 seconds \r\n"},
        {3725, "Time used:             1 hours :  2 minutes :  5 seconds \r\n"},
        {36061, "Time used:            10 hours :  1 minutes :  1 seconds \r\n"},
        {3600 * 12345 + 60 * 59 + 58,
         "Time used:          12345 hours : 59 minutes : 58 seconds \r\n"},
    };
    for (const Case& c : cases) {
        Start(1001, c.seconds);
        progress.Update(1, file);
        EXPECT_NE(Contents().find(c.line), std::string::npos) << c.seconds << " s:\n" << Contents();
    }
}

TEST_F(ProgressTest, NoEstimateBeforeTheFirstStepOrPastTheTotal) {
    Start(5, 100);
    progress.EstimateEndTime(); // step 0
    EXPECT_EQ(progress.GetEndTime(), kStart + 100);
    progress.Update(10, file); // step 11 of 5
    EXPECT_EQ(progress.GetEndTime(), kStart + 100);
    EXPECT_NE(Contents().find("Step 11 of 5\r\n"), std::string::npos);
}

TEST_F(ProgressTest, UnwritableFileIsIgnored) {
    Start(1001, 1);
    const CXString missing((dir / "no such dir" / "job.progress").string().c_str());
    progress.Update(1, missing);
    EXPECT_EQ(progress.GetStep(), 2);
    EXPECT_FALSE(std::filesystem::exists(missing.GetPChar()));
}

TEST(Progress, SystemClock) {
    CXProgress progress(3);
    const std::time_t before = std::time(nullptr);
    progress.SetTimeStarted();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(progress.GetStartTime(), before);
    EXPECT_LE(progress.GetStartTime(), after);
}
