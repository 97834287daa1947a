// CXBackgroundWriter: a thread of its own that writes small files whole, one after the other in
// the order given, so that a slow file system does not hold up the thread that computes.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class CXBackgroundWriter final {
  public:
    CXBackgroundWriter() = default;
    // Writes what is still queued, then ends the thread.
    ~CXBackgroundWriter();
    CXBackgroundWriter(const CXBackgroundWriter&) = delete;
    CXBackgroundWriter& operator=(const CXBackgroundWriter&) = delete;

    // Queues the text for the file, written whole and renamed into place without a sync to the
    // disk. Without a thread (the system gave none) it is written at once.
    void Write(std::string name, std::string text);
    // Returns once every file queued so far is written (or failed to be).
    void Flush();

  private:
    void Run();

    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable drained;
    std::deque<std::pair<std::string, std::string>> files;
    bool writing = false;
    bool stopping = false;
    bool noThread = false;
    std::thread thread;
};
