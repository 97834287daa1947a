// CXJobSettings: what the lines of a job asked for, as the job line readers leave it; the set-up
// checks and the run read it. BeginJob holds the rules of what one job inherits from the last.
#pragma once

#include "XProcedureKind.h"
#include "XSampleUse.h"
#include "XString.h"
#include "XStringVector.h"
#include "XTestKind.h"

#include <optional>
#include <string>

struct CXJobSettings {
    static constexpr int kMaxLevels = 100;

    int seeds[4] = {12, 34, 56, 78};
    // The job starts from the stream a fresh process has after seeding, not from where the
    // jobs before it left the stream: its results then do not depend on its place in the file.
    bool freshStream = false;

    CXString dataTitle;
    CXString dataFileName; // as the report names it
    int logScale = 1;
    std::optional<CXSampleUse> sampleUse; // for a data set read from a matrix
    // A matrix named by the job's data file line is read once all its lines are known.
    CXString pendingMatrix;
    int pendingLogScale = 1;
    // The values of the job's Groups, Identifiers and Undefined values lines.
    CXString matrixGroups;
    CXString matrixGenes;
    CXString matrixMissing;

    const CXTestKind* testKind = nullptr; // a row of TestKinds(), none before any job names one
    int power = 1;
    // The alternative the test line asked for; it carries over with the test.
    ESide side = ESide::TwoSided;
    EProcedure procedure = EProcedure::kNone;
    EPValues pValues = EPValues::kExact;

    int nullSamples = 0;
    bool bootstrap = false;
    bool enumerate = false; // 'all' null samples: every split once
    int crossValidations = 0;
    int kA = 0; // arrays left out of each group per cross-validation sample
    int kB = 0;

    int levels = 0;
    CXStringVector fwerLevels{1};
    CXStringVector proportions{1};
    CXString outputTitle;

    // Resets what each job sets anew: the seeds and stream, the cross-validation, bootstrap
    // samples, the levels and shares, the output title and the matrix lines. The data set, the
    // test and its power, the procedure with its p-values, and the count of null samples or
    // 'all' carry over from the job before.
    void BeginJob();

    bool IsBonferroni() const { return procedure == EProcedure::kBonferroni; }
    bool IsWestfallYoung() const { return procedure == EProcedure::kWestfallYoung; }
    bool IsMinP() const { return procedure == EProcedure::kMinP; }
    // Adjusted p-values by a step-down over the null samples, which every such job draws.
    bool IsStepDown() const { return Procedure().stepDown; }
    bool IsExactBonferroni() const { return IsBonferroni() && pValues == EPValues::kExact; }
    // Every job but an exact Bonferroni one draws null samples; a count or 'all' carried over
    // from an earlier job means nothing to one that draws none.
    bool DrawsNullSamples() const { return !IsExactBonferroni(); }

    // The names of the job's test and procedure, for the record and the terminal, and the
    // test's part of the output title, as "_ttest"; a one-sided test adds its side, as
    // "t-test (upper)" and "_ttest_upper".
    std::string TestTitle() const;
    std::string ProcedureTitle() const { return Procedure().title; }
    CXString TestSuffix() const;
    CXString ReportFileName() const { return outputTitle + Procedure().extension; }
    // The row of the job's procedure; a job that named none yet counts as Westfall and Young's.
    const CXProcedureKind& Procedure() const {
        return ProcedureKindOf(procedure == EProcedure::kNone ? EProcedure::kWestfallYoung
                                                              : procedure);
    }
};
