#include "storage/PreferencesFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/FileHead.h"
#include "storage/EpochSeconds.h"
#include "support/JsonReading.h"
#include "support/Text.h"

namespace qv {
namespace {

using Json = nlohmann::json;

constexpr std::string_view base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encodeBase64(const PreferenceData& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (left > 2) group |= bytes[at + 2];
        text += base64Alphabet[(group >> 18) & 63];
        text += base64Alphabet[(group >> 12) & 63];
        text += left > 1 ? base64Alphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? base64Alphabet[group & 63] : '=';
    }
    return text;
}

std::optional<PreferenceData> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    PreferenceData bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            std::uint32_t digit = 0;
            if (c == '=' && at + 4 == text.size() && i >= 2) {
                ++padding;
            } else {
                if (padding > 0) return std::nullopt;
                const std::size_t found = base64Alphabet.find(c);
                if (found == std::string_view::npos) return std::nullopt;
                digit = static_cast<std::uint32_t>(found);
            }
            group = (group << 6) | digit;
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

// A string as JSON: as it is when it is UTF-8, else its bytes tagged as {"bytes": base64} (JSON
// text holds only UTF-8, and a file name need not be UTF-8).
Json stringJson(const std::string& text) {
    if (Text::isValidUtf8(text)) return text;
    return {{"bytes", encodeBase64(PreferenceData(text.begin(), text.end()))}};
}

// The string `stringJson` wrote; none for anything else.
std::optional<std::string> stringFromJson(const Json& json) {
    if (json.is_string()) return json.get<std::string>();
    if (!json.is_object() || json.size() != 1) return std::nullopt;
    const auto bytes = json.find("bytes");
    if (bytes == json.end() || !bytes->is_string()) return std::nullopt;
    auto decoded = decodeBase64(bytes->get_ref<const std::string&>());
    if (!decoded) return std::nullopt;
    return std::string(decoded->begin(), decoded->end());
}

Json toJson(const PreferenceValue& value);

// A dictionary as a JSON object, or, when a key is not UTF-8 (an object's keys are JSON text), as
// an array of [key, value] pairs.
Json dictionaryJson(const PreferenceDictionary& dictionary) {
    const bool plainKeys = std::all_of(dictionary.begin(), dictionary.end(), [](const auto& entry) {
        return Text::isValidUtf8(entry.first);
    });
    if (plainKeys) {
        Json members = Json::object();
        for (const auto& [key, member] : dictionary) members[key] = toJson(member);
        return members;
    }
    Json pairs = Json::array();
    for (const auto& [key, member] : dictionary)
        pairs.push_back(Json::array({stringJson(key), toJson(member)}));
    return pairs;
}

Json toJson(const PreferenceValue& value) {
    return std::visit(
        [](const auto& payload) -> Json {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, bool>) {
                return {{"bool", payload}};
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return {{"int", payload}};
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no infinities or NaN; such a value would not read back.
                return {{"double", payload}};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return {{"string", stringJson(payload)}};
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                Json strings = Json::array();
                for (const std::string& text : payload) strings.push_back(stringJson(text));
                return {{"strings", std::move(strings)}};
            } else if constexpr (std::is_same_v<T, PreferenceDictionary>) {
                return {{"dictionary", dictionaryJson(payload)}};
            } else if constexpr (std::is_same_v<T, TimePoint>) {
                return {{"date", EpochSeconds::fromTime(payload)}};
            } else {
                return {{"data", encodeBase64(payload)}};
            }
        },
        value.value);
}

std::optional<PreferenceValue> fromJson(const Json& json);

// The dictionary `dictionaryJson` wrote; none when a key or value does not read.
std::optional<PreferenceDictionary> dictionaryFromJson(const Json& json) {
    PreferenceDictionary dictionary;
    if (json.is_object()) {
        for (const auto& [key, member] : json.items()) {
            auto decoded = fromJson(member);
            if (!decoded) return std::nullopt;
            dictionary.emplace(key, std::move(*decoded));
        }
        return dictionary;
    }
    if (!json.is_array()) return std::nullopt;
    for (const Json& pair : json) {
        if (!pair.is_array() || pair.size() != 2) return std::nullopt;
        auto key = stringFromJson(pair[0]);
        auto decoded = fromJson(pair[1]);
        if (!key || !decoded) return std::nullopt;
        dictionary.emplace(std::move(*key), std::move(*decoded));
    }
    return dictionary;
}

std::optional<PreferenceValue> fromJson(const Json& json) {
    if (!json.is_object() || json.size() != 1) return std::nullopt;
    const auto entry = json.begin();
    const std::string& kind = entry.key();
    const Json& payload = entry.value();
    if (kind == "bool" && payload.is_boolean()) return PreferenceValue{payload.get<bool>()};
    if (kind == "int" && payload.is_number_integer()) {
        if (payload.is_number_unsigned() &&
            payload.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return PreferenceValue{payload.get<std::int64_t>()};
    }
    if (kind == "double" && payload.is_number()) return PreferenceValue{payload.get<double>()};
    if (kind == "string") {
        if (auto text = stringFromJson(payload)) return PreferenceValue{std::move(*text)};
        return std::nullopt;
    }
    if (kind == "strings" && payload.is_array()) {
        std::vector<std::string> strings;
        for (const Json& element : payload) {
            auto text = stringFromJson(element);
            if (!text) return std::nullopt;
            strings.push_back(std::move(*text));
        }
        return PreferenceValue{std::move(strings)};
    }
    if (kind == "dictionary") {
        if (auto dictionary = dictionaryFromJson(payload)) {
            return PreferenceValue{std::move(*dictionary)};
        }
        return std::nullopt;
    }
    if (kind == "date" && payload.is_number()) {
        const double seconds = payload.get<double>();
        if (!std::isfinite(seconds)) return std::nullopt;
        return PreferenceValue{EpochSeconds::toTime(seconds)};
    }
    if (kind == "data" && payload.is_string()) {
        auto bytes = decodeBase64(payload.get_ref<const std::string&>());
        if (bytes) return PreferenceValue{std::move(*bytes)};
    }
    return std::nullopt;
}

// The leading decimal integer of the text after leading white space, as the lenient readings
// take it; 0 when there is none.
std::int64_t leadingInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), result);
    (void)end;
    return error == std::errc() ? result : 0;
}

std::int64_t truncated(double value) {
    if (!(value > static_cast<double>(std::numeric_limits<std::int64_t>::min()))) {
        return std::isnan(value) ? 0 : std::numeric_limits<std::int64_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

bool PreferenceValue::operator==(const PreferenceValue& other) const {
    return value == other.value;
}

PreferencesFile::PreferencesFile(std::string path, std::shared_ptr<const FileSystem> files)
    : path_(std::move(path)), files_(std::move(files)) {
    const std::lock_guard guard(mutex_);
    reloadLocked();
}

PreferencesFile::~PreferencesFile() {
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // The writer writes what waits before it ends.
    if (writer_.joinable()) writer_.join();
}

void PreferencesFile::writeBehind() {
    const std::lock_guard guard(mutex_);
    if (writer_.joinable()) return;
    writer_ = std::thread([this] { writeBehindLoop(); });
}

void PreferencesFile::flush() {
    std::unique_lock lock(mutex_);
    if (!writer_.joinable()) return;
    const std::uint64_t made = changes_;
    caughtUp_.wait(lock, [&] { return written_ >= made; });
}

void PreferencesFile::writeBehindLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || written_ != changes_; });
        if (written_ == changes_) return;
        // An outside edit since the last read is kept under the changes.
        refreshLocked();
        const std::uint64_t taking = changes_;
        const Prepared prepared = preparedLocked();
        // Reads and changes go on meanwhile; a reload meanwhile (an outside edit, or this very
        // write landing) lays every change not known to be written over the file it finds.
        lock.unlock();
        const std::error_code error = files_->writeAtomically(path_, prepared.text, prepared.aside);
        lock.lock();
        if (!error) {
            std::erase_if(unwritten_,
                          [&](const auto& entry) { return entry.second.change <= taking; });
        }
        wroteLocked(error);
        written_ = taking;
        caughtUp_.notify_all();
    }
}

std::optional<PreferenceValue> PreferencesFile::object(const std::string& key) const {
    const std::lock_guard guard(mutex_);
    refreshLocked();
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void PreferencesFile::set(const std::string& key, PreferenceValue value) {
    const std::lock_guard guard(mutex_);
    refreshLocked();
    values_.insert_or_assign(key, value);
    unreadable_.erase(key);
    changedLocked(key, std::move(value));
}

void PreferencesFile::remove(const std::string& key) {
    const std::lock_guard guard(mutex_);
    refreshLocked();
    values_.erase(key);
    unreadable_.erase(key);
    changedLocked(key, std::nullopt);
}

void PreferencesFile::changedLocked(const std::string& key, std::optional<PreferenceValue> value) {
    if (!writer_.joinable()) {
        writeLocked();
        return;
    }
    unwritten_.insert_or_assign(key, Unwritten{std::move(value), ++changes_});
    wake_.notify_one();
}

PreferencesFile::FileStamp PreferencesFile::stampLocked() const {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) return {};
    return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

void PreferencesFile::refreshLocked() const {
    if (stampLocked() == stamp_) return;
    reloadLocked();
    // Changes the file does not hold yet stay the latest.
    for (const auto& [key, change] : unwritten_) {
        unreadable_.erase(key);
        if (change.value) {
            values_.insert_or_assign(key, *change.value);
        } else {
            values_.erase(key);
        }
    }
}

void PreferencesFile::reloadLocked() const {
    stamp_ = stampLocked();
    values_.clear();
    unreadable_.clear();
    // A file that exists but cannot be read as a whole (a slip while editing it by hand) is set
    // aside at the next write rather than replaced, so the user's text is never lost.
    keepAside_ = stamp_.exists && stamp_.size > 0;
    // Far beyond any settings file; a larger one reads as malformed.
    constexpr std::size_t mostBytes = 16 << 20;
    const std::optional<std::string> text = FileHead::read(path_, mostBytes);
    if (!text) return;
    // A file nested too deep to handle safely is as unreadable as a malformed one.
    const Json json = JsonReading::parseOrDiscard(*text);
    if (!json.is_object()) return;
    keepAside_ = false;
    for (const auto& [key, stored] : json.items()) {
        if (auto value = fromJson(stored)) {
            values_.emplace(key, std::move(*value));
        } else {
            unreadable_.emplace(key, stored.dump(-1, ' ', false, Json::error_handler_t::replace));
        }
    }
}

bool PreferencesFile::boolean(const std::string& key) const {
    const auto stored = object(key);
    if (!stored) return false;
    if (const auto* flag = std::get_if<bool>(&stored->value)) return *flag;
    if (const auto* number = std::get_if<std::int64_t>(&stored->value)) return *number != 0;
    if (const auto* real = std::get_if<double>(&stored->value)) return *real != 0.0;
    if (const auto* text = std::get_if<std::string>(&stored->value)) {
        const std::string lower = Text::lowercased(*text);
        if (lower == "true" || lower == "yes") return true;
        return leadingInteger(*text) != 0;
    }
    return false;
}

std::int64_t PreferencesFile::integer(const std::string& key) const {
    const auto stored = object(key);
    if (!stored) return 0;
    if (const auto* number = std::get_if<std::int64_t>(&stored->value)) return *number;
    if (const auto* real = std::get_if<double>(&stored->value)) return truncated(*real);
    if (const auto* flag = std::get_if<bool>(&stored->value)) return *flag ? 1 : 0;
    if (const auto* text = std::get_if<std::string>(&stored->value)) return leadingInteger(*text);
    return 0;
}

std::optional<std::string> PreferencesFile::string(const std::string& key) const {
    const auto stored = object(key);
    if (!stored) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&stored->value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&stored->value)) {
        return std::to_string(*number);
    }
    if (const auto* real = std::get_if<double>(&stored->value)) {
        std::ostringstream out;
        out << *real;
        return out.str();
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> PreferencesFile::strings(const std::string& key) const {
    const auto stored = object(key);
    if (!stored) return std::nullopt;
    if (const auto* list = std::get_if<std::vector<std::string>>(&stored->value)) return *list;
    return std::nullopt;
}

PreferencesFile::Prepared PreferencesFile::preparedLocked() const {
    Json json = Json::object();
    for (const auto& [key, value] : values_) json[key] = toJson(value);
    // Members written by hand in a form this reader does not take stay as they were written.
    for (const auto& [key, text] : unreadable_) json[key] = Json::parse(text);
    // Every string that is not UTF-8 is tagged above; the keys are the settings' own names, and
    // should one not be UTF-8 it is written with replacement characters rather than failing the
    // whole file.
    // An unreadable file is set aside only once the new one takes its place.
    return {json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n",
            keepAside_ ? path_ + ".unreadable" : std::string()};
}

void PreferencesFile::wroteLocked(std::error_code error) const {
    // A value that cannot be written stays in memory for this process.
    if (error) return;
    keepAside_ = false;
    stamp_ = stampLocked();
}

void PreferencesFile::writeLocked() const {
    const Prepared prepared = preparedLocked();
    wroteLocked(files_->writeAtomically(path_, prepared.text, prepared.aside));
}

}  // namespace qv
