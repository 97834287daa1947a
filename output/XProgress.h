// CXProgress: the progress reporter of long resampling runs, which now and then rewrites a small
// file with the start time, the time used, an estimated end time and the step reached.
#pragma once

#include "XBackgroundWriter.h"
#include "XString.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class CXProgress {
  public:
    // The source of the current calendar time in whole seconds; the system clock by default.
    // Tests put a hand-driven clock here.
    using Clock = std::function<std::time_t()>;
    // Told of every rewrite of the file, for a display of the progress elsewhere.
    using Listener = std::function<void(const CXProgress&)>;
    // Asked at every step, whatever the update rate, with the step reached and the total: a
    // caller that shows progress or lets its user stop the run. It runs on the thread that
    // drives the run, between null samples, and may throw to end the run there.
    using Poll = std::function<void(int step, int total)>;

    explicit CXProgress(int total);
    CXProgress(int total, Clock clock);

    void SetClock(Clock clock);
    void SetListener(Listener l) { listener = std::move(l); }
    void SetPoll(Poll p) { poll = std::move(p); }
    void SetTotal(int total);
    void SetTimeStarted();
    void SetTimeCurrent() { currentTime = clock(); }
    void EstimateEndTime();
    // Chooses the update rate so that the file is rewritten about every n seconds of work, given
    // that the work since the start took about one step; clears the base step.
    void EstimateUpdateRate(int n);
    // A rate below 1 is taken as 1.
    void SetUpdateRate(int rate);
    // Rewrites the file when i is a multiple of the update rate; the step becomes i + base + 1.
    // An empty file name keeps the estimates without any file.
    void Update(int i, const CXString& fileName);
    // Rewrites of the file on a thread of their own, in order, the text of each formed at its
    // Update; Flush returns once all are on disk. Off at construction: the file is written at once.
    void SetWritesInBackground(bool on);
    void Flush();
    // Carries the step over, so that the next Update calls continue the count.
    void Reset() { baseStep = step; }

    std::time_t GetStartTime() const { return startTime; }
    std::time_t GetCurrentTime() const { return currentTime; }
    std::time_t GetEndTime() const { return endTime; }
    int GetUpdateRate() const { return updateRate; }
    int GetTotal() const { return total; }
    int GetBaseStep() const { return baseStep; }
    int GetStep() const { return step; }

  private:
    double SecondsUsed() const { return std::difftime(currentTime, startTime); }
    void WriteFile(const CXString& fileName);
    std::string FileText() const;

    std::time_t startTime;
    std::time_t currentTime;
    std::time_t endTime;
    int updateRate = 1;
    int total;
    int baseStep = 0;
    int step = 0;
    Clock clock;
    Listener listener;
    Poll poll;
    std::unique_ptr<CXBackgroundWriter> background;
};
