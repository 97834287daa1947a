// Entry point of Orvanel: reads the command line, takes the job file title, then runs every job
// of the file.
#include "XCommandLine.h"
#include "XCommunicator.h"
#include "XConsole.h"
#include "XException.h"
#include "XImportCommand.h"
#include "XOmbrel.h"
#include "XSafeFile.h"
#include "XString.h"
#include "XWorkerPool.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <variant>

namespace {
// What escapes the job loop is appended to a file of its own.
template <typename T> void AppendToFallbackFile(const T& what) {
    if (!CXCommunicator::IsRoot()) return;
    std::ofstream out("Orvanel.txt", std::ios::binary | std::ios::app);
    out << what << '\n';
}

// An unknown option is told on standard error, before any file is made; a wrong count keeps the
// line it always printed, on standard output.
int Refuse(const CXCommandLineError& error) {
    if (error.kind == CXCommandLineError::Kind::UnknownOption)
        std::cerr << UnknownOptionText(error.argument);
    else if (error.kind == CXCommandLineError::Kind::BadValue)
        std::cerr << BadValueText(error.argument, error.value);
    else
        std::cout << UsageText();
    return 1;
}

CXString AskForTitle() {
    CXString title;
    std::cout << "Enter file name: " << std::flush;
    std::cin >> title;
    return title;
}

// 0: every job ran; 2: a job failed (the others still ran) or the run broke off; 1: the run
// log could not be written.
int RunJobs(const CXString& title, CXWorkerPool& workers) {
    std::unique_ptr<CXOmbrel> runner;
    try {
        runner = std::make_unique<CXOmbrel>(workers);
        runner->Start(title);
        while (!runner->NoJobs())
            runner->ProcessNext();
    } catch (const CXRunRefused& refused) {
        // At once, as a process of a cluster run whose log cannot be made must not wait for the
        // others in the next job's first agreement.
        std::cerr << refused.line << "\n";
        std::exit(1);
    } catch (const CXException& e) {
        AppendToFallbackFile(e);
        return 2;
    } catch (...) {
        AppendToFallbackFile("unknown exception");
        return 2;
    }
    // A log that could not be written cannot say why a job failed: the run's own failure first.
    if (runner->LogWriteFailed()) return 1;
    return runner->GetFailedJobs() > 0 ? 2 : 0;
}

// In a cluster run every process runs the jobs, and the first (rank 0) alone speaks and writes
// files: the others' standard output and error go nowhere.
void QuietUnlessFirst() {
    if (CXCommunicator::IsRoot()) return;
    std::cout.rdbuf(nullptr);
    std::cerr.rdbuf(nullptr);
    CXSafeFile::SetWritesFiles(false);
}

int Run(int argc, char* argv[]) {
    if (IsImportCommand(argc, argv)) return RunImportCommand(argc, argv, std::cerr);
    const auto parsed = ParseCommandLine(argc, argv);
    if (const auto* error = std::get_if<CXCommandLineError>(&parsed)) return Refuse(*error);
    const CXCommandLine& line = std::get<CXCommandLine>(parsed);
    if (line.help) {
        std::cout << HelpText();
        return 0;
    }
    if (line.version) {
        std::cout << VersionText() << '\n';
        return 0;
    }
    CXWorkerPool workers(line.threads);
    if (workers.Short()) CXConsole::WarnOfThreads(workers.Threads(), workers.Requested());
    // Only the first process reads the console.
    if (!line.titleGiven && CXCommunicator::Size() > 1) {
        std::cerr << "Orvanel: a run on several processes needs the job file title on the "
                     "command line.\n";
        return 1;
    }
    return RunJobs(JobFileTitle(line.titleGiven ? line.title : AskForTitle()), workers);
}
} // namespace

int main(int argc, char* argv[]) {
    // Past a file-size limit a write then fails, and the job with it, instead of the signal
    // ending the whole run.
    std::signal(SIGXFSZ, SIG_IGN);
    // Standard output closed early (`Orvanel jobs | head -1`) is no failure of the jobs: its
    // writes fail quietly, and the jobs, the log and the exit status go on as before.
    std::signal(SIGPIPE, SIG_IGN);
    CXCommunicator::Start(argc, argv);
    QuietUnlessFirst();
    const int status = Run(argc, argv);
    CXCommunicator::Stop();
    return status;
}
