// Fuzz target of the job runner: the input is a job file and up to two data files, run in this
// process in a private folder; the run must come to an end without a sanitizer report and leave
// no temporary file behind.
//
// Input layout: job file '|' data file a.marr '|' data file b.marr (both optional).
#include "FuzzFinding.h"
#include "XException.h"
#include "XMicroArray.h"
#include "XOmbrel.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Each input must stay in the milliseconds: the cost of a job grows with the product of its
// null samples and cross-validation samples, and the exact tables of the rank tests grow fast
// with the group sizes.
constexpr std::size_t kMaxInput = 8192;
constexpr int kMaxCount = 12;
constexpr int kMaxJobs = 8;
constexpr int kMaxSlidesPerGroup = 10;
constexpr int kMaxGenes = 64;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator, std::size_t parts) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        const std::size_t stop = text.find(separator);
        if (stop == std::string_view::npos) break;
        out.push_back(text.substr(0, stop));
        text.remove_prefix(stop + 1);
    }
    out.push_back(text);
    return out;
}

// Job lines name files relative to the working folder, which holds no folder, so a name can
// reach outside only through a '/' at its start or after "." or "..". A '/' between two digits
// (a level and its share, "0.05/0.9") is neither, and a line whose first word begins with '/' is
// a comment. Lines end at either line end character, as the runner splits them.
bool StaysInFolder(std::string_view jobs) {
    for (std::size_t start = 0; start <= jobs.size();) {
        const std::size_t stop = std::min(jobs.find_first_of("\r\n", start), jobs.size());
        const std::string_view line = jobs.substr(start, stop - start);
        start = stop + 1;
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string_view::npos && line[first] == '/') continue;
        for (std::size_t i = line.find('/'); i != std::string_view::npos;
             i = line.find('/', i + 1)) {
            const bool betweenDigits =
                i > 0 && i + 1 < line.size() && IsDigit(line[i - 1]) && IsDigit(line[i + 1]);
            if (!betweenDigits) return false;
        }
    }
    return true;
}

// Lowers every number above the cap to the cap. Numbers of more than ten significant digits
// stay: they exceed every int and must be refused by the runner itself.
std::string CapNumbers(std::string_view jobs) {
    std::string out;
    out.reserve(jobs.size());
    for (std::size_t i = 0; i < jobs.size();) {
        if (!IsDigit(jobs[i])) {
            out += jobs[i++];
            continue;
        }
        std::size_t end = i;
        while (end < jobs.size() && IsDigit(jobs[end]))
            ++end;
        const std::string_view run = jobs.substr(i, end - i);
        const std::size_t lead = std::min(run.find_first_not_of('0'), run.size());
        const std::string_view digits = run.substr(lead);
        if (digits.size() <= 10 && !digits.empty() && std::stoll(std::string(digits)) > kMaxCount)
            out += std::to_string(kMaxCount);
        else
            out += run;
        i = end;
    }
    return out;
}

// A data file the runner could read: small enough, or unreadable (the job then fails).
bool IsSmallData(std::string_view text) {
    CXMicroArray data(0, 0, 0);
    std::istringstream in{std::string(text)};
    try {
        in >> data;
    } catch (const CXException&) {
        return true;
    }
    return data.GetGenes() <= kMaxGenes && data.GetSlides_A() <= kMaxSlidesPerGroup &&
           data.GetSlides_B() <= kMaxSlidesPerGroup;
}

// One private folder for the process, emptied before every input.
class WorkFolder {
  public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvanel-fuzz-runner-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr, [] { return "cannot create a work folder"; });
        path = pattern;
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    void Empty() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(path))
            fs::remove_all(entry.path());
    }
    void Write(const char* name, std::string_view text) const {
        std::ofstream(path / name, std::ios::binary)
            .write(text.data(), std::streamsize(text.size()));
    }
    const fs::path& Path() const { return path; }

  private:
    fs::path path;
};

// Enters a folder for the lifetime of the object; the replay tests go on in the folder they
// started in.
class InFolder {
  public:
    explicit InFolder(const fs::path& folder) : previous(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() {
        std::error_code ignored;
        fs::current_path(previous, ignored);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    fs::path previous;
};

// Every job takes at least one line of the list, and the list holds at most one line per line
// end of the file, plus the last.
int MostCallsToFinish(std::string_view jobs) {
    int lines = 1;
    for (const char c : jobs)
        if (c == '\n' || c == '\r') ++lines;
    return lines + 1;
}

void RunJobs(std::string_view jobs) {
    CXOmbrel runner;
    runner.Start("jobs");
    const int most = MostCallsToFinish(jobs);
    int calls = 0;
    while (!runner.NoJobs()) {
        Check(++calls <= most, [] { return "the runner does not come to an end"; });
        runner.ProcessNext();
    }
}

// A report goes through a temporary file beside it (.name.orvanel-tmp-<pid>-<n>), which must
// never outlive the writing.
bool IsTemporary(const std::string& name, const std::string& mark) {
    const std::size_t at = name.rfind(mark);
    return at != std::string::npos && at + mark.size() < name.size() &&
           name.find_first_not_of("0123456789", at + mark.size()) == std::string::npos;
}

void CheckNoTemporaries(const fs::path& folder) {
    const std::string mark = ".orvanel-tmp-" + std::to_string(getpid()) + "-";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        Check(!IsTemporary(name, mark), [&] { return "temporary file left: " + name; });
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > kMaxInput) return -1;
    // The runner's job lines and warnings would flood the fuzzer's output; the sanitizers write
    // to the file descriptor, not to these streams, so nothing of a finding is lost.
    static std::ostringstream discarded;
    std::cout.rdbuf(discarded.rdbuf());
    std::cerr.rdbuf(discarded.rdbuf());
    discarded.str("");
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const std::vector<std::string_view> parts = SplitAt(input, '|', 3);
    const std::string_view rawJobs = parts[0];
    if (!StaysInFolder(rawJobs)) return -1;
    if (std::count(rawJobs.begin(), rawJobs.end(), ';') > kMaxJobs) return -1;
    for (std::size_t p = 1; p < parts.size(); ++p)
        if (!IsSmallData(parts[p])) return -1;

    static const WorkFolder folder;
    folder.Empty();
    const std::string jobs = CapNumbers(rawJobs);
    // Start ends the process when the job file is missing or UTF-16: it is always written, and
    // the texts it refuses whole are left out.
    std::istringstream head(jobs);
    if (CXOmbrel::IsUtf16(head)) return -1;
    folder.Write("jobs.txt", jobs);
    const char* const dataNames[] = {"", "a.marr", "b.marr"};
    for (std::size_t p = 1; p < parts.size(); ++p)
        folder.Write(dataNames[p], parts[p]);

    {
        const InFolder inside(folder.Path());
        RunJobs(jobs);
    }
    CheckNoTemporaries(folder.Path());
    return 0;
}
