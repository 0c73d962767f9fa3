/*
 * Turns typed settings into entries of a PreferencesFile and back. Reads go either through the
 * exact-kind lookup in storedAs or through the store's own getters, and fall back to a default, an
 * absent value or an empty container when nothing usable comes back. Writes end in put, which
 * wraps the value in a PreferenceValue, or in a removal of the entry. The key objects hold no
 * stored value themselves, so each read asks the store again.
 */
#include "storage/SettingKeys.h"

#include <nlohmann/json.hpp>

#include "support/JsonReading.h"

namespace qv::SettingKey {
namespace {

// The stored value when it has exactly the kind `T`.
template <typename T>
std::optional<T> storedAs(const PreferencesFile& preferences, std::string_view name) {
    const auto stored = preferences.object(std::string(name));
    if (!stored) return std::nullopt;
    // A kind mismatch gives the same result as an absent key, so callers cannot tell the two
    // apart. The pointer leads into the local `stored`, hence the copy on return.
    if (const auto* value = std::get_if<T>(&stored->value)) return *value;
    return std::nullopt;
}

std::vector<std::string> storedStrings(const PreferencesFile& preferences, std::string_view name) {
    return preferences.strings(std::string(name)).value_or(std::vector<std::string>{});
}

// The variant alternative follows from the argument's type, and that decides the kind in the file:
// a bool is stored as a Boolean, a std::int64_t as an integer. Callers therefore pass the key's
// exact value type.
void put(PreferencesFile& preferences, std::string_view name, PreferenceValue::Kind value) {
    preferences.set(std::string(name), PreferenceValue{std::move(value)});
}

// Stores the value, or removes the entry for none.
template <typename T>
void putOrRemove(PreferencesFile& preferences, std::string_view name,
                 const std::optional<T>& value) {
    // An empty optional has no kind of its own in the store, so absence is expressed by having no
    // entry.
    if (value) {
        put(preferences, name, *value);
    } else {
        preferences.remove(std::string(name));
    }
}

}  // namespace

bool StrictBool::read(const PreferencesFile& preferences) const {
    return storedAs<bool>(preferences, name).value_or(fallback);
}
void StrictBool::write(PreferencesFile& preferences, bool value) const {
    put(preferences, name, value);
}

bool LenientBool::read(const PreferencesFile& preferences) const {
    return preferences.boolean(std::string(name));
}
void LenientBool::write(PreferencesFile& preferences, bool value) const {
    put(preferences, name, value);
}

std::int64_t StrictInteger::read(const PreferencesFile& preferences) const {
    return storedAs<std::int64_t>(preferences, name).value_or(fallback);
}
void StrictInteger::write(PreferencesFile& preferences, std::int64_t value) const {
    put(preferences, name, value);
}

std::int64_t LenientInteger::read(const PreferencesFile& preferences) const {
    const std::int64_t value = preferences.integer(std::string(name));
    // The store answers 0 for an absent key, an unconvertible value and a real 0 alike, so all
    // three give the fallback. With maxIndexDepth, whose fallback is 6, writing 0 reads back as 6
    // while writing 4 reads back as 4.
    return value == 0 ? fallback : value;
}
void LenientInteger::write(PreferencesFile& preferences, std::int64_t value) const {
    put(preferences, name, value);
}

std::string String::read(const PreferencesFile& preferences) const {
    // The fallback covers an absent result only: a stored empty string is returned as it is, and a
    // stored integer 5 comes back as "5".
    return preferences.string(std::string(name)).value_or(std::string(fallback));
}
void String::write(PreferencesFile& preferences, const std::string& value) const {
    put(preferences, name, value);
}

std::optional<std::string> OptionalString::read(const PreferencesFile& preferences) const {
    return preferences.string(std::string(name));
}
void OptionalString::write(PreferencesFile& preferences,
                           const std::optional<std::string>& value) const {
    putOrRemove(preferences, name, value);
}

std::vector<std::string> StringList::read(const PreferencesFile& preferences) const {
    return storedStrings(preferences, name);
}
void StringList::write(PreferencesFile& preferences, const std::vector<std::string>& value) const {
    // The cut happens on writing and drops entries from the end: with a limit of 3, five entries
    // are stored as the first three. Callers that append must make room first or the new entry is
    // the one lost.
    if (limit != 0 && value.size() > limit) {
        put(preferences, name,
            std::vector<std::string>(value.begin(),
                                     value.begin() + static_cast<std::ptrdiff_t>(limit)));
    } else {
        put(preferences, name, value);
    }
}

std::set<std::string> StringSet::read(const PreferencesFile& preferences) const {
    const std::vector<std::string> list = storedStrings(preferences, name);
    // Duplicates in a list edited from outside collapse here, and its order does not matter.
    return {list.begin(), list.end()};
}
void StringSet::write(PreferencesFile& preferences, const std::set<std::string>& value) const {
    put(preferences, name, std::vector<std::string>(value.begin(), value.end()));
}

std::optional<TimePoint> OptionalDate::read(const PreferencesFile& preferences) const {
    // Strict lookup: a plain number in the entry is not taken for a date and reads as absent.
    return storedAs<TimePoint>(preferences, name);
}
void OptionalDate::write(PreferencesFile& preferences,
                         const std::optional<TimePoint>& value) const {
    putOrRemove(preferences, name, value);
}

StringListsByID::Value StringListsByID::read(const PreferencesFile& preferences) const {
    Value lists;
    const auto dictionary = storedAs<PreferenceDictionary>(preferences, name);
    if (!dictionary) return lists;
    for (const auto& [id, value] : *dictionary) {
        const auto* strings = std::get_if<std::vector<std::string>>(&value.value);
        // One malformed entry makes the whole dictionary unreadable.
        if (!strings) return {};
        lists.emplace(id, *strings);
    }
    return lists;
}
void StringListsByID::write(PreferencesFile& preferences, const Value& value) const {
    PreferenceDictionary dictionary;
    for (const auto& [id, strings] : value) dictionary.emplace(id, PreferenceValue{strings});
    put(preferences, name, std::move(dictionary));
}

CustomCloudRoots::Value CustomCloudRoots::read(const PreferencesFile& preferences) const {
    Value roots;
    for (const std::string& entry : storedStrings(preferences, name)) {
        // Splits at the first bar, which is why the path may contain more of them: "k|/a|b" gives
        // kind "k" and path "/a|b". CustomCloudRoot declares the path before the kind, so the part
        // after the bar comes first in the braces below.
        const std::size_t bar = entry.find('|');
        if (bar == std::string::npos) continue;
        roots.push_back({entry.substr(bar + 1), entry.substr(0, bar)});
    }
    return roots;
}
void CustomCloudRoots::write(PreferencesFile& preferences, const Value& value) const {
    std::vector<std::string> entries;
    entries.reserve(value.size());
    // Must stay the mirror of the split in read: the kind goes first, because a bar inside it
    // would move the split point.
    for (const CustomCloudRoot& root : value) entries.push_back(root.kind + "|" + root.path);
    put(preferences, name, std::move(entries));
}

JsonStringMap::Value JsonStringMap::read(const PreferencesFile& preferences) const {
    const auto data = storedAs<PreferenceData>(preferences, name);
    if (!data) return {};
    // The view covers the bytes of `data` without copying them, so `data` has to outlive the
    // parse.
    const auto json = JsonReading::parseOrDiscard(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!json.is_object()) return {};
    Value map;
    for (const auto& [key, text] : json.items()) {
        // As with StringListsByID, one value of the wrong type empties the whole result instead of
        // being skipped.
        if (!text.is_string()) return {};
        map.emplace(key, text.get<std::string>());
    }
    return map;
}
void JsonStringMap::write(PreferencesFile& preferences, const Value& value) const {
    std::string text;
    try {
        // dump throws when a key or value is not valid UTF-8. Catching it keeps write free of
        // exceptions, and removing the entry means the next read gives an empty map, not the
        // previous one.
        text = nlohmann::json(value).dump();
    } catch (const nlohmann::json::exception&) {
        preferences.remove(std::string(name));
        return;
    }
    put(preferences, name, PreferenceData(text.begin(), text.end()));
}

}  // namespace qv::SettingKey
