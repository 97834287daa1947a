// FuzzFinding: what a fuzz target throws when the code under it breaks a promise. libFuzzer
// reports the uncaught exception as a crash; the replay tests report it as a failure.
#pragma once

#include <stdexcept>
#include <string>

class FuzzFinding final : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Only a failed check pays for its message.
template <typename Describe> void Check(bool ok, Describe describe) {
    if (!ok) throw FuzzFinding(std::string(describe()));
}
