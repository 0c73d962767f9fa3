/*
 * Gathers the program, system and machine facts that open a crash report. Functions without
 * arguments supply the real file locations, and those taking text or a path do the parsing. A file
 * that cannot be read leads to a fallback value, not an error. The uploader leaves report lines
 * equal to those of reportHeader() unscrubbed, so a change of wording there changes what it keeps.
 */
#include "crash/ReportHeader.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/FileHead.h"
#include "platform/UserAccounts.h"

namespace qv::CrashReporter {
namespace {

constexpr std::string_view whiteSpace = " \t\r\n\f\v";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(whiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(whiteSpace) - first + 1);
}

// The value of an os-release assignment, its quoting undone.
std::string unquoted(std::string_view value) {
    value = trimmed(value);
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    // Backslashes in single quotes stay literal.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    std::string result;
    const std::string_view inside = value.substr(1, value.size() - 2);
    for (std::size_t i = 0; i < inside.size(); ++i) {
        // Steps over the backslash so that the next character is copied: a\"b gives a"b. A
        // backslash in last place is copied itself.
        if (inside[i] == '\\' && i + 1 < inside.size()) ++i;
        result += inside[i];
    }
    return result;
}

// The value the os-release text assigns to `key`, the last assignment winning.
std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key) {
    std::optional<std::string> found;
    std::istringstream lines{std::string(osRelease)};
    for (std::string line; std::getline(lines, line);) {
        const std::string_view assignment = trimmed(line);
        const std::size_t equals = assignment.find('=');
        // Everything before the first "=" must match, so NAME does not pick up PRETTY_NAME and a
        // commented "#NAME=x" is passed over.
        if (equals != std::string_view::npos && assignment.substr(0, equals) == key) {
            found = unquoted(assignment.substr(equals + 1));
        }
    }
    return found;
}

// Both files read here are a few hundred bytes long.
std::optional<std::string> fileText(const std::string& path) {
    return FileHead::read(path, 64 * 1024);
}

}  // namespace

std::string appVersion() {
    return QUORVANTEL_VERSION;
}

std::string buildNumber() {
    return QUORVANTEL_BUILD_NUMBER;
}

std::string systemVersion() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        // The first readable file decides alone: if it sets no name, the second is still not
        // consulted.
        if (const auto text = fileText(path)) return systemVersionFrom(*text);
    }
    return systemVersionFrom({});
}

std::string hardwareModel() {
    return hardwareModelFrom("/sys/devices/virtual/dmi/id/product_name");
}

std::string systemVersionFrom(std::string_view osRelease) {
    if (auto pretty = osReleaseValue(osRelease, "PRETTY_NAME"); pretty && !pretty->empty()) {
        return *pretty;
    }
    std::string name = osReleaseValue(osRelease, "NAME").value_or("Linux");
    if (const auto version = osReleaseValue(osRelease, "VERSION_ID")) name += " " + *version;
    return name;
}

std::string hardwareModelFrom(const std::string& productNamePath) {
    const auto text = fileText(productNamePath);
    // Without a line break, find gives npos and substr takes the whole text. The view points into
    // `text`.
    const std::string_view firstLine =
        text ? trimmed(std::string_view(*text).substr(0, text->find('\n'))) : std::string_view();
    return firstLine.empty() ? "unknown" : std::string(firstLine);
}

std::string reportHeader() {
    return "Wendix " + appVersion() + " (" + buildNumber() + ")\n" + "the system " +
           systemVersion() + "\n" + hardwareModel() + "\n";
}

std::string loginName() {
    if (const auto account = userAccount(::getuid()); account && !account->name.empty())
        return account->name;
    const char* user = std::getenv("USER");
    // An unset variable gives null, from which a std::string must not be built.
    return user != nullptr ? user : "";
}

}  // namespace qv::CrashReporter
