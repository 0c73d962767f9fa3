/*
 * Keeps one small file per move under way, so that moves cut short can be listed again. An entry
 * is turned into text by encode and written under a name made from its event id; clear finds the
 * file again from that id alone. When pending runs, it lists the folder, decodes each note and
 * deletes the regular files that do not decode. The object holds only the folder and the file
 * system, so all state between calls lies on disk.
 */
#include "storage/FilingJournal.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/FileHead.h"
#include "support/Path.h"

namespace qv {
namespace {

constexpr std::string_view noteExtension = ".pending";
// More than a note can hold: its paths are at most a few kilobytes each.
constexpr std::size_t maxNoteBytes = std::size_t{1} << 20;
constexpr std::string_view formatLine = "quorvantel-filing-journal 1";

// Each field is its length in decimal, ":", the bytes and a line feed: paths may hold any byte.
void appendField(std::string& text, std::string_view field) {
    text += std::to_string(field.size());
    text += ':';
    text += field;
    text += '\n';
}

// Reads the field at `at` and moves `at` past it; absent when the text is not a field there.
std::optional<std::string> readField(std::string_view text, std::size_t& at) {
    // For "3:abc" and a line feed, read from 0, the colon is at 1, the length is 3, the line feed
    // is at 5 and `at` becomes 6. The bytes are taken by length, so a colon or line feed inside a
    // path does no harm.
    const std::size_t colon = text.find(':', at);
    if (colon == std::string_view::npos) return std::nullopt;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + colon, length);
    // The digits must reach right up to the colon; from_chars alone would accept "3x" as 3.
    if (error != std::errc() || end != text.data() + colon) return std::nullopt;
    // Compares by subtracting from the bytes left, since adding a huge length to the colon's
    // position could wrap round. The first test also keeps the second subtraction from going below
    // zero.
    if (length > text.size() - colon - 1 || text.size() - colon - 1 - length < 1 ||
        text[colon + 1 + length] != '\n')
        return std::nullopt;
    at = colon + 2 + length;
    return std::string(text.substr(colon + 1, length));
}

// The fields have no names: decode takes them by position, so order and count must change in both
// together.
std::string encode(const FilingJournal::Entry& entry) {
    const FilingEvent& event = entry.event;
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(event.timestamp.time_since_epoch());
    std::string text;
    appendField(text, formatLine);
    appendField(text, event.id);
    appendField(text, std::to_string(nanoseconds.count()));
    appendField(text, event.sourceName);
    appendField(text, event.destinationFolderID);
    appendField(text, event.destinationPath);
    appendField(text, event.movedToPath);
    appendField(text, event.originalPath);
    appendField(text, rawValue(event.action));
    appendField(text, entry.item);
    return text;
}

std::optional<FilingJournal::Entry> decode(std::string_view text) {
    std::vector<std::string> fields;
    // Ends only when the last field closes exactly at the end of the text, so trailing bytes make
    // the whole note unreadable. Empty text gives no fields and fails the count below.
    for (std::size_t at = 0; at < text.size();) {
        std::optional<std::string> field = readField(text, at);
        if (!field) return std::nullopt;
        fields.push_back(std::move(*field));
    }
    // The format line and nine values. A note with another format line decodes to nothing, and
    // pending then deletes it.
    if (fields.size() != 10 || fields[0] != formatLine) return std::nullopt;
    std::int64_t nanoseconds = 0;
    const std::string& time = fields[2];
    const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), nanoseconds);
    const std::optional<FilingAction> action = fromRawValue<FilingAction>(fields[8]);
    if (error != std::errc() || end != time.data() + time.size() || !action || fields[1].empty())
        return std::nullopt;
    return FilingJournal::Entry{
        .event = {.id = fields[1],
                  .timestamp = TimePoint(std::chrono::duration_cast<TimePoint::duration>(
                      std::chrono::nanoseconds(nanoseconds))),
                  .sourceName = fields[3],
                  .destinationFolderID = fields[4],
                  .destinationPath = fields[5],
                  .movedToPath = fields[6],
                  .originalPath = fields[7],
                  .action = *action},
        .item = fields[9]};
}

}  // namespace

FilingJournal::FilingJournal(std::string folder, std::shared_ptr<const FileSystem> files)
    : folder_(std::move(folder)), files_(std::move(files)) {}

std::string FilingJournal::folderBeside(const std::string& databasePath) {
    return Path::appending(Path::parent(databasePath), "filing-journal");
}

std::error_code FilingJournal::note(const Entry& entry) const {
    return files_->writeAtomically(pathOf(entry.event.id), encode(entry));
}

void FilingJournal::clear(const std::string& eventID) const {
    files_->removeAll(pathOf(eventID));
}

std::vector<FilingJournal::Entry> FilingJournal::pending() const {
    std::vector<Entry> entries;
    const auto listing = files_->list(folder_);
    // A folder that cannot be listed gives the same empty result as one without notes.
    if (!listing) return entries;
    for (const DirectoryEntry& item : *listing) {
        // Folders and other non-files are neither read nor removed.
        if (item.type != EntryType::file) continue;
        const std::string path = Path::appending(folder_, item.name);
        std::optional<std::string> content;
        if (item.name.ends_with(noteExtension)) {
            content = FileHead::read(path, maxNoteBytes);
            if (!content) continue;  // unreadable now: looked at again next time
        }
        // Anything else here is a note whose write was cut short before it became one.
        std::optional<Entry> entry = content ? decode(*content) : std::nullopt;
        if (entry) {
            entries.push_back(std::move(*entry));
        } else {
            // Also reached by a file with the note extension whose content does not decode, so
            // this folder must hold nothing but notes.
            files_->removeAll(path);
        }
    }
    return entries;
}

std::string FilingJournal::pathOf(const std::string& eventID) const {
    return Path::appending(folder_, eventID + std::string(noteExtension));
}

}  // namespace qv
