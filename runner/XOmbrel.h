// CXOmbrel: the job runner; reads the job file into a queue of lines and runs one job per
// ProcessNext: reads its lines, sets up its run, saves the run's files and logs the job's
// failure, going on with the next. It keeps what lasts the whole run: the data set, the log,
// the progress reporter, the workers and the random generator.
#pragma once

#include "XException.h"
#include "XFLVectors.h"
#include "XJobReader.h"
#include "XJobResults.h"
#include "XJobRun.h"
#include "XJobSettings.h"
#include "XMicroArray.h"
#include "XProgress.h"
#include "XRNG.h"
#include "XRunLog.h"
#include "XSampleUse.h"
#include "XString.h"
#include "XTSMTest.h"
#include "XTestKind.h"
#include "XTextReader.h"
#include "XUTSTest.h"
#include "XWorkerPool.h"

#include <deque>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// A run refused before its first job: no title, no job file, a UTF-16 job file or a run log that
// cannot be created. The line says why, for standard error; the run log, when one was made, says
// it too.
struct CXRunRefused {
    std::string line;
};

class CXOmbrel {
  public:
    // The jobs run on workers, which outlive the runner; without them, on workers of its own,
    // one on every available processor.
    explicit CXOmbrel(CXWorkerPool& workers);
    CXOmbrel();
    virtual ~CXOmbrel();
    CXOmbrel(const CXOmbrel&) = delete;
    CXOmbrel& operator=(const CXOmbrel&) = delete;

    // Reads the job file title + ".txt" and opens the run log; throws CXRunRefused for a job
    // file that is missing or UTF-16 and a log that cannot be created.
    virtual void Start(const CXString& title);
    // Told the record of every job that went through, once its files are saved.
    using ResultsListener = std::function<void(const CXJobResults&)>;
    void SetResultsListener(ResultsListener l) { onResults = std::move(l); }
    // The poll of the progress reporter, asked at every step of every job.
    void SetProgressPoll(CXProgress::Poll poll) { progress.SetPoll(std::move(poll)); }
    // Whether a job file's text starts as UTF-16 does, which Start refuses whole; leaves the
    // stream at its start.
    static bool IsUtf16(std::istream& in);
    virtual void ProcessNext();
    virtual void Initialize();
    virtual void SetUp();
    virtual void SetRNGSeeds();

    int NoJobs() const { return done; }
    // Jobs of the run that failed so far; the entry point's exit status tells whether any did.
    int GetFailedJobs() const { return failedJobs; }
    // Whether a write to the run log failed; it was told on standard error.
    bool LogWriteFailed() const { return log.WriteFailed(); }
    int GetJobNumber() const { return jobNumber; }
    int GetJobFirstLine() const { return jobFirstLine; }

    // The job as its lines left it, and the objects of its run, for inspection.
    const CXJobSettings& GetSettings() const { return settings; }
    const std::optional<CXSampleUse>& GetSampleUse() const { return settings.sampleUse; }
    int GetSeed(int i) const { return settings.seeds[i - 1]; }
    const CXString& GetDataTitle() const { return settings.dataTitle; }
    const CXMicroArray& GetData() const { return data; }
    int GetSlides_A() const { return data.GetSlides_A(); }
    int GetSlides_B() const { return data.GetSlides_B(); }
    int GetGenes() const { return data.GetGenes(); }
    const IXUTSTest* GetTest() const { return run ? &run->Test() : nullptr; }
    std::optional<ETestKind> GetTestKind() const {
        return settings.testKind ? std::optional<ETestKind>(settings.testKind->kind) : std::nullopt;
    }
    const CXTSMTest* GetProcedure() const { return run ? &run->Procedure() : nullptr; }
    int GetNullSamples() const { return settings.nullSamples; }
    int GetLevels() const { return settings.levels; }
    const CXString& GetOutputTitle() const { return settings.outputTitle; }
    // The last run's, which the set-up of the next job replaces; each asks for a run set up.
    const CXString& GetProgressFileName() const { return run->ProgressFileName(); }
    const CXJobResults& GetResults() const { return run->Results(); }
    const CXFLVectors<int>& GetGeneRejects() const { return run->GeneRejects(); }
    const CXFLVectors<int>& GetSampleRejects() const { return run->SampleRejects(); }
    const CXProgress& GetProgress() const { return progress; }

  private:
    void ReadJobFile(std::istream& file);
    static int CountJobs(const std::string& text);
    // The next string of the job list, with the number of its line in the job file.
    CXString NextJobLine(int& number);
    CXJobMarks ReadJobLines();
    void SkipRestOfJob();
    // The readers of the job lines, filling the job's settings and data set.
    CXJobReader Reader();
    // Refuses a run that cannot even keep its log.
    [[noreturn]] static void StopWithoutLog(const CXString& message);
    // A step of a job, and what it threw: empty when nothing.
    static std::string Attempt(const std::function<void()>& step);
    static std::string OutOfMemory();
    // Logs and tells a failure that Attempt returned.
    void Fail(const std::string& failure);
    void LogFailure(const CXException& e);
    // A warning about the job being read, on standard error: never in the run log.
    void Warn(const std::string& text) const;
    static CXException WriteError(const CXString& name);
    void RunJob();
    // Writes the files of the run's record, on the first process of a cluster run, and fails
    // the job on all when that failed.
    void Save();
    void WriteReportFiles();
    void WriteResultFiles(const std::function<void(std::ostream&)>& report);

    int done = 0;
    CXTextReader jobList;
    std::deque<int> jobLines; // the line number of each string of the job list
    CXString fileTitle;
    CXJobSettings settings;
    std::unique_ptr<CXWorkerPool> ownWorkers;
    CXWorkerPool& workers;
    // The stream of the whole run: a job continues it from where the job before left it, or
    // restarts it when it asks for a fresh one.
    CXRNG generator = DefaultRNG();
    CXMicroArray data{1, 1, 1};
    std::unique_ptr<CXJobRun> run; // the last job's that got through its set-up

    int failedJobs = 0;
    CXRunLog log;
    // The ordinal of the job being read (1 for the first) and the line of the job file it
    // begins at.
    int jobNumber = 0;
    int jobFirstLine = 0;
    int jobCount = 0; // jobs in the job file
    // Each report file of the run, with the last job that wrote it.
    std::map<std::string, int> reportJobs;
    // Set by a job whose lines ran out with no keyword line: there is nothing to run.
    bool nothingToRun = false;
    // The reporter of the run's progress files; its step runs on from one job into the next
    // until the next job's first update.
    CXProgress progress{10000};
    ResultsListener onResults;
};
