#include "DesktopFakes.h"

#include <filesystem>

#include "platform/FileSystem.h"
#include "support/Path.h"

namespace qv::TestSupport {

std::optional<std::string> FakeTrash::moveToTrash(const std::string& path) {
    if (const auto refused = refusals.find(path); refused != refusals.end()) return refused->second;
    std::error_code error;
    // Like the desktop's trash, it keeps every item, also two of one name.
    const std::string name =
        FileSystem::local()->freeName(folder_, Path::lastComponent(path), !FileSystem::local()->isFolder(path));
    std::filesystem::rename(path, Path::appending(folder_, name), error);
    if (error) return error.message();
    return std::nullopt;
}

}  // namespace qv::TestSupport
