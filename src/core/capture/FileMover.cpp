#include "capture/FileMover.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "platform/FileOperations.h"
#include "storage/Store.h"
#include "support/PathString.h"
#include "support/Uuid.h"

namespace qv {
namespace {

std::string describe(FileMover::MoveError::Kind kind, const std::string& systemMessage) {
    using Kind = FileMover::MoveError::Kind;
    switch (kind) {
        case Kind::copyFailed:
            return "Couldn't move the file: " + systemMessage;
        case Kind::sourceMissing:
            return "The file no longer exists.";
        case Kind::destinationMissing:
            return "That folder no longer exists.";
        case Kind::alreadyPutBack:
            return "This filing was already put back.";
    }
    return {};
}

bool existsFollowing(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool isFolderFollowing(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Length in bytes of the UTF-8 sequence starting with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// True when the UTF-8 sequence is a space separator (general category Zs) or a tab.
bool isTrimmedSpace(std::string_view sequence) {
    static constexpr std::array<std::string_view, 19> spaces = {
        " ",
        "\t",
        "\xC2\xA0",      // no-break space
        "\xE1\x9A\x80",  // ogham space mark
        "\xE2\x80\x80",
        "\xE2\x80\x81",
        "\xE2\x80\x82",
        "\xE2\x80\x83",
        "\xE2\x80\x84",
        "\xE2\x80\x85",
        "\xE2\x80\x86",
        "\xE2\x80\x87",
        "\xE2\x80\x88",
        "\xE2\x80\x89",
        "\xE2\x80\x8A",  // en quad ... hair space
        "\xE2\x80\xAF",  // narrow no-break space
        "\xE2\x81\x9F",  // medium mathematical space
        "\xE3\x80\x80",  // ideographic space
    };
    return std::find(spaces.begin(), spaces.end(), sequence) != spaces.end();
}

// Splits UTF-8 text into its sequences (a stray byte is a sequence of its own).
std::vector<std::string_view> sequences(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length =
            std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        pieces.push_back(text.substr(at, length));
        at += length;
    }
    return pieces;
}

}  // namespace

FileMover::MoveError::MoveError(Kind kind, const std::string& systemMessage)
    : std::runtime_error(describe(kind, systemMessage)), kind_(kind) {}

FileMover::FileMover(std::shared_ptr<Store> store, std::shared_ptr<const Clock> clock)
    : store_(std::move(store)), clock_(std::move(clock)) {}

FilingEvent FileMover::file(const std::string& item, const IndexedFolder& folder,
                            const std::optional<std::string>& renameTo) {
    if (!existsFollowing(item)) throw MoveError(MoveError::Kind::sourceMissing);
    if (!isFolderFollowing(folder.path)) throw MoveError(MoveError::Kind::destinationMissing);

    const std::string target =
        path::appending(folder.path, resolvedName(item, folder.path, renameTo));
    if (const auto error = fileops::moveNoReplace(item, target)) {
        throw MoveError(MoveError::Kind::copyFailed, error.message());
    }

    FilingEvent event;
    event.id = makeUuid();
    event.timestamp = clock_->now();
    event.sourceName = path::lastComponent(item);
    event.destinationFolderID = folder.id;
    event.destinationPath = folder.displayPath;
    event.movedToPath = target;
    event.originalPath = item;
    event.action = FilingAction::filed;

    try {
        store_->appendEvent(event);
    } catch (...) {
        // Without its event the filing could never be put back: undo the move first. Should
        // the old name have been taken meanwhile, the item goes beside it.
        const std::string folderOfOrigin = path::parent(item);
        const std::string back = path::appending(
            folderOfOrigin,
            uniqueName(path::lastComponent(item), folderOfOrigin, !isFolder(target)));
        fileops::moveNoReplace(target, back);
        throw;
    }
    // The event is stored, so the filing can be put back; a failure to count it on the folder
    // is passed on as it is.
    remember(target);
    store_->recordFiling(folder.id, event.timestamp);
    return event;
}

FilingEvent FileMover::undo(const FilingEvent& event) {
    const std::int64_t stored =
        store_->eventCount(FilingAction::filed) + store_->eventCount(FilingAction::undone);
    for (const auto& later : store_->recentEvents(stored)) {
        if (later.timestamp < event.timestamp) break;  // newest first: nothing later remains
        if (later.action == FilingAction::undone && later.id != event.id &&
            later.originalPath == event.movedToPath) {
            throw MoveError(MoveError::Kind::alreadyPutBack);
        }
    }

    const std::string& current = event.movedToPath;
    if (!existsFollowing(current)) throw MoveError(MoveError::Kind::sourceMissing);

    const std::string folderOfOrigin = path::parent(event.originalPath);
    std::error_code ignored;
    std::filesystem::create_directories(folderOfOrigin, ignored);

    std::string target = event.originalPath;
    if (fileops::existsNoFollow(target)) {
        target = path::appending(folderOfOrigin, uniqueName(path::lastComponent(target),
                                                            folderOfOrigin, !isFolder(current)));
    }
    if (const auto error = fileops::moveNoReplace(current, target)) {
        throw MoveError(MoveError::Kind::copyFailed, error.message());
    }

    FilingEvent putBack;
    putBack.id = makeUuid();
    putBack.timestamp = clock_->now();
    putBack.sourceName = event.sourceName;
    putBack.destinationFolderID = event.destinationFolderID;
    putBack.destinationPath = event.destinationPath;
    putBack.movedToPath = target;
    putBack.originalPath = current;
    putBack.action = FilingAction::undone;

    try {
        store_->appendEvent(putBack);
    } catch (...) {
        // Unrecorded, the put-back would leave the filing pointing at an empty place: return
        // the item to where it was filed, so the filing stays true and can be put back later.
        fileops::moveNoReplace(target, current);
        throw;
    }
    remember(target);
    return putBack;
}

bool FileMover::producedRecently(std::string_view path) const {
    const std::lock_guard lock(ownMovesMutex_);
    const TimePoint oldest = clock_->now() - ownMovesMemory;
    while (!ownMoves_.empty() && ownMoves_.front().first < oldest) ownMoves_.pop_front();
    return std::any_of(ownMoves_.begin(), ownMoves_.end(),
                       [&](const auto& entry) { return entry.second == path; });
}

void FileMover::remember(const std::string& path) {
    const std::lock_guard lock(ownMovesMutex_);
    const TimePoint now = clock_->now();
    while (!ownMoves_.empty() && ownMoves_.front().first < now - ownMovesMemory) {
        ownMoves_.pop_front();
    }
    ownMoves_.emplace_back(now, path);
}

std::string FileMover::resolvedName(const std::string& item, const std::string& folder,
                                    const std::optional<std::string>& renameTo) {
    const bool folderItem = isFolder(item);
    const std::string ownName = path::lastComponent(item);
    const std::string extension = folderItem ? std::string() : path::extension(ownName);

    std::string base;
    if (renameTo && !renameTo->empty()) base = sanitize(*renameTo);
    // A rename that sanitises to nothing, or to a whole name meaning "this folder" or "the
    // folder above", keeps the item's own name.
    if (base.empty() || (extension.empty() && (base == "." || base == ".."))) {
        base = folderItem ? ownName : path::removingExtension(ownName);
    }
    const std::string name = extension.empty() ? base : base + "." + extension;
    return uniqueName(name, folder, !folderItem);
}

std::string FileMover::uniqueName(const std::string& name, const std::string& folder,
                                  bool keepExtension) {
    if (!fileops::existsNoFollow(path::appending(folder, name))) return name;
    const std::string stem = keepExtension ? path::removingExtension(name) : name;
    const std::string extension = keepExtension ? path::extension(name) : std::string();
    for (long long counter = 2;; ++counter) {
        std::string candidate = stem + " " + std::to_string(counter);
        if (!extension.empty()) candidate += "." + extension;
        if (!fileops::existsNoFollow(path::appending(folder, candidate))) return candidate;
    }
}

std::string FileMover::sanitize(std::string_view text) {
    static constexpr std::string_view forbidden = "/\\:?%*|\"<>";
    std::vector<std::string> pieces;
    for (const auto sequence : sequences(text)) {
        const auto lead = static_cast<unsigned char>(sequence.front());
        const bool c0 = sequence.size() == 1 && (lead < 0x20 || lead == 0x7F);
        const bool c1 =
            sequence.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
        if (c0 || c1) {
            pieces.emplace_back(" ");
        } else if (sequence.size() == 1 && forbidden.find(sequence.front()) != forbidden.npos) {
            pieces.emplace_back("-");
        } else {
            pieces.emplace_back(sequence);
        }
    }
    auto first = pieces.begin();
    auto last = pieces.end();
    while (first != last && isTrimmedSpace(*first)) ++first;
    while (last != first && isTrimmedSpace(*(last - 1))) --last;
    std::string result;
    for (auto it = first; it != last; ++it) result += *it;
    return result;
}

bool FileMover::isFolder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace qv
