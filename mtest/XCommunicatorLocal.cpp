// CXCommunicator for a build without MPI: the run is one process, rank 0 of 1, whose counts are
// already the sums and whose failure is the one agreed.
#include "XCommunicator.h"

#include <cstdlib>

void CXCommunicator::Start(int&, char**&) {}

void CXCommunicator::Stop() {}

void CXCommunicator::Abort(int status) {
    std::_Exit(status);
}

int CXCommunicator::Rank() {
    return 0;
}

int CXCommunicator::Size() {
    return 1;
}

void CXCommunicator::Sum(std::vector<long long>&) {}

void CXCommunicator::Sum(std::vector<int>&) {}

std::string CXCommunicator::AgreeOnFailure(const std::string& message) {
    return message;
}

bool CXCommunicator::AllEqual(unsigned long long) {
    return true;
}
