// CXJobRun: building the job's test and procedure, the passes over the data and the cross-
// validation samples, and the results record they fill.
#include "XJobRun.h"

#include "XConsole.h"
#include "XException.h"
#include "XPAdjust.h"
#include "XSafeFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {
// The levels as numbers, level v at v - 1.
std::vector<double> Values(const CXStringVector& texts, int n) {
    // The texts count from 1 and the returned vector from 0, so the text of level 1 lands at index
    // 0. ComputeRejects relies on this shift when it compares p-values with a level.
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int v = 1; v <= n; ++v)
        values[static_cast<std::size_t>(v - 1)] = atof(texts[v]);
    return values;
}
} // namespace

// One pass over the observed data plus one per null sample, for the full data and again for each
// cross-validation sample. With 1000 null samples and 10 cross-validation samples that is 1001 *
// 11 = 11011 steps. Negative counts are taken as 0, and the product is formed in long long so that
// Check can compare it with INT_MAX before it is narrowed.
long long CXJobRun::StepTotal(int nullSamples, int crossValidations) {
    const long long b = std::max(nullSamples, 0);
    const long long j = std::max(crossValidations, 0);
    return (b + 1) * (j + 1);
}

// Completes the settings once the job's lines are read: design checks first, then the count behind
// 'all', then the general checks, then the output title. The test kind may still be null here,
// hence the guards; Check refuses a job without a test line. The title suffix is appended on each
// call, so settling the same settings twice would add it twice.
void CXJobRun::Settle(CXJobSettings& settings, const CXJobMarks& marks, const CXMicroArray& data) {
    const bool paired = settings.testKind && settings.testKind->design == EDesign::Paired;
    const bool groups = settings.testKind && settings.testKind->TakesGroups();
    if (paired) CheckPairs(settings, data);
    const int arrangements = groups ? CheckGroups(settings, data) : 0;
    const std::size_t named = GroupSizes(settings, data).size();
    if (!groups && settings.testKind && named > 2)
        throw CXException(("CXOmbrel::" + settings.testKind->SentenceName(settings.power) +
                           " compares two groups; the Groups line names " + std::to_string(named) +
                           ".")
                              .c_str());
    // With 'all' the number of null samples isn't given but counted, and it overwrites the
    // setting. This must come before Check, which refuses counts below 1 and limits the total
    // number of steps.
    if (settings.enumerate && settings.DrawsNullSamples())
        settings.nullSamples =
            groups   ? arrangements
            : paired ? CountFlips(data.GetSlides_A())
                     : CountSplits(settings.bootstrap, data.GetSlides_A(), data.GetSlides_B());
    Check(settings, marks, data);
    // A job that names no output takes the title of its data. The test's suffix is added in either
    // case, so it becomes part of the progress file's name as well.
    if (settings.outputTitle.GetLength() == 0) settings.outputTitle = settings.dataTitle;
    settings.outputTitle += settings.TestSuffix();
}

// Needs a test kind that is set; Settle calls it for paired designs only. Once it has passed, the
// array count of group A is also the number of pairs, which is what Settle hands to CountFlips.
void CXJobRun::CheckPairs(const CXJobSettings& settings, const CXMicroArray& data) {
    const int a = data.GetSlides_A();
    const int b = data.GetSlides_B();
    const std::string name = "CXOmbrel::" + settings.testKind->SentenceName(settings.power);
    if (a != b)
        throw CXException((name + " pairs the i-th arrays of the two groups; group A has " +
                           std::to_string(a) + " arrays and group B " + std::to_string(b) + ".")
                              .c_str());
    if (a < settings.testKind->fewestArrays)
        throw CXException((name + " needs at least " +
                           (settings.testKind->fewestArrays == 1 ? "one pair" : "two pairs") +
                           " of arrays.")
                              .c_str());
    if (settings.bootstrap)
        throw CXException((name + " takes random flips of its pairs or their complete "
                                  "enumeration ('all'), not bootstrap samples.")
                              .c_str());
    if (settings.crossValidations > 0)
        throw CXException((name + " takes no cross-validation samples.").c_str());
}

// The sizes of the groups in order, first A, then B, then any further ones. Callers index entries
// 0 and 1 and subtract 2 from the length without a test, so the result must keep at least two
// entries.
std::vector<int> CXJobRun::GroupSizes(const CXJobSettings& settings, const CXMicroArray& data) {
    if (settings.sampleUse && !settings.sampleUse->moreGroups.empty())
        return settings.sampleUse->GroupSizes();
    return {data.GetSlides_A(), data.GetSlides_B()};
}

// Checks a design of groups or blocks and returns the number of its arrangements, or 0 when no
// complete enumeration is wanted. Settle uses the result as the null sample count under the same
// two conditions that are tested here, so that 0 does not replace a count the job gave.
int CXJobRun::CheckGroups(const CXJobSettings& settings, const CXMicroArray& data) {
    const CXTestKind& kind = *settings.testKind;
    const std::string name = kind.SentenceName(settings.power);
    const std::vector<int> sizes = GroupSizes(settings, data);
    const bool blocks = kind.design == EDesign::Blocks;
    // Builds the exception with the test's name in front but does not throw it; each use has to
    // write the throw itself.
    const auto refuse = [&name](const std::string& text) {
        return CXException(("CXOmbrel::" + name + text).c_str());
    };
    // In a block design the i-th block takes one array from each group, so the group sizes must
    // agree and sizes[0] is the number of blocks. Sizes of 4, 4 and 3 are refused with a message
    // about group 3.
    if (blocks) {
        for (std::size_t g = 1; g < sizes.size(); ++g)
            if (sizes[g] != sizes[0])
                throw refuse(" needs one array of every group in every block; group " +
                             std::to_string(g + 1) + " has " + std::to_string(sizes[g]) +
                             " arrays and the first group " + std::to_string(sizes[0]) + ".");
        if (sizes[0] < 2) throw refuse(" needs at least two blocks.");
    } else if (data.GetSlides() <= static_cast<int>(sizes.size())) {
        // Three groups need at least four arrays: with one array in each there would be no spread
        // within a group to measure.
        throw refuse(" needs more arrays than groups.");
    }
    if (settings.bootstrap)
        throw refuse(std::string(" takes permutations of the arrays") +
                     (blocks ? " within their blocks" : "") +
                     " or their complete enumeration ('all'), not bootstrap samples.");
    if (settings.crossValidations > 0) throw refuse(" takes no cross-validation samples.");
    if (!settings.enumerate || !settings.DrawsNullSamples()) return 0;
    // A negative result means the count went past the limit. Any other result is within it, and
    // the limit the message names fits an int, so the cast at the end keeps the value.
    const long long all = CXSampler::CountArrangements(kind.design, sizes, kMaxSplits);
    if (all < 0)
        throw CXException(("CXOmbrel::Complete enumeration of " + std::to_string(sizes.size()) +
                           (blocks ? " groups in " + std::to_string(sizes[0]) + " blocks"
                                   : " groups of " + std::to_string(data.GetSlides()) + " arrays") +
                           " needs more than 100000000 arrangements; give a number of null "
                           "samples instead.")
                              .c_str());
    return static_cast<int>(all);
}

// The order of the checks decides which message a job with several faults gets. It also matters
// for the test kind: up to the check of the test and procedure marks it is tested for null, and
// after that it is used directly.
void CXJobRun::Check(const CXJobSettings& settings, const CXJobMarks& marks,
                     const CXMicroArray& data) {
    // A job without a data line of its own still passes when the settings carry a data title other
    // than "NoData".
    if (!marks.data && settings.dataTitle == "NoData") throw CXException("CXOmbrel::No data!");
    if (!marks.nullSamples && settings.IsWestfallYoung())
        throw CXException("CXOmbrel::#null samples should be given for Westfall Young.");
    const bool needsNullSamples = settings.testKind && settings.testKind->needsNullSamples;
    if (!marks.nullSamples && needsNullSamples)
        throw CXException("CXOmbrel::#null samples should be given for N-test.");
    // Covers both a missing null sample line and a line whose count is below 1, since minP takes
    // its unadjusted p-values from the null samples.
    if (settings.IsMinP() && (!marks.nullSamples || settings.nullSamples < 1))
        throw CXException("CXOmbrel::#null samples should be given for minP.");
    if (!marks.test || !marks.procedure)
        throw CXException("CXOmbrel::Test method should be given.");

    // A count of null samples below 1 leaves the resampling procedures nothing to divide by.
    if (settings.IsWestfallYoung() && settings.nullSamples < 1)
        throw CXException("CXOmbrel::#null samples should be given for Westfall Young.");
    if (needsNullSamples && settings.nullSamples < 1)
        throw CXException("CXOmbrel::#null samples should be given for N-test.");
    if (settings.IsBonferroni() && settings.pValues == EPValues::kEstimated &&
        settings.nullSamples < 1)
        throw CXException("CXOmbrel::#null samples should be given for estimated p-values.");
    // These tests have no null distribution of their own: every p-value would be 0.1.
    if (settings.IsExactBonferroni() && !settings.testKind->exactPValues)
        throw CXException("CXOmbrel::Exact p-values are not available for this test.");
    // The arrays left after leaving out kA and kB must still satisfy the test in both groups. With
    // 5 arrays in group A and a test that needs 2, leaving out 3 passes and leaving out 4 is
    // refused.
    const int fewest = settings.testKind->fewestArrays;
    if (settings.crossValidations > 0 &&
        (settings.kA < 0 || settings.kB < 0 || data.GetSlides_A() - settings.kA < fewest ||
         data.GetSlides_B() - settings.kB < fewest))
        throw CXException("CXOmbrel::Cross-validation leaves too few arrays in a group.");
    // Each cross-validation sample holds a count per level; beyond a million they only fill the
    // memory and the report.
    const int drawn = settings.DrawsNullSamples() ? settings.nullSamples : 0;
    // With 100000000 null samples, 20 cross-validation samples give 2100000021 steps, which fits
    // an int; 21 give 2200000022, which does not. A procedure that draws no null samples counts as
    // 0 here.
    if (StepTotal(drawn, settings.crossValidations) > INT_MAX ||
        settings.crossValidations > kMaxCrossValidations)
        throw CXException("CXOmbrel::Too many null samples or cross-validation samples.");
}

// Expects settings that Settle has accepted: the test kind is used without a null check, and the
// null sample count must already hold the number behind 'all'. The test and procedure are created
// first because the sampler is built on the test and the procedure is then given both.
CXJobRun::CXJobRun(const CXJobSettings& jobSpec, CXMicroArray& dataSet, Place where,
                   CXRunLog& runLog, CXProgress& reporter, CXWorkerPool& workers, CXRNG& rng,
                   WarningSink warnings)
    : settings(jobSpec), data(dataSet), place(std::move(where)), log(runLog), progress(reporter),
      warn(std::move(warnings)), generator(rng) {
    CreateTest();
    CreateProcedure();
    sampler = std::make_unique<CXSampler>(*test);
    sampler->SetDesign(settings.testKind->design);
    if (settings.testKind->TakesGroups()) sampler->SetGroupSizes(GroupSizes(settings, data));
    sampler->SetReplacement(settings.bootstrap);
    sampler->SetCompleteEnumeration(settings.enumerate);
    procedure->SetData(&data);
    procedure->SetTest(*test, *sampler, generator);
    procedure->SetNullSamples(settings.nullSamples);
    procedure->SetWorkers(workers);
    // One row per level and one column per cross-validation sample, both counted from 1. The
    // counts are set to 0 here and ComputeRejects only adds to them, so one object serves one
    // cross-validation.
    if (settings.crossValidations > 0) {
        sampleRejects.ReSetVectorsVectorLength(settings.levels, settings.crossValidations);
        for (int v = 1; v <= settings.levels; ++v)
            for (int i = 1; i <= settings.crossValidations; ++i)
                sampleRejects[v][i] = 0;
    }
}

// Fills one shape and creates the job's test from it. The shape is then reused with its side
// changed for the second test, so every other field is the same for both.
void CXJobRun::CreateTest() {
    CXTestShape shape;
    shape.nA = data.GetSlides_A();
    shape.nB = data.GetSlides_B();
    shape.kA = settings.kA;
    shape.kB = settings.kB;
    shape.power = settings.power;
    shape.prebuild = settings.IsBonferroni();
    shape.side = settings.side;
    if (settings.testKind->TakesGroups()) shape.groups = GroupSizes(settings, data);
    test = settings.testKind->create(shape);
    // A two-sided test whose sign is its own takes it from its upper form.
    if (settings.testKind->sign == ESigned::ByUpperSide && settings.side == ESide::TwoSided) {
        // SignedStatistic uses upperTest under these same two conditions; a change to one place
        // must be made in the other, or it would reach a test that was not created.
        shape.side = ESide::Upper;
        upperTest = settings.testKind->create(shape);
    }
}

void CXJobRun::CreateProcedure() {
    procedure = settings.Procedure().create(data.GetGenes(), settings.pValues);
}

// Serves the full data in Settle and the smaller groups of the cross-validation samples in
// ComputeRejects. Bootstrap is refused before counting, as the enumeration goes through
// permutations.
int CXJobRun::CountSplits(bool bootstrap, int a, int b) {
    if (bootstrap)
        throw CXException("CXOmbrel::Complete enumeration ('all') takes permutations, not "
                          "bootstrap samples.");
    const long long splits = CXSampler::CountSplits(a, b, kMaxSplits);
    if (splits < 0)
        throw CXException(("CXOmbrel::Complete enumeration of " + std::to_string(a) + " and " +
                           std::to_string(b) +
                           " arrays needs more than 100000000 splits; give a number of "
                           "permutations instead.")
                              .c_str());
    return static_cast<int>(splits);
}

int CXJobRun::CountFlips(int pairs) {
    const long long flips = CXSampler::CountFlips(pairs, kMaxSplits);
    if (flips < 0)
        throw CXException(("CXOmbrel::Complete enumeration of " + std::to_string(pairs) +
                           " pairs of arrays needs more than 100000000 flips; give a number of "
                           "null samples instead.")
                              .c_str());
    return static_cast<int>(flips);
}

// The pass over all arrays, which must run before CrossValidate: it sets the progress file name
// and builds the result rows that the cross-validation counts are later added to.
void CXJobRun::ComputeFullData() {
    started = std::chrono::steady_clock::now();
    // The last job's rewrites, which may be of this very file, before its stale temporaries go.
    progress.Flush();
    if (writesFiles) {
        progressFileName = settings.outputTitle + ".progress";
        // The job's own saves clear the stale temporary files of its report set; this, once a
        // job, those a killed run left for its progress file.
        CXSafeFile::RemoveStaleTemporaries(progressFileName);
    }
    log << "\r\n*** Process a new job ... \r\n"
        << "         Compute statistics ... ";
    sampler->UseAllSlides();
    // The total covers the full data and all cross-validation samples together, so it is set once
    // here.
    progress.SetTotal(static_cast<int>(StepTotal(settings.nullSamples, settings.crossValidations)));
    progress.SetTimeStarted();
    procedure->ComputeStatistics();
    progress.EstimateUpdateRate(10);
    log << "done! \r\n";
    log.Flush();
    log << "         Compute adjusted p-values ... ";
    // Flushed before the long computation, so that the log already shows which stage is running.
    log.Flush();
    procedure->ComputeAdjPVals(progress, progressFileName);
    log << "done!\r\n";
    log.Flush();
    TakeResults(ComputeMeans());
    // The progress file in its last state before the report appears.
    progress.Flush();
}

// Runs after ComputeFullData, whose rows it completes. With complete enumeration it leaves the
// procedure set to the null sample count of the reduced groups, so the full data can't be computed
// again afterwards with this object as it stands.
void CXJobRun::CrossValidate() {
    ComputeRejects();
    TakeCrossValidationResults();
    progress.Flush();
}

// Counts from the start of ComputeFullData, so a call after CrossValidate includes that time too.
// The steady clock is not moved by changes to the system time.
double CXJobRun::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The two group means of every gene and their ratio, by gene number, with their largest values
// (sought from 0), which fix the widths of the three columns.
CXJobRun::GeneMeans CXJobRun::ComputeMeans() const {
    // The vectors have one entry more than there are genes, so that gene numbers, which start at
    // 1, index them directly; entry 0 stays unused.
    GeneMeans m;
    const std::size_t n = static_cast<std::size_t>(data.GetGenes()) + 1;
    m.a.resize(n);
    m.b.resize(n);
    m.ratio.resize(n);
    // Group B's mean is that of the second group alone in a data set of several.
    const std::vector<int> sizes = GroupSizes(settings, data);
    m.more.assign(sizes.size() - 2, std::vector<double>(n));
    for (int g = 1; g <= data.GetGenes(); ++g) {
        // The data are held as log2 values, so each is raised back before averaging. Log2 values 1
        // and 3 give (2 + 8) / 2 = 5, not the 4 that their mean of 2 would give.
        double sumA = 0;
        for (int j = 1; j <= data.GetSlides_A(); ++j)
            sumA += std::pow(2.0, data.Expression_A(g, j));
        double sumB = 0;
        for (int j = 1; j <= sizes[1]; ++j)
            sumB += std::pow(2.0, data.Expression_B(g, j));
        const std::size_t i = static_cast<std::size_t>(g);
        m.a[i] = sumA / data.GetSlides_A();
        m.b[i] = sumB / sizes[1];
        m.ratio[i] = m.a[i] / m.b[i];
        if (m.a[i] > m.largestA) m.largestA = m.a[i];
        if (m.b[i] > m.largestB) m.largestB = m.b[i];
        if (m.ratio[i] > m.largestRatio) m.largestRatio = m.ratio[i];
        // The number of arrays before group k, since Expression counts arrays across all groups.
        // With sizes 3, 4 and 2 the third group starts with first = 7 and reads arrays 8 and 9.
        int first = sizes[0] + sizes[1];
        for (std::size_t k = 2; k < sizes.size(); ++k) {
            double sum = 0;
            for (int j = 1; j <= sizes[k]; ++j)
                sum += std::pow(2.0, data.Expression(g, first + j));
            m.more[k - 2][i] = sum / sizes[k];
            first += sizes[k];
        }
    }
    return m;
}

// Starts from an empty record, so nothing of an earlier fill remains, then copies the settings,
// and last builds one row per gene in the procedure's order. The gene means come indexed by gene
// number, not by that order.
void CXJobRun::TakeResults(const GeneMeans& means) {
    CXJobResults& r = results;
    r = CXJobResults();
    r.jobNumber = place.number;
    r.firstLine = place.firstLine;
    r.jobFile = place.jobFile;
    r.dataFile = settings.dataFileName.GetPChar();
    r.samples = settings.sampleUse;
    r.genes = data.GetGenes();
    r.groupA = data.GetName_A().GetPChar();
    r.groupB = data.GetName_B().GetPChar();
    r.arraysA = data.GetSlides_A();
    const std::vector<int> sizes = GroupSizes(settings, data);
    r.arraysB = sizes[1];
    if (settings.sampleUse) r.moreGroups = settings.sampleUse->moreNames;
    r.moreArrays.assign(sizes.begin() + 2, sizes.end());
    r.takenToLog2 = settings.logScale == 0;
    r.test = settings.TestTitle();
    // The suffix is passed on without its first character, so it must not be empty.
    r.testCode = settings.TestSuffix().GetPChar() + 1;
    r.testReportName = settings.testKind->ReportName(settings.power);
    r.side = SideWord(settings.side);
    r.procedure = settings.ProcedureTitle();
    r.procedureReportName = settings.Procedure().reportName;
    // minP's unadjusted p-values come from its null samples whatever its line asked for.
    r.estimatedPValues = settings.pValues == EPValues::kEstimated || settings.IsMinP();
    r.exact = settings.IsExactBonferroni();
    r.nullSamples = settings.nullSamples;
    r.bootstrap = settings.bootstrap != 0;
    r.completeEnumeration = settings.enumerate;
    r.crossValidations = std::max(settings.crossValidations, 0);
    r.leftOutA = settings.kA;
    r.leftOutB = settings.kB;
    for (int i = 0; i < 4; ++i)
        r.seeds[i] = settings.seeds[i];
    r.freshStream = settings.freshStream;
    for (int v = 1; v <= settings.levels; ++v) {
        r.levels.emplace_back(settings.fwerLevels[v].GetPChar());
        r.proportions.emplace_back(settings.proportions[v].GetPChar());
    }
    r.report = settings.ReportFileName().GetPChar();
    r.table = r.report + ".tsv";
    r.record = r.report + ".json";
    r.picture = r.report + ".svg";
    if (r.HasNullSamples()) r.progress = progressFileName.GetPChar();
    r.version = ORVANEL_VERSION;

    std::vector<int> marginal(static_cast<std::size_t>(data.GetGenes()));
    r.rows.resize(static_cast<std::size_t>(data.GetGenes()));
    // p is the place in the procedure's order and g the gene's number in the data. The procedure's
    // values are read by p, the data and means by g; mixing them up would give a row another
    // gene's numbers.
    for (int p = 1; p <= data.GetGenes(); ++p) {
        const int g = procedure->IndexAt(p);
        const std::size_t i = static_cast<std::size_t>(g);
        CXGeneResult& row = r.rows[static_cast<std::size_t>(p - 1)];
        row.rank = p;
        row.index = g;
        row.gene = data.GetGeneNameAt(g).GetPChar();
        row.meanA = means.a[i];
        row.meanB = means.b[i];
        for (const std::vector<double>& more : means.more)
            row.moreMeans.push_back(more[i]);
        double sumA = 0;
        for (int j = 1; j <= data.GetSlides_A(); ++j)
            sumA += data.Expression_A(g, j);
        double sumB = 0;
        for (int j = 1; j <= sizes[1]; ++j)
            sumB += data.Expression_B(g, j);
        // A difference of mean log2 values, not the log2 of the ratio of meanA and meanB. With 1
        // and 3 in group A and 1 and 1 in group B it is 2 - 1 = 1, while the means 5 and 2 have a
        // ratio of 2.5, whose log2 is about 1.32.
        row.log2FoldChange = sumA / data.GetSlides_A() - sumB / sizes[1];
        row.statistic = procedure->GetStatisticAt(p);
        row.signedStatistic = SignedStatistic(g, row.statistic, row.log2FoldChange);
        row.rawP = procedure->GetRawPValAt(p);
        row.reportAdjP = procedure->GetAdjPValAt(p);
        // An adjusted value of 1.7 becomes 1 here, while reportAdjP keeps the 1.7.
        row.adjP = row.reportAdjP > 1 ? 1.0 : row.reportAdjP;
        row.count = procedure->GetCountAt(p);
        marginal[static_cast<std::size_t>(p - 1)] = procedure->GetMarginalCountAt(p);
    }
    // A complete enumeration holds the observed split already.
    if (r.HasNullSamples() && !settings.enumerate) {
        // Must come before the raw p-values are collected below, so that the Holm, BH and BY
        // values rest on the rows as this call leaves them.
        CountObservedAsNullSample(r, marginal, settings.IsStepDown());
        warn(CXConsole::ReportMarksWarning(r));
    }
    std::vector<double> raw;
    for (const CXGeneResult& row : r.rows)
        raw.push_back(row.rawP);
    const std::vector<double> holm = HolmAdjust(raw);
    const std::vector<double> bh = BHAdjust(raw);
    const std::vector<double> by = BYAdjust(raw);
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
        r.rows[k].holm = holm[k];
        r.rows[k].bh = bh[k];
        r.rows[k].by = by[k];
    }
}

// Gives the statistic a direction for the record, in a way that depends on the side and on the
// test's kind of sign. A kind without a sign returns the statistic unchanged.
double CXJobRun::SignedStatistic(int g, double statistic, double log2FoldChange) const {
    // A one-sided statistic is signed already, negated for the lower side.
    if (settings.side != ESide::TwoSided) return Oriented(statistic, settings.side);
    switch (settings.testKind->sign) {
    case ESigned::ByLog2Means:
        // A fold change of exactly 0 leaves the statistic positive.
        return log2FoldChange < 0 ? -statistic : statistic;
    case ESigned::ByUpperSide: {
        CXSVector gene = data.GetArraysAt(g);
        gene.AscSort();
        // The statistic passed in is not used in this case; the value is computed anew from the
        // gene's data with the upper-sided test.
        return upperTest->ComputeStatistic(gene,
                                           CXAssignment(data.GetSlides_A(), data.GetSlides_B()));
    }
    case ESigned::None:
        break;
    }
    return statistic;
}

// Moves the counts from the tables, which start at 1, into vectors that start at 0, so level v is
// found at v - 1. Rows are in the procedure's order and geneRejects goes by gene number, hence the
// lookup through row.index.
void CXJobRun::TakeCrossValidationResults() {
    for (CXGeneResult& row : results.rows) {
        row.rejects.clear();
        for (int v = 1; v <= settings.levels; ++v)
            row.rejects.push_back(geneRejects[v][row.index]);
    }
    results.sampleRejects.clear();
    for (int v = 1; v <= settings.levels; ++v) {
        std::vector<int> counts;
        for (int i = 1; i <= settings.crossValidations; ++i)
            counts.push_back(sampleRejects[v][i]);
        results.sampleRejects.push_back(std::move(counts));
    }
    results.crossValidated = true;
}

// Repeats the whole analysis on each cross-validation sample and counts how often a gene's
// adjusted p-value reaches each level, once by gene and once by sample.
void CXJobRun::ComputeRejects() {
    log << "\r\n*** Processing cross-validated samples: \r\n";
    geneRejects.ReSetVectorsVectorLength(settings.levels, data.GetGenes());
    for (int v = 1; v <= settings.levels; ++v)
        for (int g = 1; g <= data.GetGenes(); ++g)
            geneRejects[v][g] = 0;
    const std::vector<double> level = Values(settings.fwerLevels, settings.levels);
    // The cross-validation has to be started before the group sizes are checked, because the check
    // looks at the sampler's current assignment.
    sampler->StartCrossValidation(generator);
    test->CheckGroupSizes(sampler->Current());
    // Every cross-validation sample has its own, smaller set of splits.
    if (settings.enumerate && results.HasNullSamples())
        procedure->SetNullSamples(CountSplits(settings.bootstrap, data.GetSlides_A() - settings.kA,
                                              data.GetSlides_B() - settings.kB));
    for (int i = 1; i <= settings.crossValidations; ++i) {
        CXString number;
        number.Format(i, 5);
        log << number << ") ... ";
        progress.Reset();
        // The order matters: the sample is drawn first, the statistics are computed on it, and the
        // adjusted p-values follow from those statistics.
        sampler->NextCrossValidation(generator);
        procedure->ComputeStatistics();
        procedure->ComputeAdjPVals(progress, progressFileName);
        for (int j = 1; j <= data.GetGenes(); ++j) {
            const int g = procedure->IndexAt(j);
            const double q = procedure->GetAdjPValAt(j);
            for (int v = 1; v <= settings.levels; ++v) {
                // A value equal to the level counts as a rejection, and written this way a NaN is
                // skipped. With levels 0.01 and 0.05, a q of 0.03 adds to the second level only.
                if (!(q <= level[static_cast<std::size_t>(v - 1)])) continue;
                ++geneRejects[v][g];
                ++sampleRejects[v][i];
            }
        }
        // Breaks the log line after every fifth sample.
        log << (i % 5 != 0 ? "done." : "done. \r\n");
        log.Flush();
    }
    log << "\r\n";
}
