/*
 * Collects download folders by reading the settings that browsers leave on disk. For the Chromium
 * family it goes from settings folder to profile to a JSON file; for Firefox it goes from an INI
 * list of profiles to a script of preference lines, which small hand-written parsers here decode.
 * Both paths end in one step that expands the path, checks that the folder exists and drops
 * repeats. Anything that cannot be read or parsed is skipped, and the search goes on with the next
 * item.
 */
#include "capture/BrowserDownloads.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "platform/FileChecks.h"
#include "platform/FileHead.h"
#include "platform/FileSystem.h"
#include "support/JsonReading.h"
#include "support/Path.h"
#include "support/XdgFolders.h"

namespace qv::BrowserDownloads {
namespace {

// The text of a browser's settings file. None when it is no regular file: a folder or a named
// pipe in its place (which an ordinary open would wait on forever) or a link to a device such as
// /dev/zero (which never ends). A file past the cap is cut, and then reads as malformed.
std::optional<std::string> readText(const std::string& path) {
    // 16 << 20 is 16,777,216 bytes.
    constexpr std::size_t mostBytes = 16 << 20;  // Chromium's "Preferences" run to a few MB
    return FileHead::read(path, mostBytes);
}

// Names of the non-hidden children of `folder`, sorted; empty when it cannot be listed.
std::vector<std::string> childNames(const std::string& folder) {
    std::vector<std::string> names;
    const auto entries = FileSystem::local()->list(folder, {.withHidden = false});
    if (!entries) return names;
    for (const DirectoryEntry& entry : *entries) names.push_back(entry.name);
    // Sorting makes the result independent of the order in which the system lists the folder. The
    // order is by character, so "Profile 10" comes before "Profile 2".
    std::sort(names.begin(), names.end());
    return names;
}

// Appends the code point as UTF-8.
void appendUtf8(std::string& out, char32_t code) {
    // The size of the code point picks one to four bytes; the first byte carries the top bits and
    // each later one six bits. 0xE9 takes the second branch: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is
    // 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Reads `count` hexadecimal digits at `at`; absent when they are not all there.
std::optional<char32_t> hexDigits(std::string_view text, std::size_t at, std::size_t count) {
    // Checked up front so that the loop cannot index past the end of the text.
    if (at + count > text.size()) return std::nullopt;
    char32_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Each digit shifts the earlier ones up by four bits: "4a" gives 4, then 4 * 16 + 10 = 74.
        // The callers ask for at most four digits, so the value cannot overflow.
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
}

// A quoted string literal of the preferences file starting at `at` (at its quote mark), with
// its escapes decoded; moves `at` past the closing quote. Absent when it is not one.
std::optional<std::string> stringLiteral(std::string_view text, std::size_t& at) {
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
    const char quote = text[at++];
    std::string value;
    while (at < text.size()) {
        const char c = text[at++];
        // Only the mark that opened the literal closes it, so an apostrophe inside double quotes
        // is ordinary text. An escaped quote never gets here, as the escape branch below consumes
        // it.
        if (c == quote) return value;
        if (c != '\\') {
            value += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the literal is unfinished.
        if (at >= text.size()) return std::nullopt;
        const char escaped = text[at++];
        switch (escaped) {
            case 'n':
                value += '\n';
                break;
            case 'r':
                value += '\r';
                break;
            case 't':
                value += '\t';
                break;
            case 'b':
                value += '\b';
                break;
            case 'f':
                value += '\f';
                break;
            case 'v':
                value += '\v';
                break;
            case 'x': {
                const auto code = hexDigits(text, at, 2);
                if (!code) return std::nullopt;
                appendUtf8(value, *code);
                at += 2;
                break;
            }
            case 'u': {
                auto code = hexDigits(text, at, 4);
                if (!code) return std::nullopt;
                at += 4;
                if (*code >= 0xD800 && *code < 0xDC00 && text.substr(at, 2) == "\\u") {
                    const auto low = hexDigits(text, at + 2, 4);
                    if (low && *low >= 0xDC00 && *low < 0xE000) {
                        code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                        // Skips the second escape whole: the backslash, the u and four digits.
                        at += 6;
                    }
                }
                appendUtf8(value, *code);
                break;
            }
            // Covers the escaped backslash and both quote marks, which stand for themselves; an
            // unknown escape likewise keeps its character and loses the backslash.
            default:
                value += escaped;
                break;
        }
    }
    // The text ended before the closing quote.
    return std::nullopt;
}

// Moves `at` to the next character that is no space or tab, or to the end of the text but not
// beyond it, so callers may pass it to substr.
void skipSpaces(std::string_view text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

// One `user_pref("key", value);` line: the key, and the value as a decoded string or as the raw
// token (numbers, true/false).
struct Pref {
    std::string key;
    // Tells a quoted "2" from a bare 2, which have the same `value`.
    bool isString = false;
    std::string value;
};

// Walks the line from left to right with one position that each step moves on, and gives up at the
// first part that does not fit, so comments and blank lines yield nothing. The line
// user_pref("browser.download.folderList", 2); gives that key, `isString` false and the value "2".
// What follows the value is not checked.
std::optional<Pref> parsePrefLine(std::string_view line) {
    std::size_t at = 0;
    skipSpaces(line, at);
    constexpr std::string_view opener = "user_pref(";
    if (line.substr(at, opener.size()) != opener) return std::nullopt;
    at += opener.size();
    skipSpaces(line, at);
    auto key = stringLiteral(line, at);
    if (!key) return std::nullopt;
    skipSpaces(line, at);
    if (at >= line.size() || line[at] != ',') return std::nullopt;
    ++at;
    skipSpaces(line, at);
    Pref pref{std::move(*key), false, {}};
    // A value that does not begin with a quote leaves `at` where it was, so the raw token can be
    // read from the same place.
    if (auto text = stringLiteral(line, at)) {
        pref.isString = true;
        pref.value = std::move(*text);
        return pref;
    }
    // A raw token runs to the first closing parenthesis; without one the line is incomplete and is
    // dropped.
    const std::size_t end = line.find(')', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view token = line.substr(at, end - at);
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.remove_suffix(1);
    pref.value = std::string(token);
    return pref;
}

// The path a browser setting names, with a leading "~" expanded; absent for a relative path and
// for one holding a NUL (the system would see the name cut there).
std::optional<std::string> expanded(const std::string& raw, const std::string& home) {
    // A NUL can get here through a decoded escape such as \x00.
    if (raw.find('\0') != std::string::npos) return std::nullopt;
    std::string full = raw;
    // Only the user's own "~" is expanded: "~/Files" becomes the home folder plus "/Files", while
    // "~other/Files" stays as it is and is dropped as relative by the next check.
    if (full == "~" || full.starts_with("~/")) full = home + full.substr(1);
    if (!full.starts_with("/")) return std::nullopt;
    return Path::standardized(full);
}

// Key/value pairs of the sections of an INI text, in order: (section, key, value).
struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
};

// Reads line by line and remembers the latest section header, which is copied into each entry
// under it. Spaces are kept as they are, in keys and in values.
std::vector<IniEntry> parseIni(const std::string& text) {
    std::vector<IniEntry> entries;
    std::istringstream lines(text);
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        // getline removes only the newline, so the carriage return of a CRLF ending would
        // otherwise stay in the value and stop a header from ending in "]".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[") && line.ends_with("]")) {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        // Skips blank lines, lines without "=" and entries ahead of the first section. The split
        // is at the first "=", so "Path=a=b" has the value "a=b".
        if (equals == std::string::npos || section.empty()) continue;
        entries.push_back({section, line.substr(0, equals), line.substr(equals + 1)});
    }
    return entries;
}

}  // namespace

Locations userLocations() {
    return Locations{Path::homeDirectory(), XdgFolders::configHome()};
}

std::vector<std::string> chromiumSupportDirs(const Locations& locations) {
    static constexpr std::string_view entries[] = {"google-chrome",
                                                   "google-chrome-beta",
                                                   "google-chrome-unstable",
                                                   "chromium",
                                                   "microsoft-edge",
                                                   "BraveSoftware/Brave-Browser",
                                                   "vivaldi",
                                                   "opera"};
    std::vector<std::string> dirs;
    // An entry may hold a slash, in which case it names a folder two levels down.
    for (const auto entry : entries) dirs.push_back(Path::appending(locations.configHome, entry));
    return dirs;
}

std::vector<std::string> profilePreferences(const std::string& supportDir) {
    std::vector<std::string> files;
    for (const auto& name : childNames(supportDir)) {
        // Other children of the settings folder are not taken as profiles, among them names that
        // merely contain "Profile" further on.
        if (name != "Default" && !name.starts_with("Profile ")) continue;
        std::string file = Path::appending(Path::appending(supportDir, name), "Preferences");
        if (FileSystem::local()->exists(file)) files.push_back(std::move(file));
    }
    return files;
}

// Goes through all lines before deciding, because the two settings may come in either order; when
// a key is repeated, the last line counts.
std::optional<std::string> firefoxDownloadDir(const std::string& prefsText) {
    std::optional<std::string> dir;
    std::optional<std::string> folderList;
    std::istringstream lines(prefsText);
    std::string line;
    while (std::getline(lines, line)) {
        const auto pref = parsePrefLine(line);
        if (!pref) continue;
        if (pref->key == "browser.download.dir" && pref->isString) dir = pref->value;
        if (pref->key == "browser.download.folderList") folderList = pref->value;
    }
    // A missing folderList does not rule the folder out: with only the dir set, dir is returned,
    // while with folderList 1 nothing is.
    if (folderList && *folderList != "2") return std::nullopt;
    if (dir && dir->empty()) return std::nullopt;
    return dir;
}

std::vector<std::string> firefoxProfiles(const Locations& locations) {
    const std::string bases[] = {Path::appending(locations.home, ".mozilla/firefox"),
                                 Path::appending(locations.configHome, "mozilla/firefox")};
    std::vector<std::string> profiles;
    for (const auto& base : bases) {
        const auto text = readText(Path::appending(base, "profiles.ini"));
        if (!text) continue;
        // Each [Profile…] section names its folder by Path, relative to the base unless
        // IsRelative is 0.
        std::string section;
        std::string folder;
        bool relative = true;
        // Ends a section: adds its folder if a Path was seen, then resets both values so that
        // nothing carries over into the next. The adding waits until here because IsRelative may
        // come after Path. With Path=ab.default and no IsRelative the result is ab.default below
        // the base.
        auto flush = [&] {
            if (!folder.empty()) {
                profiles.push_back(relative ? Path::appending(base, folder) : folder);
            }
            folder.clear();
            relative = true;
        };
        for (const auto& entry : parseIni(*text)) {
            // A section is known to be over only when an entry with another section name turns up.
            if (entry.section != section) {
                flush();
                section = entry.section;
            }
            // Sections of other kinds may have a Path key too, which must not be taken for a
            // profile's folder.
            if (!section.starts_with("Profile")) continue;
            if (entry.key == "Path") folder = entry.value;
            if (entry.key == "IsRelative") relative = entry.value != "0";
        }
        // No further entry follows the last section, so it has to be closed here.
        flush();
    }
    return profiles;
}

std::vector<std::string> folders(const Locations& locations) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    // Both browser families go through this one step, so a folder named by Chromium and by Firefox
    // is listed once, at its first place.
    auto addFolder = [&](const std::string& raw) {
        const auto full = expanded(raw, locations.home);
        if (!full || !FileChecks::isDirectory(*full)) return;
        // Repeats are found by comparing expanded paths: with the home folder /home/user,
        // "~/Files" and "/home/user/Files" count as one.
        if (seen.insert(*full).second) result.push_back(*full);
    };

    for (const auto& supportDir : chromiumSupportDirs(locations)) {
        for (const auto& file : profilePreferences(supportDir)) {
            const auto text = readText(file);
            if (!text) continue;
            const auto json = JsonReading::parseOrDiscard(*text);
            // Each level's type is checked before it is used, since a settings file may hold any
            // JSON; get_ref below would throw on a value that is not a string.
            if (json.is_discarded() || !json.is_object()) continue;
            const auto download = json.find("download");
            if (download == json.end() || !download->is_object()) continue;
            const auto directory = download->find("default_directory");
            if (directory == download->end() || !directory->is_string()) continue;
            // This refers into `json`, so it is valid only within this turn of the loop.
            const auto& value = directory->get_ref<const std::string&>();
            if (!value.empty()) addFolder(value);
        }
    }
    for (const auto& profile : firefoxProfiles(locations)) {
        const auto text = readText(Path::appending(profile, "prefs.js"));
        if (!text) continue;
        if (const auto dir = firefoxDownloadDir(*text)) addFolder(*dir);
    }
    return result;
}

}  // namespace qv::BrowserDownloads
