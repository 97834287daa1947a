// CXProgress: update-rate and end-time estimates and the progress file, written whole and
// renamed into place, so that another process may read it at any time.
#include "XProgress.h"

#include "XSafeFile.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

namespace {
std::time_t SystemTime() {
    return std::time(nullptr);
}

// The platform's ctime text, which ends with its own line feed; empty for a time it cannot show.
std::string CalendarText(std::time_t t) {
    const char* text = std::ctime(&t);
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

CXProgress::CXProgress(int total) : CXProgress(total, SystemTime) {}

CXProgress::CXProgress(int total, Clock clock) : total(total) {
    SetClock(std::move(clock));
    startTime = currentTime = endTime = this->clock();
}

void CXProgress::SetClock(Clock source) {
    clock = source ? std::move(source) : Clock(SystemTime);
}

void CXProgress::SetTotal(int newTotal) {
    updateRate = 1;
    total = newTotal;
}

void CXProgress::SetTimeStarted() {
    startTime = clock();
    updateRate = 1;
}

void CXProgress::SetUpdateRate(int rate) {
    updateRate = std::max(rate, 1);
}

void CXProgress::EstimateUpdateRate(int n) {
    SetTimeCurrent();
    const double s = std::max(SecondsUsed(), 0.001);
    // Bounded before the conversion, which would overflow for a large n / s.
    updateRate = static_cast<int>(std::clamp(n / s, 1.0, 100.0));
    baseStep = 0;
}

void CXProgress::EstimateEndTime() {
    SetTimeCurrent();
    endTime = currentTime;
    // Before the first step, or past the total, there is nothing left to estimate.
    if (step <= 0) return;
    const double remaining = SecondsUsed() / step * (static_cast<double>(total) - step);
    if (!(remaining > 0)) return;
    const double limit = static_cast<double>(std::numeric_limits<unsigned>::max());
    endTime += static_cast<std::time_t>(static_cast<unsigned>(std::min(remaining, limit)));
}

void CXProgress::Update(int i, const CXString& fileName) {
    if (poll) poll(i + baseStep + 1, total);
    if (i % updateRate != 0) return;
    step = i + baseStep + 1;
    EstimateEndTime();
    if (fileName.GetLength() > 0) WriteFile(fileName);
    if (listener) listener(*this);
}

void CXProgress::SetWritesInBackground(bool on) {
    if (!on) {
        background.reset();
        return;
    }
    if (!background) background = std::make_unique<CXBackgroundWriter>();
}

void CXProgress::Flush() {
    if (background) background->Flush();
}

std::string CXProgress::FileText() const {
    const double s = SecondsUsed();
    const long long hours = static_cast<long long>(s / 3600);
    const int minutes = static_cast<int>((s - 3600.0 * hours) / 60);
    const int seconds = static_cast<int>(s - 3600.0 * hours - 60.0 * minutes);
    char used[96];
    std::snprintf(used, sizeof used, "%4lld hours : %2d minutes : %2d seconds ", hours, minutes,
                  seconds);
    return "Program started at: " + CalendarText(startTime) + "\r\n" +
           "Time used:          " + used + "\r\n" +
           "Estimated end time: " + CalendarText(endTime) + "\r\n" + "Step " +
           std::to_string(step) + " of " + std::to_string(total) + "\r\n";
}

// A progress file that cannot be written keeps its last state and the run goes on: it only
// tells the time, the results do not depend on it. For the same reason it is not synced to the
// disk, which a fast job would otherwise pay for at every update.
void CXProgress::WriteFile(const CXString& fileName) {
    std::string text = FileText();
    if (background) {
        background->Write(fileName.GetPChar(), std::move(text));
        return;
    }
    CXSafeFile::Write(
        fileName, [&text](std::ostream& file) { file << text; }, false);
}
