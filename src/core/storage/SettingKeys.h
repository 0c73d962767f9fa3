#pragma once
// The kinds of key a setting can have. A key names its entry in the preferences file and carries
// its default; its kind fixes the value's type and the one rule by which that value is read back
// and written. `Settings` holds the table of keys and reads and writes them through `get` and
// `set`, which call `read` and `write` here.
//
// Reading rules:
// - strict (`StrictBool`, `StrictInteger`): the stored value when it has exactly that kind (an
//   integer is not a Boolean, a double is not an integer), else the default; a stored 0 stays 0;
// - lenient (`LenientBool`, `LenientInteger`): the store's own conversion between kinds (absent
//   is false / 0), with 0 read as the key's default;
// - strings: the stored string, a stored number as its text, else the default (or absent);
// - string lists and sets: the stored list of strings, else empty;
// - the other kinds say their rule below.
// A write always stores the value in its own kind. Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/PreferencesFile.h"
#include "support/Clock.h"

namespace qv {

// A place the user added by hand, with its provider kind text (a CloudProviderKind raw value,
// not checked here).
struct CustomCloudRoot {
    std::string path;
    std::string kind;
    bool operator==(const CustomCloudRoot&) const = default;
};

namespace SettingKey {

struct StrictBool {
    using Value = bool;
    std::string_view name;
    bool fallback = false;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, Value value) const;
};

struct LenientBool {
    using Value = bool;
    std::string_view name;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, Value value) const;
};

struct StrictInteger {
    using Value = std::int64_t;
    std::string_view name;
    std::int64_t fallback = 0;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, Value value) const;
};

struct LenientInteger {
    using Value = std::int64_t;
    std::string_view name;
    std::int64_t fallback = 0;  // what a stored (or converted) 0 reads as

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, Value value) const;
};

struct String {
    using Value = std::string;
    std::string_view name;
    std::string_view fallback;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, const Value& value) const;
};

// Absent by default; writing absent removes the entry.
struct OptionalString {
    using Value = std::optional<std::string>;
    std::string_view name;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, const Value& value) const;
};

// Writing keeps the first `limit` entries (all of them when `limit` is 0); reading keeps all.
struct StringList {
    using Value = std::vector<std::string>;
    std::string_view name;
    std::size_t limit = 0;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, const Value& value) const;
};

// Stored as a list of strings in code-point order.
struct StringSet {
    using Value = std::set<std::string>;
    std::string_view name;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, const Value& value) const;
};

// A stored date, else absent; writing absent removes the entry.
struct OptionalDate {
    using Value = std::optional<TimePoint>;
    std::string_view name;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, const Value& value) const;
};

// Lists of strings by identifier, stored as a dictionary. Empty unless the stored value is a
// dictionary whose every value is a list of strings.
struct StringListsByID {
    using Value = std::map<std::string, std::vector<std::string>>;
    std::string_view name;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, const Value& value) const;
};

// Places stored as a list of kind + "|" + path (the kind never holds "|"; the path may); an entry
// without "|" is left out.
struct CustomCloudRoots {
    using Value = std::vector<CustomCloudRoot>;
    std::string_view name;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, const Value& value) const;
};

// A text-to-text map stored as JSON data. Empty unless the data is a JSON object of strings;
// a map that cannot be written as JSON (text that is not UTF-8) removes the entry.
struct JsonStringMap {
    using Value = std::map<std::string, std::string>;
    std::string_view name;

    Value read(const PreferencesFile& preferences) const;
    void write(PreferencesFile& preferences, const Value& value) const;
};

}  // namespace SettingKey
}  // namespace qv
