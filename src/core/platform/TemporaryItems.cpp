/*
 * Creates private folders and files for temporary work and clears out folders left behind under a
 * name prefix. Creation and clearing use the same temporary directory, so leftovers are found only
 * while TMPDIR stays the same. Creation refuses a name that is already taken.
 */
#include "platform/TemporaryItems.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/FileSystem.h"
#include "support/Path.h"

namespace qv::TemporaryItems {

std::string temporaryDirectory() {
    const char* fromEnvironment = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is ignored, since its meaning would change with the working
    // directory.
    if (fromEnvironment != nullptr && fromEnvironment[0] == '/') {
        return Path::standardized(fromEnvironment);
    }
    return "/tmp";
}

std::optional<std::string> createPrivateFolder(std::string_view name) {
    std::error_code ignored;
    // An error here needs no handling: if the directory is missing, mkdir below fails.
    std::filesystem::create_directories(temporaryDirectory(), ignored);
    const std::string location = Path::appending(temporaryDirectory(), name);
    // mkdir also fails on an existing folder or link, so nothing made by someone else is adopted.
    if (::mkdir(location.c_str(), 0700) != 0) {
        return std::nullopt;
    }
    // The umask may have removed bits the owner needs to fill and empty the folder.
    if (::chmod(location.c_str(), 0700) != 0) {
        ::rmdir(location.c_str());
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    // Resolves links in the parent path, so callers get the folder's real absolute path.
    if (::realpath(location.c_str(), resolved) == nullptr) {
        ::rmdir(location.c_str());
        return std::nullopt;
    }
    return std::string(resolved);
}

std::optional<std::string> createPrivateFile(const std::string& folder, std::string_view name) {
    const std::string location = Path::appending(folder, name);
    // O_EXCL makes creation fail if the name exists, so an existing file is never opened or
    // emptied.
    const int descriptor =
        ::open(location.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return std::nullopt;
    }
    ::close(descriptor);
    return location;
}

void removeLeftoverFolders(std::string_view namePrefix) {
    const std::shared_ptr<const FileSystem> files = FileSystem::local();
    const std::string folder = temporaryDirectory();
    for (const DirectoryEntry& entry :
         files->list(folder).value_or(std::vector<DirectoryEntry>{})) {
        if (entry.type != EntryType::folder || !entry.name.starts_with(namePrefix)) continue;
        const std::string path = Path::appending(folder, entry.name);
        struct stat status {};
        // The temporary directory may be shared, so only folders owned by this user are removed;
        // lstat examines the entry itself, not a link's target.
        if (::lstat(path.c_str(), &status) == 0 && status.st_uid == ::getuid())
            files->removeAll(path);
    }
}

}  // namespace qv::TemporaryItems
