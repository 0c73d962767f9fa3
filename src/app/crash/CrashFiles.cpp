/*
 * Reads and rebuilds crash file names, which carry the count of failed sends themselves. One
 * parser splits a name into base and count; reading the count and writing a new one both go
 * through it, so they agree on what counts as a mark.
 */
#include "crash/CrashFiles.h"

#include <charconv>

#include "storage/Store.h"
#include "support/Path.h"

namespace qv::CrashFiles {
namespace {

constexpr std::string_view triedMark = ".tried";

// A crash file name taken apart: what comes before ".crash" and any ".triedN" count, and N.
struct NameParts {
    std::string_view base;
    int failedSends = 0;
};

NameParts nameParts(std::string_view fileName) {
    std::string_view stem = fileName;
    // The extra 1 takes the dot along with the extension.
    if (Path::extension(stem) == extension) stem.remove_suffix(extension.size() + 1);
    const std::size_t mark = stem.rfind(triedMark);
    if (mark == std::string_view::npos) return {stem};
    const std::string_view digits = stem.substr(mark + triedMark.size());
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The digits must run to the end: "1767225600-signal.tried2.crash" gives base
    // "1767225600-signal" and 2, while ".tried2x" stays in the base with count 0.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value < 0) {
        return {stem};
    }
    return {stem.substr(0, mark), value};
}

}  // namespace

std::string crashFolder() {
    return Path::appending(Path::parent(Store::defaultDatabaseURL()), "crashes");
}

std::string_view reportKind(std::string_view fileName) {
    return fileName.find("-exception") != std::string_view::npos ? "exception" : "signal";
}

int failedSends(std::string_view fileName) {
    return nameParts(fileName).failedSends;
}

std::string withFailedSends(std::string_view fileName, int count) {
    std::string name(nameParts(fileName).base);
    // A count of zero or less leaves no mark.
    if (count > 0) name += std::string(triedMark) + std::to_string(count);
    name += '.';
    name += extension;
    return name;
}

}  // namespace qv::CrashFiles
