#include "platform/Mounts.h"

#include <fstream>
#include <iterator>
#include <sstream>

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

const MountTable& MountTable::system() {
    static const ProcMountTable table;
    return table;
}

FakeMountTable::FakeMountTable(std::string text) : text_(std::move(text)) {}

std::string FakeMountTable::mountInfo() const {
    std::lock_guard lock(mutex_);
    return text_;
}

void FakeMountTable::set(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
}

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
        const std::vector<std::string_view> parts = fields(text.substr(start, stop - start));
        start = stop + 1;
        // id, parent, major:minor, root, mount point, options, optional fields..., "-", type,
        // source
        if (parts.size() < 6) continue;
        std::size_t separator = 6;
        while (separator < parts.size() && parts[separator] != "-") ++separator;
        if (separator + 2 >= parts.size()) continue;
        if (parts[4].empty() || parts[4].front() != '/') continue;
        entries.push_back(MountEntry{decodeField(parts[4]), decodeField(parts[separator + 1]),
                                     decodeField(parts[separator + 2])});
    }
    return entries;
}

}  // namespace qv
