// Entry point of Orvanel: takes the job file title, then runs every job of the file.
#include "XException.h"
#include "XOmbrel.h"
#include "XString.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>

namespace {
// What escapes the job loop is appended to a file of its own.
template <typename T> void AppendToFallbackFile(const T& what) {
    std::ofstream out("Orvanel.txt", std::ios::binary | std::ios::app);
    out << what << '\n';
}
} // namespace

int main(int argc, char* argv[]) {
    // Past a file-size limit a write then fails, and the job with it, instead of the signal
    // ending the whole run.
    std::signal(SIGXFSZ, SIG_IGN);
    CXString title;
    if (argc == 1) {
        std::cout << "Enter file name: " << std::flush;
        std::cin >> title;
    } else if (argc == 2) {
        title = argv[1];
    } else {
        std::cout << "Usage: Orvanel [FileTitle]\n";
        return 1;
    }

    // 0: every job ran; 2: a job failed (the others still ran) or the run broke off.
    std::unique_ptr<CXOmbrel> runner;
    try {
        runner = std::make_unique<CXOmbrel>();
        runner->Start(title);
        while (!runner->NoJobs())
            runner->ProcessNext();
    } catch (const CXException& e) {
        AppendToFallbackFile(e);
        return 2;
    } catch (...) {
        AppendToFallbackFile("unknown exception");
        return 2;
    }
    return runner->GetFailedJobs() > 0 ? 2 : 0;
}
