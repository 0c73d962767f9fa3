/*
 * Parses the kernel's mountinfo text into entries and compares two such tables.
 * `MountTable::entries` takes the text from whichever table implements `mountInfo` and hands it to
 * `parseMountInfo`, which splits each line into fields, checks its shape and only then decodes the
 * escapes. `changedMountPoints` works on the finished entries, so it needs no table of its own.
 */
#include "platform/Mounts.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace qv {
namespace {

class ProcMountTable final : public MountTable {
public:
    std::string mountInfo() const override {
        // The file reports size 0, so it is read as a stream to its end.
        std::ifstream in("/proc/self/mountinfo", std::ios::binary);
        if (!in) return {};
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The kernel escapes blank, tab, line feed and backslash as a backslash and three octal digits.
std::string decodeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // For "\040" the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank, and the three digits are
        // skipped. A backslash without three octal digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
            isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out += static_cast<char>(value);
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Whether a comma-separated option list holds `option` as one of its items.
bool hasOption(std::string_view options, std::string_view option) {
    std::size_t pos = 0;
    // Items are compared whole, so "ro" is not found in "errors=remount-ro". With "rw,relatime"
    // `pos` goes 0, 3, 12 and the loop ends past the size of 11; `pos` equal to the size is still
    // valid for `substr` and gives an empty item.
    while (pos <= options.size()) {
        const std::size_t comma = options.find(',', pos);
        const std::size_t stop = comma == std::string_view::npos ? options.size() : comma;
        if (options.substr(pos, stop - pos) == option) return true;
        pos = stop + 1;
    }
    return false;
}

// The pieces are views into `line` and live no longer than its text. Runs of blanks give no empty
// pieces. Splitting has to come before decoding, or an escaped blank in a path would cut it in
// two.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        const std::size_t end = line.find(' ', pos);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > pos) out.push_back(line.substr(pos, stop - pos));
        pos = stop;
    }
    return out;
}

}  // namespace

std::vector<MountEntry> MountTable::entries() const {
    return parseMountInfo(mountInfo());
}

const MountTable& MountTable::system() {
    // The shared object holds no text, so sharing it keeps no stale mounts: each `mountInfo` call
    // opens the file again.
    static const ProcMountTable table;
    return table;
}

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
        const std::vector<std::string_view> parts = fields(text.substr(start, stop - start));
        // Moved on before the checks below, so that a skipped line cannot be read again forever.
        start = stop + 1;
        // id, parent, major:minor, root, mount point, mount options, optional fields..., "-",
        // type, source, file-system options
        if (parts.size() < 6) continue;
        // The number of optional fields varies, so the type is found from the "-". In "36 35 8:1 /
        // /data rw shared:1 - ext4 /dev/sda1 rw" the separator is at 7, the type at 8 and the
        // source at 9.
        std::size_t separator = 6;
        while (separator < parts.size() && parts[separator] != "-") ++separator;
        // Also skips a line without any "-", where `separator` has reached the end.
        if (separator + 2 >= parts.size()) continue;
        if (parts[4].empty() || parts[4].front() != '/') continue;
        // The file-system options may be absent; then the mount's own options decide alone.
        const bool readOnly = hasOption(parts[5], "ro") || (separator + 3 < parts.size() &&
                                                            hasOption(parts[separator + 3], "ro"));
        entries.push_back(MountEntry{decodeField(parts[4]), decodeField(parts[separator + 1]),
                                     decodeField(parts[separator + 2]), readOnly});
    }
    return entries;
}

std::vector<std::string> changedMountPoints(const std::vector<MountEntry>& before,
                                            const std::vector<MountEntry>& after) {
    std::vector<std::string> changed;
    const auto note = [&](const std::vector<MountEntry>& from, const std::vector<MountEntry>& in) {
        for (const MountEntry& entry : from) {
            // Entries are compared by all their members, so a remount from writable to read-only
            // is missing from the other table in both passes; the check on `changed` still lists
            // its mount point once. A mere change of order is no difference.
            if (std::find(in.begin(), in.end(), entry) != in.end()) continue;
            if (std::find(changed.begin(), changed.end(), entry.mountPoint) == changed.end())
                changed.push_back(entry.mountPoint);
        }
    };
    note(before, after);
    note(after, before);
    return changed;
}

bool isNetworkFileSystem(std::string_view fileSystemType) {
    static constexpr std::string_view network[] = {
        "nfs",        "nfs4",        "cifs",        "smb3",  "smbfs",
        "ncpfs",      "afs",         "9p",          "ceph",  "glusterfs",
        "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "davfs", "fuse.gvfsd-fuse"};
    return std::find(std::begin(network), std::end(network), fileSystemType) != std::end(network);
}

}  // namespace qv
