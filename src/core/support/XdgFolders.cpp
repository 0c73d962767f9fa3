/*
 * Works out the user's base folders from environment variables, and the desktop's downloads,
 * documents, desktop and pictures folders from a configuration file. For the latter, userFolder
 * finds user-dirs.dirs through configHome, userDirsText loads it, and userFolderNamedIn picks the
 * assignment, whose value passes through shellValue and then folderOfValue. A missing file or
 * unusable value is no error: it ends as an empty result, and the default name below home is used.
 * This code keeps no results between calls, so the variables and the file are read again each
 * time.
 */
#include "support/XdgFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "support/Path.h"

namespace qv::XdgFolders {
namespace {

std::string baseFolder(const char* variable, std::string_view underHome) {
    const char* value = std::getenv(variable);
    // An empty value fails this test as well, since its first character is the terminating NUL.
    if (value != nullptr && value[0] == '/') return value;
    return Path::appending(Path::homeDirectory(), underHome);
}

struct UserFolderNames {
    std::string_view variable;  // the name in user-dirs.dirs
    std::string_view fallback;  // below the home folder
};

UserFolderNames namesOf(UserFolder which) {
    switch (which) {
        case UserFolder::downloads:
            return {"XDG_DOWNLOAD_DIR", "Downloads"};
        case UserFolder::documents:
            return {"XDG_DOCUMENTS_DIR", "Documents"};
        case UserFolder::desktop:
            return {"XDG_DESKTOP_DIR", "Desktop"};
        case UserFolder::pictures:
            break;
    }
    return {"XDG_PICTURES_DIR", "Pictures"};
}

// The file's text; none when it is not a regular file (a pipe there must not stall the caller)
// or is far larger than such a file ever is.
std::optional<std::string> userDirsText(const std::string& path) {
    constexpr off_t mostBytes = 1 << 20;
    struct stat status {};
    // The check precedes the open because opening a FIFO for reading waits for a writer. stat
    // follows symbolic links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > mostBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    text.resize(static_cast<std::size_t>(status.st_size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // The file may have shrunk since stat; cutting to the bytes really read keeps padding zeros
    // out of the text.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The value of one assignment, its quotes and backslashes taken as the shell takes them within
// double quotes; an unquoted value runs to the first blank.
std::string shellValue(std::string_view text) {
    std::string value;
    if (!text.starts_with('"')) {
        // With no blank, find_first_of gives npos and min turns that into the whole length.
        return std::string(text.substr(0, std::min(text.find_first_of(" \t"), text.size())));
    }
    for (std::size_t at = 1; at < text.size(); ++at) {
        const char c = text[at];
        // Text after the closing quote is ignored; without a closing quote the value runs to the
        // end of the line.
        if (c == '"') break;
        // Before other characters the backslash stays: `"a\$b\n"` gives `a$b\n`, its last two
        // characters still a backslash and an n.
        if (c == '\\' && at + 1 < text.size() &&
            std::string_view("\"\\$`").find(text[at + 1]) != std::string_view::npos) {
            value += text[++at];
            continue;
        }
        value += c;
    }
    return value;
}

// The folder a value names: "$HOME" alone or followed by "/..." below `home`, or an absolute
// path; empty for anything else.
std::string folderOfValue(std::string_view value, std::string_view home) {
    constexpr std::string_view homeVariable = "$HOME";
    std::string folder;
    if (value.starts_with(homeVariable)) {
        const std::string_view rest = value.substr(homeVariable.size());
        // "$HOMEWORK/x" leaves "WORK/x" here and names nothing, because it refers to another
        // variable.
        if (!rest.empty() && !rest.starts_with('/')) return {};
        folder = std::string(home) + std::string(rest);
    } else if (value.starts_with('/')) {
        folder = std::string(value);
    } else {
        return {};
    }
    return std::string(Path::withoutTrailingSlashes(folder));
}

}  // namespace

std::string dataHome() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::string configHome() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::string cacheHome() {
    return baseFolder("XDG_CACHE_HOME", ".cache");
}

std::vector<std::string> dataDirs() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string_view list =
        value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    // "/a::/b" is cut into "/a", "" and "/b", and the empty entry is dropped for lacking a slash.
    // At the last entry `end` is the list's size, so `start` becomes size + 1 and the loop ends.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string_view entry = list.substr(start, end - start);
        if (entry.starts_with('/')) folders.emplace_back(entry);
        start = end + 1;
    }
    return folders;
}

std::string userFolderNamedIn(std::string_view userDirsText, UserFolder which,
                              std::string_view home) {
    const std::string_view variable = namesOf(which).variable;
    std::string named;
    for (std::size_t start = 0; start < userDirsText.size();) {
        const std::size_t end = std::min(userDirsText.find('\n', start), userDirsText.size());
        std::string_view line = userDirsText.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        if (!line.starts_with(variable)) continue;
        line.remove_prefix(variable.size());
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        // Requiring "=" straight after the name and its blanks keeps out longer names that merely
        // begin with this one.
        if (!line.starts_with('=')) continue;
        line.remove_prefix(1);
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        // Only a usable value replaces `named`, so a later line that names no folder leaves an
        // earlier good one standing.
        if (std::string folder = folderOfValue(shellValue(line), home); !folder.empty())
            named = std::move(folder);
    }
    return named;
}

std::string userFolder(UserFolder which) {
    const std::string home = Path::homeDirectory();
    if (const auto text = userDirsText(Path::appending(configHome(), "user-dirs.dirs"))) {
        if (std::string named = userFolderNamedIn(*text, which, home); !named.empty()) return named;
    }
    // Neither this default nor a named folder is checked for existence.
    return Path::appending(home, namesOf(which).fallback);
}

}  // namespace qv::XdgFolders
