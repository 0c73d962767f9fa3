#include "DesktopFakes.h"

#include <filesystem>

#include "support/PathString.h"

namespace qv::testing {

std::optional<std::string> FakeTrash::moveToTrash(const std::string& path) {
    if (const auto refused = refusals.find(path); refused != refusals.end()) return refused->second;
    std::error_code error;
    std::filesystem::rename(path, path::appending(folder_, path::lastComponent(path)), error);
    if (error) return error.message();
    return std::nullopt;
}

}  // namespace qv::testing
