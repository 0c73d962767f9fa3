#include "capture/FileMover.h"

#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/FileChecks.h"
#include "platform/FileOperations.h"
#include "storage/Store.h"
#include "support/CodePoints.h"
#include "support/Path.h"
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

// True for the characters trimmed from the ends of a name: the tab and the space separators.
bool isTrimmedSpace(UChar32 character) {
    return character == '\t' || (character >= 0 && u_charType(character) == U_SPACE_SEPARATOR);
}

// Moves `item` to the target `chooseTarget` gives and returns that target. Another program may
// take the chosen name before the move lands; the move never replaces it, so the name is chosen
// again, a bounded number of times. Throws `copyFailed` when the item could not be moved.
std::string moveToFreeName(const std::string& item,
                           const std::function<std::string()>& chooseTarget) {
    constexpr int attempts = 8;
    std::error_code error;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string target = chooseTarget();
        error = FileOperations::moveNoReplace(item, target);
        if (!error) return target;
        if (error != std::errc::file_exists) break;
    }
    throw FileMover::MoveError(FileMover::MoveError::Kind::copyFailed, error.message());
}

}  // namespace

FileMover::MoveError::MoveError(Kind kind, const std::string& systemMessage)
    : std::runtime_error(describe(kind, systemMessage)), kind_(kind) {}

FileMover::FileMover(std::shared_ptr<Store> store, std::shared_ptr<const Clock> clock)
    : store_(std::move(store)), clock_(std::move(clock)) {}

FilingEvent FileMover::file(const std::string& item, const IndexedFolder& folder,
                            const std::optional<std::string>& renameTo,
                            const std::optional<std::string>& recordedOrigin) {
    if (!FileChecks::exists(item)) throw MoveError(MoveError::Kind::sourceMissing);
    if (!FileChecks::isDirectory(folder.path)) throw MoveError(MoveError::Kind::destinationMissing);

    const std::string target = moveToFreeName(item, [&] {
        return Path::appending(folder.path, resolvedName(item, folder.path, renameTo));
    });
    // Remembered at once: a watcher may report the new path before the filing is recorded.
    remember(target);

    FilingEvent event;
    event.id = makeUuid();
    event.timestamp = clock_->now();
    const std::string& origin = recordedOrigin.value_or(item);
    event.sourceName = Path::lastComponent(origin);
    event.destinationFolderID = folder.id;
    event.destinationPath = folder.displayPath;
    event.movedToPath = target;
    event.originalPath = origin;
    event.action = FilingAction::filed;

    try {
        store_->appendEvent(event);
    } catch (...) {
        // Without its event the filing could never be put back: undo the move first. Should
        // the old name have been taken meanwhile, the item goes beside it.
        const std::string folderOfOrigin = Path::parent(item);
        const std::string back = Path::appending(
            folderOfOrigin,
            uniqueName(Path::lastComponent(item), folderOfOrigin, !isFolder(target)));
        FileOperations::moveNoReplace(target, back);
        forget(target);
        throw;
    }
    // The event is stored, so the filing can be put back; a failure to count it on the folder
    // is passed on as it is.
    store_->recordFiling(folder.id, event.timestamp);
    return event;
}

FilingEvent FileMover::undo(const FilingEvent& event) {
    const std::int64_t stored =
        store_->eventCount(FilingAction::filed) + store_->eventCount(FilingAction::undone);
    for (const auto& later : store_->recentEvents(stored)) {
        if (later.timestamp < event.timestamp) break;  // newest first: nothing later remains
        if (isPutBackOf(later, event)) throw MoveError(MoveError::Kind::alreadyPutBack);
    }

    const std::string& current = event.movedToPath;
    if (!FileChecks::exists(current)) throw MoveError(MoveError::Kind::sourceMissing);

    const std::string folderOfOrigin = Path::parent(event.originalPath);
    std::error_code ignored;
    std::filesystem::create_directories(folderOfOrigin, ignored);

    const std::string target = moveToFreeName(current, [&] {
        if (!FileOperations::existsNoFollow(event.originalPath)) return event.originalPath;
        return Path::appending(folderOfOrigin, uniqueName(Path::lastComponent(event.originalPath),
                                                          folderOfOrigin, !isFolder(current)));
    });
    remember(target);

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
        FileOperations::moveNoReplace(target, current);
        forget(target);
        throw;
    }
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

void FileMover::forget(const std::string& path) {
    const std::lock_guard lock(ownMovesMutex_);
    std::erase_if(ownMoves_, [&](const auto& entry) { return entry.second == path; });
}

std::string FileMover::resolvedName(const std::string& item, const std::string& folder,
                                    const std::optional<std::string>& renameTo) {
    const bool folderItem = isFolder(item);
    const std::string ownName = Path::lastComponent(item);
    const std::string extension = folderItem ? std::string() : Path::extension(ownName);

    std::string base;
    if (renameTo && !renameTo->empty()) base = sanitize(*renameTo);
    // A rename that sanitises to nothing, or to a whole name meaning "this folder" or "the
    // folder above", keeps the item's own name.
    if (base.empty() || (extension.empty() && (base == "." || base == ".."))) {
        base = folderItem ? ownName : Path::removingExtension(ownName);
    }
    const std::string name = extension.empty() ? base : base + "." + extension;
    return uniqueName(name, folder, !folderItem);
}

std::string FileMover::uniqueName(const std::string& name, const std::string& folder,
                                  bool keepExtension) {
    if (!FileOperations::existsNoFollow(Path::appending(folder, name))) return name;
    const std::string stem = keepExtension ? Path::removingExtension(name) : name;
    const std::string extension = keepExtension ? Path::extension(name) : std::string();
    for (long long counter = 2;; ++counter) {
        std::string candidate = stem + " " + std::to_string(counter);
        if (!extension.empty()) candidate += "." + extension;
        if (!FileOperations::existsNoFollow(Path::appending(folder, candidate))) return candidate;
    }
}

std::string FileMover::sanitize(std::string_view input) {
    static constexpr std::string_view forbidden = "/\\:?%*|\"<>";
    // Each character's replacement, and whether it is trimmed at the ends.
    std::vector<std::pair<std::string_view, bool>> pieces;
    for (std::size_t at = 0; at < input.size();) {
        const Text::CodePoint point = Text::codePointAt(input, at);
        at = point.end;
        if (point.value >= 0 && u_charType(point.value) == U_CONTROL_CHAR) {
            pieces.emplace_back(" ", true);  // C0, DEL and C1, line breaks and tabs included
        } else if (point.value >= 0 && point.value < 0x80 &&
                   forbidden.find(static_cast<char>(point.value)) != std::string_view::npos) {
            pieces.emplace_back("-", false);
        } else {
            pieces.emplace_back(input.substr(point.begin, point.end - point.begin),
                                isTrimmedSpace(point.value));
        }
    }
    auto first = pieces.begin();
    auto last = pieces.end();
    while (first != last && first->second) ++first;
    while (last != first && (last - 1)->second) --last;
    std::string result;
    for (auto it = first; it != last; ++it) result += it->first;
    return result;
}

bool FileMover::isFolder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace qv
