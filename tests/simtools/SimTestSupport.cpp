// Test support for the simulation tools: scratch files, tool processes and reference statistics.
#include "SimTestSupport.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Single quotes make the shell take s as one literal word. A quote inside s closes the string,
// adds an escaped quote and reopens it, so it's becomes 'it'\''s'. An empty s becomes '', which
// still counts as an argument.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (const char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Returns an empty string when the file cannot be opened, the same result as for an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ScratchDir::ScratchDir() {
    // mkdtemp overwrites the six X characters in place, so the template must be a writable array
    // and not a pointer to a literal.
    char name[] = "/tmp/simtools_test_XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot create a scratch directory");
    path = name;
}

ScratchDir::~ScratchDir() {
    // The error_code overload reports a failed removal here instead of throwing, since an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& text) const {
    // The temporary stream is flushed and closed at the end of the statement, so the text is on
    // disk before a tool is started.
    std::ofstream(Path(name), std::ios::binary) << text;
}

void ScratchDir::WriteMatrix(const std::string& name, const Rows& rows) const {
    std::string text;
    char number[40];
    for (const Row& row : rows) {
        for (const double x : row) {
            // Seventeen significant digits let a double be read back unchanged, so the tool and
            // the reference formulas start from the same values.
            std::snprintf(number, sizeof number, "%.17g ", x);
            text += number;
        }
        text += "\n";
    }
    Write(name, text);
}

ToolRun RunTool(const ScratchDir& dir, const std::string& exe, const std::vector<std::string>& args,
                const std::string& stdin_file, const std::vector<std::string>& env) {
    // The cd comes first, so file names in args and a relative exe are resolved inside dir. The
    // GSL variables are unset before the assignments of env are applied, so a case can still set
    // them.
    std::string command = "cd " + Quote(dir.Path("")) + " && env -u GSL_RNG_TYPE -u GSL_RNG_SEED";
    for (const std::string& assignment : env)
        command += " " + Quote(assignment);
    command += " " + Quote(exe);
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    // Standard input is redirected in both cases, so a tool that reads it gets end of file at once
    // from /dev/null rather than waiting for a terminal.
    command +=
        " < " + (stdin_file.empty() ? std::string("/dev/null") : Quote(dir.Path(stdin_file)));
    command += " > .out 2> .err";
    // system returns a wait status, not an exit code, so it has to be unpacked with the macros
    // below.
    const int raw = std::system(command.c_str());
    ToolRun run;
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    // A shell normally reports a tool killed by a signal as exit status 128 plus the number. This
    // branch gives the same value when the awaited process itself was killed: signal 6 gives 134
    // either way.
    if (WIFSIGNALED(raw)) run.status = 128 + WTERMSIG(raw);
    run.out = ReadFile(dir.Path(".out"));
    run.err = ReadFile(dir.Path(".err"));
    return run;
}

Row ParseValues(const std::string& text) {
    Row values;
    std::istringstream in(text);
    std::string token;
    // Tokens go through strtod because extracting a double from a stream does not accept "nan".
    while (in >> token)
        values.push_back(std::strtod(token.c_str(), nullptr));
    return values;
}

Rows ParseRows(const std::string& text) {
    Rows rows;
    std::istringstream in(text);
    std::string line;
    // A blank line becomes an empty Row, so rows keep their line positions. The final line end
    // adds no extra row.
    while (std::getline(in, line))
        rows.push_back(ParseValues(line));
    return rows;
}

// Column c sits at index c - 1. A number of 0 turns into a huge index after the cast, so at()
// throws for it just as it does for a number past the end of the row.
Rows SelectColumns(const Rows& data, const std::vector<int>& columns) {
    Rows picked;
    for (const Row& row : data) {
        Row r;
        for (const int c : columns)
            r.push_back(row.at(static_cast<std::size_t>(c - 1)));
        picked.push_back(r);
    }
    return picked;
}

namespace {

struct Group {
    long double mean = 0;
    long double ss = 0; // sum of squared deviations from the mean
    long double n = 0;
};

// Covers the half-open range [from, to). The mean must be complete before the second pass sums the
// deviations: 1, 2, 3 give mean 2, ss 2 and n 3.
Group Moments(const Row& values, std::size_t from, std::size_t to) {
    Group g;
    g.n = static_cast<long double>(to - from);
    for (std::size_t i = from; i < to; ++i)
        g.mean += values[i];
    g.mean /= g.n;
    for (std::size_t i = from; i < to; ++i)
        g.ss += (values[i] - g.mean) * (values[i] - g.mean);
    return g;
}

} // namespace

double RefPooledT(const Row& values, int n1) {
    const auto split = static_cast<std::size_t>(n1);
    const Group a = Moments(values, 0, split);
    const Group b = Moments(values, split, values.size());
    // For 1 to 6 split at 3, both groups have ss 2, so sp2 is 4 / 4 = 1 and t is (2 - 5) / sqrt(2
    // / 3) = -3.674235.
    const long double sp2 = (a.ss + b.ss) / (a.n + b.n - 2);
    return static_cast<double>((a.mean - b.mean) / std::sqrt(sp2 * (1 / a.n + 1 / b.n)));
}

double RefWelchT(const Row& values, int n1) {
    const auto split = static_cast<std::size_t>(n1);
    const Group a = Moments(values, 0, split);
    const Group b = Moments(values, split, values.size());
    // A group of one value gives 0 / 0 here, so the result is NaN, while RefPooledT can still
    // return a number for such a split.
    const long double va = a.ss / (a.n - 1);
    const long double vb = b.ss / (b.n - 1);
    return static_cast<double>((a.mean - b.mean) / std::sqrt(va / a.n + vb / b.n));
}

double RefTwoSidedP(double t, int nu) {
    const long double x = std::fabs(static_cast<long double>(t));
    const long double pi = 3.141592653589793238462643383279502884L;
    // With one degree of freedom, t = 1 gives atan(1) = pi / 4 and so p = 0.5.
    if (nu == 1) return static_cast<double>(1 - 2 / pi * std::atan(x));
    if (nu == 3) {
        const long double s = x / std::sqrt(3.0L);
        return static_cast<double>(1 - 2 / pi * (std::atan(s) + s / (1 + s * s)));
    }
    if (nu % 2 != 0 || nu <= 0) throw std::invalid_argument("no closed form for this nu");
    // Even nu: 1 - x / sqrt(nu + x^2) * sum_j C(2j, j) / 4^j * (nu / (nu + x^2))^j.
    const long double q = nu / (nu + x * x);
    long double term = 1;
    long double sum = 0;
    for (int j = 0; j < nu / 2; ++j) {
        sum += term;
        // Steps from one series term to the next, giving the coefficients 1, 1/2, 3/8. Starting
        // the product with q keeps the division in long double; (2 * j + 1) / (2 * j + 2) on its
        // own would be integer division and give 0.
        term *= q * (2 * j + 1) / (2 * j + 2);
    }
    return static_cast<double>(1 - x / std::sqrt(nu + x * x) * sum);
}
