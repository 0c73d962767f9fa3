#include "capture/FileMover.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "platform/FileChecks.h"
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

}  // namespace

FileMover::MoveError::MoveError(Kind kind, const std::string& systemMessage)
    : std::runtime_error(describe(kind, systemMessage)), kind_(kind) {}

FileMover::FileMover(std::shared_ptr<Store> store, std::shared_ptr<const Clock> clock,
                     std::shared_ptr<const FileSystem> files)
    : store_(std::move(store)), clock_(std::move(clock)), files_(std::move(files)) {}

FilingEvent FileMover::file(const std::string& item, const IndexedFolder& folder,
                            const std::optional<std::string>& renameTo,
                            const std::optional<std::string>& recordedOrigin) {
    if (!FileChecks::exists(item)) throw MoveError(MoveError::Kind::sourceMissing);
    if (!FileChecks::isDirectory(folder.path)) throw MoveError(MoveError::Kind::destinationMissing);

    const FileSystem::MoveResult moved = files_->moveToFreeName(
        item, folder.path, chosenName(item, renameTo), !files_->isFolder(item));
    if (moved.error) throw MoveError(MoveError::Kind::copyFailed, moved.error.message());
    const std::string& target = moved.target;
    // Remembered at once: a watcher may report the new path before the filing is recorded.
    remember(target);

    const std::string& origin = recordedOrigin.value_or(item);
    const FilingEvent event{.id = makeUuid(),
                            .timestamp = clock_->now(),
                            .sourceName = Path::lastComponent(origin),
                            .destinationFolderID = folder.id,
                            .destinationPath = folder.displayPath,
                            .movedToPath = target,
                            .originalPath = origin,
                            .action = FilingAction::filed};
    try {
        store_->appendEvent(event);
    } catch (...) {
        // Without its event the filing could never be put back: undo the move first. Should
        // the old name have been taken meanwhile, the item goes beside it.
        files_->moveToFreeName(target, Path::parent(item), Path::lastComponent(item),
                               !files_->isFolder(target));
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

    // Back to where it was, or beside it when that name is taken now.
    const std::string folderOfOrigin = Path::parent(event.originalPath);
    files_->makeFolders(folderOfOrigin);
    const FileSystem::MoveResult moved =
        files_->moveToFreeName(current, folderOfOrigin, Path::lastComponent(event.originalPath),
                               !files_->isFolder(current));
    if (moved.error) throw MoveError(MoveError::Kind::copyFailed, moved.error.message());
    const std::string& target = moved.target;
    remember(target);

    const FilingEvent putBack{.id = makeUuid(),
                              .timestamp = clock_->now(),
                              .sourceName = event.sourceName,
                              .destinationFolderID = event.destinationFolderID,
                              .destinationPath = event.destinationPath,
                              .movedToPath = target,
                              .originalPath = current,
                              .action = FilingAction::undone};
    try {
        store_->appendEvent(putBack);
    } catch (...) {
        // Unrecorded, the put-back would leave the filing pointing at an empty place: return
        // the item to where it was filed, so the filing stays true and can be put back later.
        files_->moveNoReplace(target, current);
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
                                    const std::optional<std::string>& renameTo) const {
    return files_->freeName(folder, chosenName(item, renameTo), !files_->isFolder(item));
}

std::string FileMover::chosenName(const std::string& item,
                                  const std::optional<std::string>& renameTo) const {
    const bool folderItem = files_->isFolder(item);
    const std::string ownName = Path::lastComponent(item);
    const std::string extension = folderItem ? std::string() : Path::extension(ownName);

    std::string base;
    if (renameTo && !renameTo->empty()) base = sanitize(*renameTo);
    // A rename that sanitises to nothing, or to a whole name meaning "this folder" or "the
    // folder above", keeps the item's own name.
    if (base.empty() || (extension.empty() && (base == "." || base == ".."))) {
        base = folderItem ? ownName : Path::removingExtension(ownName);
    }
    return extension.empty() ? base : base + "." + extension;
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

}  // namespace qv
