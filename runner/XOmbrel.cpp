// CXOmbrel: construction, Start and the guarded job loop.
#include "XOmbrel.h"

#include "XException.h"

#include <cstdlib>

std::ofstream g_oslog;

CXOmbrel::CXOmbrel() = default;

CXOmbrel::~CXOmbrel() = default;

void CXOmbrel::Start(const CXString& title) {
    fileTitle = title;
    const CXString jobFile = title + ".txt";
    const CXString logFile = title + ".mtlog";
    if (g_oslog.is_open()) g_oslog.close();
    g_oslog.open(logFile.GetPChar(), std::ios::binary | std::ios::out | std::ios::trunc);
    std::ifstream in(jobFile.GetPChar(), std::ios::binary);
    if (!in) {
        g_oslog << "No such input file: " << jobFile << ", The program stopped. \r\n";
        g_oslog.close();
        std::exit(1);
    }
    g_oslog << "Input file: " << jobFile << ". \r\n";
    jobList.EmptyList();
    jobList.ReadFirstLine(in, "\r\n", 10);
    while (!in.eof()) jobList.ReadNextLine(in, "\r\n", 10);
    g_oslog << "  All input file read in. \r\n";
    g_oslog.flush();
    dataTitle = "NoData";
    done = 0;
}

void CXOmbrel::ProcessNext() {
    if (jobList.CountStrings() == 0) {
        g_oslog << "\r\n  All jobs were done!\r\n";
        g_oslog.close();
        done = 1;
        return;
    }
    try {
        Initialize();
        SetUp();
        SetRNGSeeds();
        SetOutputTable();
        RunJob();
    } catch (const CXException& e) {
        g_oslog << "  " << e << "\r\n";
        g_oslog.flush();
    } catch (...) {
        g_oslog << "  Unknown exception!\r\n";
        g_oslog.flush();
    }
}

void CXOmbrel::Initialize() {}

// Takes one job's lines, up to and including its ";" line. Job set-up is not built yet, so every
// job ends here with its exception line in the log.
void CXOmbrel::SetUp() {
    while (jobList.CountStrings() > 0) {
        const CXString line = jobList.GetNextString().Trim();
        if (line.GetLength() > 0 && line[0] == ';') break;
    }
    throw CXException("CXOmbrel::Job set-up is not available in this build.");
}

void CXOmbrel::SetRNGSeeds() {}

void CXOmbrel::SetOutputTable() {}

void CXOmbrel::RunJob() {}
