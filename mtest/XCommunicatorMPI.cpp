// CXCommunicator over MPI: the processes of MPI_COMM_WORLD when a launcher started this one, the
// one-process run otherwise. Only the main thread gets here.
#include "XCommunicator.h"

#include <mpi.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>

namespace {
bool started = false;
int rank = 0;
int size = 1;

// A process that mpirun or srun started finds its rank in the environment. Without one, MPI would
// start as a singleton, which forks a daemon and takes a good part of a second: a plain run stays
// the one-process run without MPI at all.
bool LaunchedByMpi() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"})
        if (std::getenv(name) != nullptr) return true;
    return false;
}

// MPI counts elements in an int: longer buffers go in pieces of at most INT_MAX elements.
template <typename Step> void InPieces(std::size_t length, Step step) {
    for (std::size_t at = 0; at < length;) {
        const int piece = static_cast<int>(std::min<std::size_t>(length - at, INT_MAX));
        step(at, piece);
        at += static_cast<std::size_t>(piece);
    }
}

template <typename T> void SumInPlace(std::vector<T>& counts, MPI_Datatype type) {
    if (!started || size == 1) return;
    InPieces(counts.size(), [&](std::size_t at, int piece) {
        MPI_Allreduce(MPI_IN_PLACE, counts.data() + at, piece, type, MPI_SUM, MPI_COMM_WORLD);
    });
}
} // namespace

void CXCommunicator::Start(int& argc, char**& argv) {
    int initialized = 0;
    MPI_Initialized(&initialized);
    if (initialized || !LaunchedByMpi()) return;
    // Open MPI always provides FUNNELED; the level it reports changes nothing here, since the
    // worker threads never call MPI.
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    started = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
}

void CXCommunicator::Stop() {
    if (!started) return;
    started = false;
    MPI_Finalize();
}

void CXCommunicator::Abort(int status) {
    if (started) MPI_Abort(MPI_COMM_WORLD, status);
    std::_Exit(status);
}

int CXCommunicator::Rank() {
    return rank;
}

int CXCommunicator::Size() {
    return size;
}

void CXCommunicator::Sum(std::vector<long long>& counts) {
    SumInPlace(counts, MPI_LONG_LONG);
}

void CXCommunicator::Sum(std::vector<int>& counts) {
    SumInPlace(counts, MPI_INT);
}

std::string CXCommunicator::AgreeOnFailure(const std::string& message) {
    if (!started || size == 1) return message;
    const int mine = message.empty() ? INT_MAX : rank;
    int lowest = INT_MAX;
    MPI_Allreduce(&mine, &lowest, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (lowest == INT_MAX) return std::string();
    long long length = rank == lowest ? static_cast<long long>(message.size()) : 0;
    MPI_Bcast(&length, 1, MPI_LONG_LONG, lowest, MPI_COMM_WORLD);
    std::string agreed =
        rank == lowest ? message : std::string(static_cast<std::size_t>(length), '\0');
    InPieces(agreed.size(), [&](std::size_t at, int piece) {
        MPI_Bcast(agreed.data() + at, piece, MPI_CHAR, lowest, MPI_COMM_WORLD);
    });
    return agreed;
}

bool CXCommunicator::AllEqual(unsigned long long value) {
    if (!started || size == 1) return true;
    unsigned long long lowest = value;
    unsigned long long highest = value;
    MPI_Allreduce(&value, &lowest, 1, MPI_UNSIGNED_LONG_LONG, MPI_MIN, MPI_COMM_WORLD);
    MPI_Allreduce(&value, &highest, 1, MPI_UNSIGNED_LONG_LONG, MPI_MAX, MPI_COMM_WORLD);
    return lowest == highest;
}
