#include "capture/FileMover.h"

#include <unicode/uchar.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/FileChecks.h"
#include "storage/Store.h"
#include "support/CodePoints.h"
#include "support/FailureLog.h"
#include "support/Path.h"
#include "support/Uuid.h"

namespace qv {
namespace {

std::string describe(FileMover::MoveError::Kind kind, const std::string& systemMessage,
                     const std::string& path) {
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
        case Kind::unrecorded:
            return path + " was moved, but the move couldn't be recorded (" + systemMessage +
                   ") or undone. It stays there and is recorded at the next start.";
        case Kind::notFiledItem:
            return path +
                   " isn't the item that was filed there any more, so it was left where it is.";
        case Kind::stillBeingWritten:
            return Path::lastComponent(path) +
                   " is still being written, so it stays where it is until it is complete.";
    }
    return {};
}

// True when the two files hold the same bytes.
bool sameContent(const std::string& one, const std::string& other) {
    std::ifstream first(one, std::ios::binary);
    std::ifstream second(other, std::ios::binary);
    if (!first || !second) return false;
    std::vector<char> left(1 << 16);
    std::vector<char> right(left.size());
    for (;;) {
        first.read(left.data(), static_cast<std::streamsize>(left.size()));
        second.read(right.data(), static_cast<std::streamsize>(right.size()));
        const std::streamsize got = first.gcount();
        if (got != second.gcount() || !std::equal(left.begin(), left.begin() + got, right.begin()))
            return false;
        if (got == 0) return true;
    }
}

// True for the characters trimmed from the ends of a name: the tab and the space separators.
bool isTrimmedSpace(UChar32 character) {
    return character == '\t' || (character >= 0 && u_charType(character) == U_SPACE_SEPARATOR);
}

}  // namespace

FileMover::MoveError::MoveError(Kind kind, const std::string& systemMessage, std::string path)
    : std::runtime_error(describe(kind, systemMessage, path)),
      kind_(kind),
      path_(std::move(path)) {}

FileMover::FileMover(std::shared_ptr<Store> store, std::shared_ptr<const FilingJournal> journal,
                     std::shared_ptr<const Clock> clock, std::shared_ptr<const FileSystem> files,
                     std::chrono::milliseconds settle)
    : store_(std::move(store)),
      journal_(std::move(journal)),
      clock_(std::move(clock)),
      files_(std::move(files)),
      settle_(settle) {}

bool FileMover::stillBeingWritten(const std::string& path) const {
    const std::optional<FileStatus> item = files_->status(path);
    if (!item) return false;
    // File times are the system's wall clock, whatever clock the events are timed by.
    const TimePoint now = std::chrono::system_clock::now();
    const auto recent = [&](TimePoint written) {
        const auto age = now - written;
        return age < settle_ && age > -settle_;
    };
    const auto fileWritten = [&](const std::string& file, TimePoint written) {
        switch (files_->writersOf(file)) {
            case FileSystem::Writers::present:
                return true;
            case FileSystem::Writers::none:
                return false;
            case FileSystem::Writers::unknown:
                return recent(written);
        }
        return false;
    };
    if (item->type != EntryType::folder) return fileWritten(path, item->modified);
    // A folder being filled changes below it: its own time, or that of a folder in it, or a
    // file being written there.
    bool written = recent(item->modified);
    if (!written) {
        files_->walk(path, [&](const std::string& inside, const DirectoryEntry&) {
            // A link inside is moved as a link, whatever it leads to.
            if (const std::optional<FileStatus> found = files_->status(inside)) {
                written = found->type == EntryType::file ? fileWritten(inside, found->modified)
                                                         : recent(found->modified);
            }
            return WalkStep{false, !written};
        });
    }
    return written;
}

void FileMover::requireSettled(const std::string& path) const {
    if (stillBeingWritten(path)) throw MoveError(MoveError::Kind::stillBeingWritten, {}, path);
}

void FileMover::requireUnchanged(const std::string& path,
                                 const std::optional<FileStamp>& version) const {
    const std::optional<FileStamp> now = FileStamp::of(path);
    if (!now) return;
    if (now != version) throw MoveError(MoveError::Kind::stillBeingWritten, {}, path);
    requireSettled(path);
}

FilingEvent FileMover::file(const std::string& item, const IndexedFolder& folder,
                            const std::optional<std::string>& renameTo,
                            const std::optional<std::string>& recordedOrigin,
                            SettleCheck settleCheck) {
    if (!FileChecks::exists(item)) throw MoveError(MoveError::Kind::sourceMissing);
    if (!FileChecks::isDirectory(folder.path)) throw MoveError(MoveError::Kind::destinationMissing);
    if (settleCheck == SettleCheck::required) requireSettled(recordedOrigin.value_or(item));

    const std::string& origin = recordedOrigin.value_or(item);
    FilingJournal::Entry entry{.event = {.id = makeUuid(),
                                         .timestamp = clock_->now(),
                                         .sourceName = Path::lastComponent(origin),
                                         .destinationFolderID = folder.id,
                                         .destinationPath = folder.displayPath,
                                         .movedToPath = {},
                                         .originalPath = origin,
                                         .action = FilingAction::filed},
                               .item = item};
    const std::string target = moveNoted(entry, folder.path, chosenName(item, renameTo));
    entry.event.timestamp = clock_->now();
    record(entry, [&] {
        // Without its event the filing could never be put back: undo the move. Should the old
        // name have been taken meanwhile, the item goes beside it.
        return files_
            ->moveToFreeName(target, Path::parent(item), Path::lastComponent(item),
                             !files_->isFolder(target))
            .error;
    });
    // The event is stored, so the filing can be put back; a failure to count it on the folder
    // is passed on as it is.
    store_->recordFiling(folder.id, entry.event.timestamp);
    return entry.event;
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
    // Another item may have taken the filed one's name since (the filed one deleted or moved
    // away): that one stays where its own history says it is.
    if (const std::optional<ItemIdentity> filed = store_->movedItem(event.id);
        filed && identityAt(current) != filed) {
        throw MoveError(MoveError::Kind::notFiledItem, {}, current);
    }

    // Back to where it was, or beside it when that name is taken now.
    const std::string folderOfOrigin = Path::parent(event.originalPath);
    files_->makeFolders(folderOfOrigin);
    FilingJournal::Entry entry{.event = {.id = makeUuid(),
                                         .timestamp = clock_->now(),
                                         .sourceName = event.sourceName,
                                         .destinationFolderID = event.destinationFolderID,
                                         .destinationPath = event.destinationPath,
                                         .movedToPath = {},
                                         .originalPath = current,
                                         .action = FilingAction::undone},
                               .item = current};
    const std::string target =
        moveNoted(entry, folderOfOrigin, Path::lastComponent(event.originalPath));
    entry.event.timestamp = clock_->now();
    record(entry, [&] {
        // Unrecorded, the put-back would leave the filing pointing at an empty place: return
        // the item to where it was filed, so the filing stays true and can be put back later.
        return files_->moveNoReplace(target, current);
    });
    return entry.event;
}

FileMover::Recovery FileMover::finishInterrupted() {
    Recovery recovery;
    for (const FilingJournal::Entry& entry : journal_->pending()) finish(entry, recovery);
    return recovery;
}

void FileMover::finish(const FilingJournal::Entry& entry, Recovery& recovery) {
    const std::string& item = entry.item;
    const std::string& target = entry.event.movedToPath;
    // A move across file systems cut short leaves only a hidden partial copy beside its target.
    for (const std::string& folder : {Path::parent(target), Path::parent(item)}) {
        for (const DirectoryEntry& found :
             files_->list(folder).value_or(std::vector<DirectoryEntry>{})) {
            if (found.name.starts_with(FileSystem::partialCopyPrefix))
                files_->removeAll(Path::appending(folder, found.name));
        }
    }
    try {
        if (store_->hasEvent(entry.event.id)) {
            journal_->clear(entry.event.id);  // recorded; only clearing the note was left
            return;
        }
        if (!files_->exists(target) || (files_->exists(item) && !finishCopy(item, target))) {
            ++recovery.leftUndone;
            journal_->clear(entry.event.id);
            return;
        }
        record(entry, [] { return std::make_error_code(std::errc::operation_canceled); });
    } catch (const MoveError& error) {
        recovery.unrecorded.push_back(error);  // its note stays for the next start
        return;
    } catch (const std::exception& error) {
        recovery.unrecorded.emplace_back(MoveError::Kind::unrecorded, error.what(), target);
        return;
    }
    recovery.recorded.push_back(entry.event);
    if (entry.event.action != FilingAction::filed) return;
    try {
        store_->recordFiling(entry.event.destinationFolderID, entry.event.timestamp);
    } catch (const std::exception& error) {
        // Only a counter: the filing itself is recorded.
        logFailure("Couldn't count a filing finished at start-up on its folder", error);
    }
}

std::string FileMover::moveNoted(FilingJournal::Entry& entry, const std::string& folder,
                                 const std::string& name) {
    const FileSystem::MoveResult moved = files_->moveToFreeName(
        entry.item, folder, name, !files_->isFolder(entry.item), [&](const std::string& target) {
            entry.event.movedToPath = target;
            return journal_->note(entry);
        });
    if (moved.error) {
        journal_->clear(entry.event.id);
        // The item changed while it was copied to another file system (see moveNoReplace).
        if (moved.error == std::errc::device_or_resource_busy) {
            throw MoveError(MoveError::Kind::stillBeingWritten, {}, entry.item);
        }
        throw MoveError(MoveError::Kind::copyFailed, moved.error.message());
    }
    // Remembered at once: a watcher may report the new path before the move is recorded.
    remember(moved.target);
    return moved.target;
}

void FileMover::record(const FilingJournal::Entry& entry,
                       const std::function<std::error_code()>& moveBack) {
    const std::string& target = entry.event.movedToPath;
    try {
        store_->appendEvent(entry.event, entry.event.action == FilingAction::filed
                                             ? identityAt(target)
                                             : std::nullopt);
    } catch (const std::exception& error) {
        if (moveBack()) throw MoveError(MoveError::Kind::unrecorded, error.what(), target);
        forget(target);
        journal_->clear(entry.event.id);
        throw;
    }
    journal_->clear(entry.event.id);
}

std::optional<ItemIdentity> FileMover::identityAt(const std::string& path) const {
    const std::optional<FileStatus> status = files_->status(path);
    if (!status) return std::nullopt;
    return ItemIdentity{.device = status->device,
                        .inode = status->inode,
                        .size = status->type == EntryType::folder ? 0 : status->size};
}

bool FileMover::finishCopy(const std::string& item, const std::string& target) const {
    const std::optional<FileStatus> original = files_->status(item);
    const std::optional<FileStatus> copy = files_->status(target);
    if (!original || !copy || original->type != copy->type) return false;
    switch (original->type) {
        case EntryType::file:
            if (original->size != copy->size || !sameContent(item, target)) return false;
            break;
        case EntryType::link:
            break;
        case EntryType::folder:
            // As after a whole move: what changed in the original while it was copied stays.
            for (const DirectoryEntry& inside :
                 files_->list(item).value_or(std::vector<DirectoryEntry>{})) {
                finishCopy(Path::appending(item, inside.name),
                           Path::appending(target, inside.name));
            }
            ::rmdir(item.c_str());
            return true;
        case EntryType::other:
            return false;
    }
    ::unlink(item.c_str());
    return true;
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
        const std::string own = folderItem ? ownName : Path::removingExtension(ownName);
        base = withoutDirectionControls(own);
        // Nothing left would hide the file behind its extension (".pdf"): the name stays.
        if (base.empty()) base = own;
    }
    const std::string shownExtension = withoutDirectionControls(extension);
    return Path::fitted(shownExtension.empty() ? base : base + "." + shownExtension,
                        !folderItem);
}

std::string FileMover::withoutDirectionControls(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Text::CodePoint point = Text::codePointAt(text, at);
        at = point.end;
        if (point.value >= 0 && u_hasBinaryProperty(point.value, UCHAR_BIDI_CONTROL)) continue;
        result += text.substr(point.begin, point.end - point.begin);
    }
    return result;
}

std::string FileMover::sanitize(std::string_view input) {
    static constexpr std::string_view forbidden = "/\\:?%*|\"<>";
    // Each character's replacement, and whether it is trimmed at the ends.
    std::vector<std::pair<std::string_view, bool>> pieces;
    for (std::size_t at = 0; at < input.size();) {
        const Text::CodePoint point = Text::codePointAt(input, at);
        at = point.end;
        if (point.value >= 0 && u_hasBinaryProperty(point.value, UCHAR_BIDI_CONTROL)) {
            continue;
        }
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
