// CXOmbrel: the job runner; reads the job file into a queue of lines and runs one job per
// ProcessNext, logging each job's failure and going on with the next.
#pragma once

#include "XString.h"
#include "XTextReader.h"

#include <fstream>

// The run log, title + ".mtlog"; written in binary mode, every line ending in "\r\n".
extern std::ofstream g_oslog;

class CXOmbrel {
  public:
    CXOmbrel();
    virtual ~CXOmbrel();
    CXOmbrel(const CXOmbrel&) = delete;
    CXOmbrel& operator=(const CXOmbrel&) = delete;

    virtual void Start(const CXString& title);
    virtual void ProcessNext();
    virtual void Initialize();
    virtual void SetUp();
    virtual void SetRNGSeeds();
    virtual void SetOutputTable();

    int NoJobs() const { return done; }

  private:
    void RunJob();

    int done = 0;
    CXTextReader jobList;
    CXString fileTitle;
    CXString dataTitle;
};
