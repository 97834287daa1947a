// RunAnalysis and RunJobFile: the data set and the job's settings formed from the caller's values,
// checked as a job file's are, and run through the job run the program uses.
#include "XAnalysis.h"

#include "XCommandLine.h"
#include "XConsole.h"
#include "XException.h"
#include "XGroupSelection.h"
#include "XJobReader.h"
#include "XJobRun.h"
#include "XMicroArray.h"
#include "XOmbrel.h"
#include "XRNG.h"
#include "XRunLog.h"
#include "XTestKind.h"
#include "XWorkerPool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <string>
#include <utility>

namespace {
// The job's messages carry the name of the unit that threw them, which means nothing here.
std::string Plain(const CXException& e) {
    // Cuts after the first "::" only: "Unit::bad value" becomes "bad value", and a later "::"
    // stays in the message.
    const std::string text = e.GetMessage();
    const std::size_t colons = text.find("::");
    return colons == std::string::npos ? text : text.substr(colons + 2);
}

// CXAnalysisError is no CXException, so a refusal thrown inside the try blocks below passes their
// handlers unchanged. The noreturn mark tells the compiler that code after a call, such as a
// pointer's use after its null check, is not reached.
[[noreturn]] void Refuse(const std::string& message) {
    throw CXAnalysisError(message);
}

// The console functions give an empty text when there is nothing to warn of, so callers can pass
// their result on untested.
void Tell(std::vector<std::string>& warnings, const std::string& text) {
    if (!text.empty()) warnings.push_back(text);
}

// Random null samples too few for any rejection at the loosest level.
void WarnOfFewNullSamples(const CXJobSettings& s, int genes, std::vector<std::string>& warnings) {
    // A complete enumeration has no random samples that could be too few, nor has a job that draws
    // none.
    if (s.enumerate || !s.DrawsNullSamples()) return;
    std::vector<std::string> levels;
    // The settings' strings count from 1, the vector from 0.
    for (int v = 1; v <= s.levels; ++v)
        levels.emplace_back(s.fwerLevels[v].GetPChar());
    Tell(warnings, CXConsole::FewNullSamplesWarning(genes, s.nullSamples, s.IsStepDown(), levels));
}

std::string TestNames() {
    std::string names;
    for (const CXTestKind& row : TestKinds())
        names += (names.empty() ? "" : ", ") + std::string(row.packageName);
    return names;
}

// The arrays of every group in order, and the groups' names.
std::vector<int> GroupSizes(const CXAnalysisData& d) {
    // Position g here and in GroupNames means the same group: 0 is A, 1 is B, and the later ones
    // follow in the caller's order.
    std::vector<int> sizes{d.arraysA, d.arraysB};
    sizes.insert(sizes.end(), d.moreArrays.begin(), d.moreArrays.end());
    return sizes;
}

std::vector<std::string> GroupNames(const CXAnalysisData& d) {
    std::vector<std::string> names{d.groupA, d.groupB};
    names.insert(names.end(), d.moreGroups.begin(), d.moreGroups.end());
    return names;
}

std::size_t Width(const CXAnalysisData& d) {
    std::size_t width = 0;
    // A negative size counts as 0, since cast to an unsigned type it would become a huge width.
    for (const int size : GroupSizes(d))
        width += static_cast<std::size_t>(std::max(size, 0));
    return width;
}

// Runs before anything else reads the data, because Selection and DataSet index the values, names
// and blocks without checks of their own. The order inside matters too: group sizes are known to
// be positive before the width is used as a divisor.
void CheckShape(const CXAnalysisData& d) {
    if (d.genes < 1) Refuse("the data hold no gene");
    if (d.moreArrays.size() != d.moreGroups.size())
        Refuse("there are " + std::to_string(d.moreGroups.size()) + " names for " +
               std::to_string(d.moreArrays.size()) + " groups after the second");
    const std::vector<int> sizes = GroupSizes(d);
    if (std::any_of(sizes.begin(), sizes.end(), [](int size) { return size < 1; })) {
        std::string list;
        for (std::size_t g = 0; g < sizes.size(); ++g) {
            // Sizes 3, 0 and 4 are listed as "3, 0 and 4": nothing before the first, " and "
            // before the last, a comma otherwise.
            const char* before = g == 0 ? "" : g + 1 == sizes.size() ? " and " : ", ";
            list += before + std::to_string(sizes[g]);
        }
        Refuse("each group needs at least one array; the groups have " + list);
    }
    const std::size_t width = Width(d);
    if (d.values.size() != static_cast<std::size_t>(d.genes) * width)
        Refuse("the data hold " + std::to_string(d.values.size()) +
               " values, not genes x arrays = " + std::to_string(d.genes) + " x " +
               std::to_string(width));
    // An empty list is allowed and means default names; a partial one is refused, as names are
    // matched to genes by position.
    if (!d.geneNames.empty() && d.geneNames.size() != static_cast<std::size_t>(d.genes))
        Refuse("there are " + std::to_string(d.geneNames.size()) + " gene names for " +
               std::to_string(d.genes) + " genes");
    if (!d.blocks.empty() && d.blocks.size() != width)
        Refuse("there are " + std::to_string(d.blocks.size()) + " blocks for " +
               std::to_string(width) + " arrays");
    // Positions are told from 1. With 5 arrays, k = 7 is gene 7 / 5 + 1 = 2, array 7 % 5 + 1 = 3.
    // R's NA is a NaN, so it is caught here as well.
    for (std::size_t k = 0; k < d.values.size(); ++k)
        if (!std::isfinite(d.values[k]))
            Refuse("the value of gene " + std::to_string(k / width + 1) + ", array " +
                   std::to_string(k % width + 1) + " is missing or not finite");
}

// The arrays as an expression matrix and its sample sheet would give them to a job whose Groups
// line names the groups in order: array s (from 1) is the matrix column and sample "s", so that
// the paired and block designs order them by block as a job does, with its refusals.
CXGroupSelection Selection(const CXAnalysisData& d, const CXJobSettings& settings) {
    const CXTestKind& kind = *settings.testKind;
    std::vector<std::string> header{"gene"};
    std::vector<std::string> groups;
    const std::vector<int> sizes = GroupSizes(d);
    const std::vector<std::string> names = GroupNames(d);
    for (std::size_t g = 0; g < sizes.size(); ++g)
        for (int s = 0; s < sizes[g]; ++s) {
            // The header already holds "gene", so its size before the push is the array's number
            // from 1. Groups of 2 and 2 give the header gene, 1, 2, 3, 4 and the groups A, A, B,
            // B.
            header.push_back(std::to_string(header.size()));
            groups.push_back(names[g]);
        }
    CXMatrixOptions options;
    options.groupA = d.groupA;
    options.groupB = d.groupB;
    options.moreGroups = d.moreGroups;
    options.byBlock = kind.TakesBlocks();
    // Blocks given to a test that has no use for them are refused instead of ignored, so the
    // caller does not believe they shaped the result.
    if (!d.blocks.empty() && !options.byBlock)
        Refuse(kind.SentenceName(settings.power) +
               " takes no blocks; the paired and block designs do");
    if (!kind.TakesGroups() && sizes.size() > 2)
        Refuse(kind.SentenceName(settings.power) + " compares two groups; the data hold " +
               std::to_string(sizes.size()));
    // Leaves out the "gene" heading, so that samples, groups and blocks run in step, one entry per
    // array.
    const std::vector<std::string> samples(header.begin() + 1, header.end());
    return CXGroupSelection(header, CXSampleGroups::FromLists(samples, groups, d.blocks), options,
                            -1);
}

CXMicroArray DataSet(const CXAnalysisData& d, const CXGroupSelection& selection, bool takeLog2,
                     std::vector<std::string>& warnings) {
    // The third argument counts all arrays after group A's, not B's alone: groups of 3, 4 and 5
    // give 12 - 3 = 9.
    CXMicroArray data(d.genes, d.arraysA, static_cast<int>(Width(d)) - d.arraysA);
    const std::size_t width = Width(d);
    for (int g = 1; g <= d.genes; ++g) {
        const std::size_t row = static_cast<std::size_t>(g - 1);
        if (!d.geneNames.empty()) data.GetGeneNameAt(g) = CXString(d.geneNames[row].c_str());
        // Values are read in the caller's order and stored at the place the selection gives them,
        // which the block designs may change. For gene 2 of 4 arrays, c = 3 reads values[1 * 4 +
        // 2] = values[6]; if ArrayOf(3) is 0, it is stored as array 1. Storing it at c instead
        // would lose the pairing.
        for (std::size_t c = 1; c <= width; ++c)
            data.Expression(g, selection.ArrayOf(c) + 1) = d.values[row * width + c - 1];
    }
    data.SetGroupNames(CXString(d.groupA.c_str()), CXString(d.groupB.c_str()));
    if (!takeLog2) return data;
    // Must come before the conversion, as it looks for genes whose values on the raw scale have no
    // logarithm.
    Tell(warnings, CXConsole::UndefinedLogWarning("the data", GenesWithoutLog2(data)));
    data.ToLog2Expressions();
    return data;
}

const CXTestKind& TestOf(const CXAnalysisOptions& o) {
    const CXTestKind* kind = TestKindByPackageName(o.test);
    if (!kind) Refuse("no test is named \"" + o.test + "\"; the tests are " + TestNames());
    // The power is checked only for a test that takes one; for the others Settings replaces it by
    // 1, whatever the caller gave.
    if (kind->TakesPower() && (o.power < 1 || o.power > kind->maxPower))
        Refuse("the power of the Lp test lies between 1 and " + std::to_string(kind->maxPower));
    if (!kind->Takes(o.side)) Refuse(kind->SideRefusal(o.side, o.power));
    return *kind;
}

// Translates the caller's options into the form a job file's lines would take, refusing what does
// not fit. The test comes first, since the power depends on it.
CXJobSettings Settings(const CXAnalysisOptions& o) {
    CXJobSettings s;
    s.dataTitle = "data";
    s.dataFileName = "data";
    // The flag runs the other way round from the option: 0 asks for the log2 step, 1 says the
    // values are already on that scale.
    s.logScale = o.takeLog2 ? 0 : 1;
    s.testKind = &TestOf(o);
    s.power = s.testKind->TakesPower() ? o.power : 1;
    s.side = o.side;
    s.procedure = o.procedure;
    s.pValues = o.pValues;
    if (o.nullSamples < 0) Refuse("the number of null samples cannot be negative");
    // Zero null samples means that every split is taken once, so it sets `enumerate` and cannot be
    // joined with bootstrap draws.
    if (o.nullSamples == 0 && o.bootstrap)
        Refuse("every split once (0 null samples) takes permutations, not bootstrap samples");
    s.nullSamples = o.nullSamples;
    s.enumerate = o.nullSamples == 0;
    s.bootstrap = o.bootstrap;
    if (o.crossValidations < 0) Refuse("the number of cross-validation samples cannot be negative");
    s.crossValidations = o.crossValidations;
    s.kA = o.leftOutA;
    s.kB = o.leftOutB;
    if (o.levels.size() > static_cast<std::size_t>(CXJobSettings::kMaxLevels))
        Refuse("at most 100 FWER levels can be given");
    if (!o.proportions.empty() && o.proportions.size() != o.levels.size())
        Refuse("give one cross-validation share per FWER level, or none");
    s.levels = static_cast<int>(o.levels.size());
    // Both lists get their size before the loop assigns to them by index, including the shares
    // when the caller gave none.
    s.fwerLevels.ReSetStrings(s.levels);
    s.proportions.ReSetStrings(s.levels);
    // The settings count levels from 1 and the options from 0: level v = 1 comes from o.levels[0].
    // Without shares, every level gets the text "0.80", which passes through the same check as a
    // given one.
    for (int v = 1; v <= s.levels; ++v) {
        const std::size_t i = static_cast<std::size_t>(v - 1);
        s.fwerLevels[v] = CXString(o.levels[i].c_str());
        s.proportions[v] = CXString(o.proportions.empty() ? "0.80" : o.proportions[i].c_str());
        CheckLevel(s.fwerLevels[v]);
        CheckShare(s.proportions[v]);
    }
    for (int i = 0; i < 4; ++i)
        s.seeds[i] = o.seeds[i];
    s.freshStream = true;
    return s;
}

// A job file the program would refuse whole, told before the runner would open a run log.
void CheckJobFile(const std::string& title) {
    // This stream serves the checks alone and closes on return, before the runner opens the file
    // itself. Title "jobs" is looked for as "jobs.txt".
    std::ifstream in;
    const CXString file = CXString(title.c_str()) + ".txt";
    if (title.empty()) Refuse("no job file title given");
    if (!OpenForReading(in, file)) Refuse(std::string("no such job file: ") + file.GetPChar());
    if (CXOmbrel::IsUtf16(in))
        Refuse(std::string("the job file ") + file.GetPChar() + " is UTF-16; save it as UTF-8");
}
} // namespace

CXAnalysisOutcome RunAnalysis(const CXAnalysisData& d, const CXAnalysisOptions& o,
                              const CXProgress::Poll& poll) {
    // Stands outside the try block because its refusals are already CXAnalysisError and need no
    // translation.
    CheckShape(d);
    CXAnalysisOutcome outcome;
    try {
        CXJobSettings settings = Settings(o);
        // The selection needs the settings' test kind, and the settings then need the selection's
        // sample use, so the two are built in this order and the settings stay changeable.
        const CXGroupSelection selection = Selection(d, settings);
        settings.sampleUse = selection.Use();
        CXMicroArray data = DataSet(d, selection, o.takeLog2, outcome.warnings);
        CXJobMarks marks;
        marks.data = marks.test = marks.procedure = marks.nullSamples = marks.keyword = true;
        CXJobRun::Settle(settings, marks, data);
        // Asked after Settle, so that the warning is judged on the settings the run will use.
        WarnOfFewNullSamples(settings, data.GetGenes(), outcome.warnings);
        // The workers, generator, log and progress are declared before the run, so they are
        // destroyed after it.
        CXWorkerPool workers(o.threads);
        CXRNG generator(settings.seeds[0], settings.seeds[1], settings.seeds[2], settings.seeds[3]);
        CXRunLog log; // never opened: the run keeps no log
        CXProgress progress(0);
        progress.SetPoll(poll);
        // The run's only warning is of genes that the report, which an analysis has none of,
        // marks differently from the p-values.
        CXJobRun run(settings, data, CXJobRun::Place{1, 0, ""}, log, progress, workers, generator,
                     [](const std::string&) {});
        // Has to precede the computing steps, or they could write files that an analysis must not
        // leave behind.
        run.WriteNoFiles();
        run.ComputeFullData();
        if (run.CrossValidates()) run.CrossValidate();
        // Results and time are read only after the last computing step, so the record includes the
        // cross-validation and the seconds cover it.
        outcome.results = run.Results();
        outcome.results.wallSeconds = run.Seconds();
    } catch (const CXException& e) {
        // Only the engine's own exceptions are translated. What the poll throws, such as an R
        // interrupt, is of another type and passes on as it is.
        Refuse(Plain(e));
    }
    return outcome;
}

std::vector<CXJobResults> RunJobFile(const std::string& title, int threads,
                                     const CXProgress::Poll& poll) {
    const CXString jobFile = JobFileTitle(CXString(title.c_str()));
    // Checked with the same title the runner gets, so both look at the same file.
    CheckJobFile(jobFile.GetPChar());
    std::vector<CXJobResults> jobs;
    CXWorkerPool workers(threads);
    CXOmbrel runner(workers);
    // Records are copied as jobs finish. `jobs` is declared before the runner, so the reference
    // outlives it.
    runner.SetResultsListener([&jobs](const CXJobResults& r) { jobs.push_back(r); });
    // The runner takes what a job throws for the job's failure and goes on with the next: a
    // poll that stops the run is kept and thrown again once the job it stopped is over.
    std::exception_ptr stopped;
    // Without this test an empty poll would be wrapped in a lambda that is not empty, and the
    // first step would call nothing.
    if (poll)
        runner.SetProgressPoll([&](int step, int total) {
            try {
                poll(step, total);
            } catch (...) {
                // Kept before it is thrown on: the throw ends the current job, and the kept
                // pointer tells the loop below not to start the next.
                stopped = std::current_exception();
                throw;
            }
        });
    try {
        runner.Start(jobFile);
        while (!runner.NoJobs() && !stopped)
            runner.ProcessNext();
    } catch (const CXRunRefused& refused) {
        // The refusal's line is already meant for the reader, so it is not cut as the other
        // messages are.
        Refuse(refused.line);
    } catch (const CXException& e) {
        Refuse(Plain(e));
    }
    // Rethrown with its original type, so the caller can tell an interrupt from a refusal. The
    // records gathered up to then are dropped with it.
    if (stopped) std::rethrow_exception(stopped);
    return jobs;
}
