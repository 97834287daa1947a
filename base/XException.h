// CXException: the single exception type of the program, carrying one message line.
#pragma once

#include <memory>
#include <ostream>

class CXException {
  public:
    explicit CXException(const char* message);
    CXException(const CXException& other);
    CXException& operator=(const CXException& other);
    ~CXException() = default;

    const char* GetMessage() const { return message.get(); }

  private:
    std::unique_ptr<char[]> message;
};

std::ostream& operator<<(std::ostream& os, const CXException& e);
