// The job line readers on their own, without a job runner: the settings a line leaves, what it
// names, and the warnings it hands to the sink instead of standard error.
#include "XException.h"
#include "XJobReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
struct Reading {
    CXJobSettings settings;
    CXMicroArray data{1, 1, 1};
    std::vector<std::string> warnings;
    CXJobMarks marks;

    Reading() { settings.BeginJob(); }
    void Read(const char* line) {
        CXJobReader reader(settings, data,
                           [this](const std::string& text) { warnings.push_back(text); });
        reader.ReadLine(line, marks);
    }
};

TEST(JobReader, LinesSetTheSpecAndTellTheirWarningsToTheSink) {
    const struct {
        const char* line;
        const char* warning; // part of the one warning, or empty for none
        std::function<void(const Reading&)> check;
    } cases[] = {
        {"Permutations: 1,000", "commas separate numbers",
         [](const Reading& r) { EXPECT_EQ(r.settings.nullSamples, 1); }},
        {"Permutations: 1000", "",
         [](const Reading& r) { EXPECT_EQ(r.settings.nullSamples, 1000); }},
        {"Test: tee", "by its first letter",
         [](const Reading& r) { EXPECT_EQ(r.settings.testKind->kind, ETestKind::TTest); }},
        {"Test: t", "", [](const Reading& r) { EXPECT_TRUE(r.marks.test); }},
        {"Report: 0.05 .05", "is taken as the output title",
         [](const Reading& r) {
             EXPECT_EQ(r.settings.levels, 1);
             EXPECT_STREQ(r.settings.outputTitle.GetPChar(), ".05");
         }},
        {"Seeds: 5 fresh", "",
         [](const Reading& r) {
             EXPECT_EQ(r.settings.seeds[0], 5);
             EXPECT_TRUE(r.settings.freshStream);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Reading r;
        r.Read(c.line);
        EXPECT_TRUE(r.marks.keyword);
        if (*c.warning == 0) {
            EXPECT_TRUE(r.warnings.empty());
        } else {
            ASSERT_EQ(r.warnings.size(), 1u);
            EXPECT_NE(r.warnings[0].find(c.warning), std::string::npos) << r.warnings[0];
        }
        c.check(r);
    }
}

// The side is a whole word after the test's, any case, before a comment; a test without a
// one-sided form refuses it.
TEST(JobReader, TestLinesTakeASide) {
    const struct {
        const char* line;
        ETestKind kind;
        ESide side;
    } cases[] = {
        {"Test: t", ETestKind::TTest, ESide::TwoSided},
        {"Test: t upper", ETestKind::TTest, ESide::Upper},
        {"Test method: t-test, LOWER", ETestKind::TTest, ESide::Lower},
        {"Test: W Upper", ETestKind::Welch, ESide::Upper},
        {"Test: R lower", ETestKind::Wilcoxon, ESide::Lower},
        {"Test: rank sum upper", ETestKind::Wilcoxon, ESide::Upper},
        {"Test: t uppermost", ETestKind::TTest, ESide::TwoSided},
        {"Test: t // upper", ETestKind::TTest, ESide::TwoSided},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Reading r;
        r.settings.side = ESide::Lower; // a side of an earlier test line is replaced
        r.Read(c.line);
        EXPECT_EQ(r.settings.testKind->kind, c.kind);
        EXPECT_EQ(r.settings.side, c.side);
    }
    for (const char* line : {"Test: KS upper", "Test: L 3 lower", "Test: E norm upper"}) {
        SCOPED_TRACE(line);
        Reading r;
        try {
            r.Read(line);
            ADD_FAILURE() << "no refusal";
        } catch (const CXException& e) {
            EXPECT_NE(std::string(e.GetMessage()).find("has no one-sided form"), std::string::npos)
                << e.GetMessage();
        }
    }
}

TEST(JobReader, MarksTellWhatTheLinesNamed) {
    Reading r;
    r.Read("// a comment");
    r.Read("Groups: sheet a b"); // a matrix line, no keyword of its own
    EXPECT_FALSE(r.marks.keyword);
    EXPECT_STREQ(r.settings.matrixGroups.GetPChar(), " sheet a b");
    r.Read("Multiple: WY");
    r.Read("N: 10");
    r.Read(";");
    EXPECT_TRUE(r.marks.procedure);
    EXPECT_TRUE(r.marks.nullSamples);
    EXPECT_TRUE(r.marks.closed);
    EXPECT_FALSE(r.marks.data);
    EXPECT_TRUE(r.settings.IsWestfallYoung());
}

} // namespace
