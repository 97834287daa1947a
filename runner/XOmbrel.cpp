// CXOmbrel: Start, the guarded job loop, the job set-up with its checks, the run of a job and
// the saving of its files.
#include "XOmbrel.h"

#include "XCommunicator.h"

#include "XConsole.h"
#include "XException.h"
#include "XJobPicture.h"
#include "XJobRecord.h"
#include "XJobReport.h"
#include "XRNG.h"
#include "XResultsTable.h"
#include "XSafeFile.h"
#include "XSha256.h"
#include "XStringTokenizer.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// FNV-1a over the bytes of a value, in the order given.
class Fnv1a {
  public:
    void Add(const void* bytes, std::size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < n; ++i)
            hash = (hash ^ b[i]) * 1099511628211ULL;
    }
    void Add(int n) { Add(&n, sizeof n); }
    void Add(double x) { Add(&x, sizeof x); }
    void Add(const CXString& text) {
        Add(text.GetLength());
        Add(text.GetPChar(), static_cast<std::size_t>(text.GetLength()));
    }
    unsigned long long Value() const { return hash; }

  private:
    unsigned long long hash = 14695981039346656037ULL;
};

// The data set as read: sizes, names and values.
unsigned long long Checksum(const CXMicroArray& data) {
    Fnv1a h;
    h.Add(data.GetGenes());
    h.Add(data.GetSlides_A());
    h.Add(data.GetSlides_B());
    h.Add(data.GetName_A());
    h.Add(data.GetName_B());
    for (int g = 1; g <= data.GetGenes(); ++g) {
        h.Add(data.GetGeneNameAt(g));
        for (int j = 1; j <= data.GetSlides_A(); ++j)
            h.Add(data.Expression_A(g, j));
        for (int j = 1; j <= data.GetSlides_B(); ++j)
            h.Add(data.Expression_B(g, j));
    }
    return h.Value();
}
} // namespace

// The progress file is rewritten on a thread of its own: each rewrite renames a file over the
// last, which some file systems pay for with a flush, and the first process of a cluster run
// alone writes it, while the others would wait for it.
CXOmbrel::CXOmbrel(CXWorkerPool& pool) : workers(pool) {
    progress.SetWritesInBackground(true);
}

CXOmbrel::CXOmbrel() : ownWorkers(std::make_unique<CXWorkerPool>(0)), workers(*ownWorkers) {
    progress.SetWritesInBackground(true);
}

CXOmbrel::~CXOmbrel() = default;

// A byte-order mark of UTF-16 (an editor's "Unicode"), or a NUL among the first two bytes as
// UTF-16 without one has for every ASCII character: read as text, no line would select a
// reader and the run would do nothing.
bool CXOmbrel::IsUtf16(std::istream& in) {
    char head[2] = {1, 1};
    in.read(head, 2);
    in.clear();
    in.seekg(0);
    const unsigned char a = static_cast<unsigned char>(head[0]);
    const unsigned char b = static_cast<unsigned char>(head[1]);
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || a == 0 || b == 0;
}

void CXOmbrel::Start(const CXString& title) {
    fileTitle = title;
    const CXString jobFile = title + ".txt";
    const CXString logFile = title + ".mtlog";
    // Without a title the log would be the hidden file ".mtlog"; without a log the run would
    // leave no trace at all.
    if (title.GetLength() == 0) StopWithoutLog("No job file title given.");
    // A mistyped title would otherwise leave a log of its own behind.
    std::ifstream in;
    if (!OpenForReading(in, jobFile)) StopWithoutLog(CXString("No such job file: ") + jobFile);
    // The first process of a cluster run writes the log; the others' stays closed and takes
    // nothing.
    if (!log.Open(logFile, CXCommunicator::IsRoot()))
        StopWithoutLog(CXString("Can't create the run log: ") + logFile);
    failedJobs = 0;
    jobNumber = 0;
    reportJobs.clear();
    if (IsUtf16(in)) {
        const char* const told = "the job file is UTF-16; save it as UTF-8";
        log << "Input file: " << jobFile << ": " << told << ", The program stopped. \r\n";
        log.Close();
        throw CXRunRefused{std::string("Orvanel: ") + jobFile.GetPChar() + ": " + told};
    }
    log << "Input file: " << jobFile << ". \r\n";
    ReadJobFile(in);
    log << "  All input file read in. \r\n";
    log.Flush();
    settings.dataTitle = "NoData";
    done = 0;
}

// Fills the job list with the file's lines and notes for each string the number of the line it
// came from, so that a job can be named by where it stands in the file.
void CXOmbrel::ReadJobFile(std::istream& file) {
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::istringstream in(text);
    CXTextReader::SkipByteOrderMark(in);
    jobList.EmptyList();
    jobLines.clear();
    std::size_t counted = 0;
    int lineFeeds = 0;
    // A read ends just after its line's line feed or at the end of the text; the line's number
    // is one more than the line feeds before its own.
    const auto noteLines = [&] {
        const std::istream::pos_type at = in.tellg();
        std::size_t end = at < 0 ? text.size() : static_cast<std::size_t>(at);
        if (end > 0 && text[end - 1] == '\n') --end;
        lineFeeds +=
            static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                        text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
        counted = end;
        while (jobLines.size() < static_cast<std::size_t>(jobList.CountStrings()))
            jobLines.push_back(lineFeeds + 1);
    };
    jobCount = CountJobs(text);
    jobList.ReadFirstLine(in, "\r\n", 10);
    noteLines();
    while (!in.eof()) {
        jobList.ReadNextLine(in, "\r\n", 10);
        noteLines();
    }
}

// The closing lines of the text, for the progress display's "job k of n": a line whose first
// character other than a space, ':' or '=' is ';'.
int CXOmbrel::CountJobs(const std::string& text) {
    int jobs = 0;
    bool lineStart = true;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            lineStart = true;
            continue;
        }
        if (!lineStart || c == ' ' || c == ':' || c == '=') continue;
        if (c == ';') ++jobs;
        lineStart = false;
    }
    return jobs;
}

CXString CXOmbrel::NextJobLine(int& number) {
    number = jobLines.empty() ? 0 : jobLines.front();
    if (!jobLines.empty()) jobLines.pop_front();
    return jobList.GetNextString();
}

void CXOmbrel::StopWithoutLog(const CXString& message) {
    throw CXRunRefused{message.GetPChar()};
}

void CXOmbrel::ProcessNext() {
    if (jobList.CountStrings() == 0) {
        log << "\r\n  All jobs were done!\r\n";
        log.Close();
        done = 1;
        return;
    }
    // The processes of a cluster run agree on the job's set-up before it runs: a data file
    // that one of them cannot read fails the job on all, with that process's message.
    const std::string failure = CXCommunicator::AgreeOnFailure(Attempt([this] {
        Initialize();
        SetUp();
    }));
    if (!failure.empty()) return Fail(failure);
    if (nothingToRun) return;
    // A stale copy of the data file on one node would have its counts summed with the others'.
    if (CXCommunicator::Size() > 1 && !CXCommunicator::AllEqual(Checksum(data)))
        return Fail("!CXOmbrel::The processes read different data from the data file: " +
                    std::string((settings.dataTitle + ".marr").GetPChar()));
    // What fails from here on fails alike on every process, which compute the same; only the
    // writing of files, which the first process alone does, is agreed on again (in Save).
    const std::string outcome = Attempt([this] {
        SetRNGSeeds();
        RunJob();
    });
    if (!outcome.empty()) return Fail(outcome);
    if (onResults) onResults(run->Results());
    CXConsole::Say(CXConsole::JobDoneLine(run->Results()));
}

// Empty when the step went through; otherwise '!' and the exception's message, or '?' for an
// exception of no known kind, so that even an empty message tells a failure.
std::string CXOmbrel::Attempt(const std::function<void()>& step) {
    try {
        step();
        return "";
    } catch (const CXException& e) {
        return std::string("!") + e.GetMessage();
    } catch (const std::bad_alloc&) {
        return "!" + OutOfMemory();
    } catch (const std::length_error&) {
        // A container asked for more than it can ever hold: memory, too.
        return "!" + OutOfMemory();
    } catch (...) {
        return "?";
    }
}

// Memory can run out in one process of a cluster run and not in the others, which would then
// wait for it forever: the whole run ends instead.
std::string CXOmbrel::OutOfMemory() {
    if (CXCommunicator::Size() > 1) CXCommunicator::Abort(3);
    return "CXOmbrel::Out of memory.";
}

void CXOmbrel::Fail(const std::string& failure) {
    if (failure[0] == '?') {
        ++failedJobs;
        log << "  Unknown exception!\r\n";
        log.Flush();
        CXConsole::Say(CXConsole::JobFailedLine(jobNumber, jobFirstLine, "Unknown exception!"));
        return;
    }
    LogFailure(CXException(failure.c_str() + 1));
}

void CXOmbrel::LogFailure(const CXException& e) {
    ++failedJobs;
    log << "  " << e << "\r\n";
    log.Flush();
    CXConsole::Say(CXConsole::JobFailedLine(jobNumber, jobFirstLine, e.GetMessage()));
}

void CXOmbrel::Warn(const std::string& text) const {
    CXConsole::Warn(fileTitle + ".txt", jobNumber, text);
}

CXJobReader CXOmbrel::Reader() {
    return CXJobReader(settings, data, [this](const std::string& text) { Warn(text); });
}

void CXOmbrel::Initialize() {
    settings.BeginJob();
    nothingToRun = false;
}

// Takes lines from the front of the job list up to and including the job's ";" line, or to the
// end of the list. A reader that fails ends its whole job: the job's remaining lines go too, so
// that they are never run as a job of their own on the wrong data or settings.
CXJobMarks CXOmbrel::ReadJobLines() {
    CXJobMarks marks;
    CXJobReader reader = Reader();
    ++jobNumber;
    jobFirstLine = 0;
    try {
        while (!marks.closed && jobList.CountStrings() > 0) {
            int line = 0;
            const CXString text = NextJobLine(line);
            if (jobFirstLine == 0) jobFirstLine = line;
            reader.ReadLine(text, marks);
        }
    } catch (...) {
        SkipRestOfJob();
        throw;
    }
    return marks;
}

void CXOmbrel::SkipRestOfJob() {
    CXString value;
    int line = 0;
    while (jobList.CountStrings() > 0)
        if (CXJobReader::EntryOf(NextJobLine(line), value) == ';') return;
}

void CXOmbrel::SetUp() {
    const CXJobMarks marks = ReadJobLines();
    // Comment lines after the last job: nothing to check, nothing to log.
    if (!marks.closed && !marks.keyword) {
        nothingToRun = true;
        return;
    }
    if (settings.pendingMatrix.GetLength() > 0) Reader().ReadPendingMatrix();
    CXJobRun::Settle(settings, marks, data);
    // A report that cannot be written is found before the computation, not after it.
    if (!CXSafeFile::CanCreate(settings.ReportFileName()))
        throw WriteError(settings.ReportFileName());
    // A second job with the same report replaces the first one's, which is seldom meant.
    const std::string report =
        std::filesystem::path(settings.ReportFileName().GetPChar()).lexically_normal().string();
    if (const auto earlier = reportJobs.find(report); earlier != reportJobs.end())
        Warn(CXConsole::SameReportWarning(settings.ReportFileName(), earlier->second));
    reportJobs[report] = jobNumber;
    if (!settings.enumerate &&
        (settings.IsStepDown() || settings.pValues == EPValues::kEstimated)) {
        std::vector<std::string> levelTexts;
        for (int v = 1; v <= settings.levels; ++v)
            levelTexts.emplace_back(settings.fwerLevels[v].GetPChar());
        Warn(CXConsole::FewNullSamplesWarning(data.GetGenes(), settings.nullSamples,
                                              settings.IsStepDown(), levelTexts));
    }
    // The previous run's procedure points at its test and its data: it goes first.
    run.reset();
    run = std::make_unique<CXJobRun>(
        settings, data, CXJobRun::Place{jobNumber, jobFirstLine, (fileTitle + ".txt").GetPChar()},
        log, progress, workers, generator, [this](const std::string& text) { Warn(text); });
}

void CXOmbrel::SetRNGSeeds() {
    if (settings.freshStream)
        generator =
            CXRNG(settings.seeds[0], settings.seeds[1], settings.seeds[2], settings.seeds[3]);
    else
        generator.ReSetSeed(settings.seeds[0], settings.seeds[1], settings.seeds[2],
                            settings.seeds[3]);
}

namespace {
// Shows the job's progress on the terminal while the job runs, and clears the line when it ends,
// also when it fails.
class ProgressDisplay {
  public:
    ProgressDisplay(CXProgress& progress, int job, int jobs, std::string what)
        : progress(progress) {
        if (!CXConsole::ProgressShown()) return;
        shown = true;
        progress.SetListener([=](const CXProgress& p) {
            const double left = std::difftime(p.GetEndTime(), p.GetCurrentTime());
            CXConsole::ShowProgress(
                CXConsole::ProgressLine(job, jobs, what, p.GetStep(), p.GetTotal(), left));
        });
    }
    ~ProgressDisplay() {
        if (!shown) return;
        progress.SetListener(nullptr);
        CXConsole::EndProgress();
    }
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  private:
    CXProgress& progress;
    bool shown = false;
};
} // namespace

void CXOmbrel::RunJob() {
    const ProgressDisplay display(progress, jobNumber, std::max(jobCount, jobNumber),
                                  settings.TestTitle() + ", " + settings.ProcedureTitle());
    run->ComputeFullData();
    Save();
    if (!run->CrossValidates()) return;
    run->CrossValidate();
    Save();
}

CXException CXOmbrel::WriteError(const CXString& name) {
    return CXException((CXString("CXOmbrel::Can't write the report file: ") + name).GetPChar());
}

// The report replaces an earlier one only once it has been written whole: a failure leaves the
// earlier report as it was and fails the job, which would otherwise count as done.
// The first process of a cluster run alone writes; all agree on how that went, so that a report
// it cannot write fails the job on every process before the next step.
void CXOmbrel::Save() {
    const std::string failure =
        CXCommunicator::AgreeOnFailure(Attempt([this] { WriteReportFiles(); }));
    if (failure.empty()) return;
    if (failure[0] == '?') throw std::runtime_error("unknown failure");
    throw CXException(failure.c_str() + 1);
}

void CXOmbrel::WriteReportFiles() {
    // The other processes of a cluster run write nothing and need not form the texts.
    if (!CXSafeFile::WritesFiles()) return;
    const CXSafeFile::Writer report = [this](std::ostream& out) {
        WriteJobReport(out, run->Results());
    };
    WriteResultFiles(report);
}

// The tidy table, the picture and the job record go beside the report as one set, replaced
// together or not at all; failing to write any of them fails the job as the report would. The
// record, formed and renamed last, lists the others' checksums, so that a reader can tell a
// whole set from a mix of two saves.
void CXOmbrel::WriteResultFiles(const std::function<void(std::ostream&)>& report) {
    CXJobResults& r = run->Results();
    r.wallSeconds = run->Seconds();
    std::vector<CXSafeFile::File> files = {
        {r.report.c_str(), ""}, {r.table.c_str(), ""}, {r.picture.c_str(), ""}};
    const CXSafeFile::Writer writers[] = {
        report,
        [&r](std::ostream& out) { WriteResultsTable(out, r); },
        [&r](std::ostream& out) { WriteJobPicture(out, r); },
    };
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!CXSafeFile::Form(writers[i], files[i].text)) throw WriteError(files[i].name);
    r.reportSha256 = Sha256Hex(files[0].text);
    r.tableSha256 = Sha256Hex(files[1].text);
    r.pictureSha256 = Sha256Hex(files[2].text);
    files.push_back({r.record.c_str(), ""});
    if (!CXSafeFile::Form([&r](std::ostream& out) { WriteJobRecord(out, r); }, files[3].text))
        throw WriteError(files[3].name);
    if (const auto failed = CXSafeFile::WriteSet(files)) throw WriteError(files[*failed].name);
}
