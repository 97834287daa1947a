// CXBackgroundWriter: the thread starts with the first file and sleeps while the queue is empty.
#include "XBackgroundWriter.h"

#include "XSafeFile.h"

#include <ostream>
#include <system_error>

namespace {
void WriteNow(const std::string& name, const std::string& text) {
    // A file that cannot be written keeps its last state: nothing here depends on it.
    CXSafeFile::Write(
        CXString(name.c_str()), [&text](std::ostream& out) { out << text; }, false);
}
} // namespace

// Files still queued get written before the destructor returns: Run leaves its loop only when the
// queue is empty, and join waits for that.
CXBackgroundWriter::~CXBackgroundWriter() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    queued.notify_one();
    if (thread.joinable()) thread.join();
}

void CXBackgroundWriter::Write(std::string name, std::string text) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!noThread && !thread.joinable()) {
        try {
            // Run blocks on the mutex held here until the first file is in the queue.
            thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // Stays set, so later calls write on the calling thread without trying to start one
            // again.
            noThread = true;
        }
    }
    if (noThread) {
        lock.unlock();
        WriteNow(name, text);
        return;
    }
    files.emplace_back(std::move(name), std::move(text));
    lock.unlock();
    queued.notify_one();
}

void CXBackgroundWriter::Flush() {
    std::unique_lock<std::mutex> lock(mutex);
    // An empty queue is not enough: Run removes a file before writing it, and writing covers that
    // gap.
    drained.wait(lock, [this] { return files.empty() && !writing; });
}

void CXBackgroundWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        queued.wait(lock, [this] { return stopping || !files.empty(); });
        if (files.empty()) return;
        const std::pair<std::string, std::string> file = std::move(files.front());
        files.pop_front();
        writing = true;
        // Writing without the lock lets Write queue more files meanwhile, so the queue is checked
        // again afterwards.
        lock.unlock();
        WriteNow(file.first, file.second);
        lock.lock();
        writing = false;
        if (files.empty()) drained.notify_all();
    }
}
