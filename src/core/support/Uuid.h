#pragma once
// Random identifiers in their 36-character upper-case text form
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), used for event identifiers and temporary names.

#include <string>

namespace qv {

// A new random (version 4) UUID, upper case. Safe from any thread.
std::string makeUuid();

}  // namespace qv
