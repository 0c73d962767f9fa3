#include "DesktopFakes.h"

#include <filesystem>

#include "capture/FileMover.h"
#include "support/PathString.h"

namespace qv::testing {

std::optional<std::string> FakeTrash::moveToTrash(const std::string& path) {
    if (const auto refused = refusals.find(path); refused != refusals.end()) return refused->second;
    std::error_code error;
    // Like the desktop's trash, it keeps every item, also two of one name.
    const std::string name =
        FileMover::uniqueName(path::lastComponent(path), folder_, !FileMover::isFolder(path));
    std::filesystem::rename(path, path::appending(folder_, name), error);
    if (error) return error.message();
    return std::nullopt;
}

}  // namespace qv::testing
