/*
 * Tests read access by listing two folders, and turns the home path into a URL byte by byte.
 */
#include "places/DiskAccess.h"

#include <array>

#include "platform/FileSystem.h"
#include "support/Path.h"
#include "support/XdgFolders.h"

namespace qv::DiskAccess {
namespace {

// The slash counts as unreserved here so that path separators stay as they are.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

std::string fileURL(const std::string& path) {
    static constexpr std::array<char, 16> hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string url = "file://";
    for (const char ch : path) {
        // Where char is signed, a byte such as 0xC3 would be negative and index outside hex.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            url += ch;
        } else {
            url += '%';
            // High half first: a space, 0x20, becomes "%20".
            url += hex[c >> 4];
            url += hex[c & 0x0F];
        }
    }
    return url;
}

}  // namespace

bool hasFullDiskAccess() {
    const FileSystem& files = *FileSystem::local();
    // Downloads is looked up only once home has proved listable.
    return files.canList(Path::homeDirectory()) &&
           files.canList(XdgFolders::userFolder(XdgFolders::UserFolder::downloads));
}

const std::string& settingsURL() {
    static const std::string url = fileURL(Path::homeDirectory());
    return url;
}

}  // namespace qv::DiskAccess
