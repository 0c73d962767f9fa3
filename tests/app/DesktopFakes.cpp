#include "DesktopFakes.h"

#include <filesystem>

#include "support/Path.h"

namespace qv::TestSupport {

std::optional<std::string> FakeTrash::moveToTrash(const std::string& path) {
    if (const auto refused = refusals.find(path); refused != refusals.end()) return refused->second;
    std::error_code error;
    std::filesystem::rename(path, Path::appending(folder_, Path::lastComponent(path)), error);
    if (error) return error.message();
    return std::nullopt;
}

}  // namespace qv::TestSupport
