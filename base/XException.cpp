// CXException: owns a copy of its message so that it can be thrown by value.
#include "XException.h"

#include <cstring>

namespace {
std::unique_ptr<char[]> CopyText(const char* text) {
    if (text == nullptr) text = "";
    const std::size_t n = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[n + 1]);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}
} // namespace

CXException::CXException(const char* message) : message(CopyText(message)) {}

CXException::CXException(const CXException& other) : message(CopyText(other.message.get())) {}

CXException& CXException::operator=(const CXException& other) {
    if (this != &other) message = CopyText(other.message.get());
    return *this;
}

std::ostream& operator<<(std::ostream& os, const CXException& e) {
    return os << "   *** Exception occurred: " << e.GetMessage() << " ***   ";
}
