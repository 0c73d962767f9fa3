#include "support/XdgFolders.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "support/Path.h"

namespace qv::XdgFolders {
namespace {

std::string baseFolder(const char* variable, std::string_view underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    return Path::appending(Path::homeDirectory(), underHome);
}

}  // namespace

std::string dataHome() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::string configHome() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::vector<std::string> dataDirs() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string_view list =
        value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string_view entry = list.substr(start, end - start);
        if (entry.starts_with('/')) folders.emplace_back(entry);
        start = end + 1;
    }
    return folders;
}

}  // namespace qv::XdgFolders
