// Command-line and file conventions shared by the simulation tools.
#include "tool_io.h"

#include <gsl/gsl_errno.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Turns command-line text into numbers, loads text matrices through GSL and prints vectors of
// statistics. Loading is layered: scan_matrix parses an open stream, read_text_matrix adds the
// dimension check, the opening and a reason for failure, load_matrix ends the process with that
// reason, and load_permutations also checks the entries against the data's columns. Callers of the
// last two therefore get a non-null matrix and need no check of their own.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

[[noreturn]] void fail(const char* tool, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
    std::exit(1);
}

std::string dims(int rows, int cols) {
    return std::to_string(rows) + " x " + std::to_string(cols);
}

// A failed allocation or read must not reach GSL's default handler, which aborts the process.
MatrixPtr scan_matrix(std::FILE* in, int rows, int cols) {
    // The handler is global to GSL, so the old one is put back before returning, on success and
    // failure alike; later GSL calls then report errors as before.
    gsl_error_handler_t* previous = gsl_set_error_handler_off();
    MatrixPtr m(gsl_matrix_alloc(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols)));
    // A null m from a failed allocation stops the && before anything is read into it.
    const bool read = m && gsl_matrix_fscanf(in, m.get()) == GSL_SUCCESS;
    gsl_set_error_handler(previous);
    if (!read) m.reset();
    return m;
}

// The first entry that names no column of the data, as "row r names column x".
std::string first_bad_entry(const gsl_matrix* perm, int slidenum) {
    for (std::size_t r = 0; r < perm->size1; ++r) {
        for (std::size_t c = 0; c < perm->size2; ++c) {
            const double x = gsl_matrix_get(perm, r, c);
            // Testing slidenum first keeps a negative count from being cast to a huge unsigned
            // one; with no valid column at all, the first entry is reported.
            if (slidenum > 0 && column_number_valid(x, static_cast<std::size_t>(slidenum)))
                continue;
            char number[64];
            std::snprintf(number, sizeof number, "%g", x);
            return "row " + std::to_string(r + 1) + " names column " + number;
        }
    }
    return std::string();
}

} // namespace

int arg_int(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    // strtol saturates at the limits of long, so clamping here too makes 3000000000 give INT_MAX
    // whether long has 32 or 64 bits.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double arg_double(const char* text) {
    return std::strtod(text, nullptr);
}

unsigned long arg_seed(const char* text) {
    return std::strtoul(text, nullptr, 10);
}

int print_help(std::initializer_list<const char*> pieces) {
    for (const char* piece : pieces)
        std::fputs(piece, stdout);
    return 1;
}

MatrixPtr read_text_matrix(const char* path, int rows, int cols, bool dash_is_stdin,
                           std::string& why) {
    const bool from_stdin = dash_is_stdin && std::strcmp(path, "-") == 0;
    const std::string name = from_stdin ? std::string("standard input") : std::string(path);
    // Both must be positive before scan_matrix casts them to size_t, where -1 would become a huge
    // size.
    if (rows <= 0 || cols <= 0) {
        why = "cannot read a " + dims(rows, cols) + " matrix from " + name +
              ": dimensions must be positive";
        return nullptr;
    }
    // Owns only a file opened here; for standard input it stays null, so stdin is not closed.
    FilePtr owned;
    std::FILE* in = stdin;
    if (!from_stdin) {
        owned.reset(std::fopen(path, "rb"));
        if (!owned) {
            why = "cannot open " + name + ": " + std::strerror(errno);
            return nullptr;
        }
        in = owned.get();
    }
    MatrixPtr m = scan_matrix(in, rows, cols);
    if (!m) {
        why = "cannot read a " + dims(rows, cols) + " matrix of numbers from " + name;
        return nullptr;
    }
    return m;
}

MatrixPtr load_matrix(const char* tool, const char* path, int rows, int cols, bool dash_is_stdin) {
    std::string why;
    MatrixPtr m = read_text_matrix(path, rows, cols, dash_is_stdin, why);
    if (!m) fail(tool, why);
    return m;
}

MatrixPtr load_permutations(const char* tool, const char* path, int rows, int cols, int slidenum) {
    MatrixPtr perm = load_matrix(tool, path, rows, cols, false);
    const std::string bad = first_bad_entry(perm.get(), slidenum);
    if (!bad.empty())
        fail(tool, std::string(path) + ": " + bad + ", outside 1 .. " + std::to_string(slidenum));
    return perm;
}

void print_values(const gsl_vector* v, std::FILE* out) {
    for (std::size_t i = 0; i < v->size; ++i)
        std::fprintf(out, "%f ", gsl_vector_get(v, i));
}

void print_pvalues(const gsl_vector* t, double nu, std::FILE* out) {
    for (std::size_t i = 0; i < t->size; ++i)
        std::fprintf(out, "%f ", theoretical_pvalue(gsl_vector_get(t, i), nu));
}
