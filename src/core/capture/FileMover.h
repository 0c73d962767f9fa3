#pragma once
// The one place where documents move on disk: files an item (a file or a folder) into a
// destination folder under a free name, records the filing through the store, and puts a filing
// back.
//
// Guarantees:
// - An item at the target is never replaced: every move is the file system's move that refuses
//   to replace (FileSystem::moveNoReplace; across file systems a copy that is removed when it
//   fails). Choosing a free name and moving are two steps; when another item takes the chosen
//   name in between, nothing is replaced and the next free name is chosen (a bounded number of
//   times, then the move fails with `copyFailed`).
// - No item sits in a folder without a record that can put it back: when the move succeeded but
//   recording failed, the item is moved back (beside any item that has since taken its old
//   name) before the store's error is thrown.
// - A filing can be put back once.
//
// Threads: any thread; calls may run concurrently (the store orders its statements).

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "model/FilingEvent.h"
#include "model/IndexedFolder.h"
#include "platform/FileSystem.h"
#include "support/Clock.h"

namespace qv {

class Store;

class FileMover final {
public:
    // The file mover's error; what() is the readable description.
    class MoveError : public std::runtime_error {
    public:
        enum class Kind : std::uint8_t {
            copyFailed,          // "Couldn't move the file: " + the system's message
            sourceMissing,       // "The file no longer exists."
            destinationMissing,  // "That folder no longer exists."
            alreadyPutBack,      // "This filing was already put back."
        };
        // `systemMessage` is used by `copyFailed` only.
        explicit MoveError(Kind kind, const std::string& systemMessage = {});
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    // How long the mover remembers the paths it produced (see `producedRecently`).
    static constexpr std::chrono::seconds ownMovesMemory{10};

    // `clock` gives the events' times and ages the memory of own moves; `files` looks at, names
    // and moves the items.
    explicit FileMover(std::shared_ptr<Store> store,
                       std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                       std::shared_ptr<const FileSystem> files = FileSystem::local());

    // Moves the item at `item` into `folder.path` under `resolvedName(item, folder.path,
    // renameTo)`, then records a `filed` event (new UUID, the time after the move, the item's old
    // file name, the folder's id and display path, the new and the old full path) and counts the
    // filing on the folder. Returns the event.
    // `recordedOrigin`, when given, is recorded as the old full path (and its last component as
    // the old file name) in place of `item`'s: for an item that stands in for another, such as a
    // shrunk copy of a caught file, so that a put-back returns it where the other one was.
    // Throws MoveError: `sourceMissing` when nothing is at `item`; `destinationMissing` when
    // `folder.path` is not a folder; `copyFailed` when the move fails (nothing moved). Throws the
    // store's error when recording fails, after moving the item back to where `item` was.
    FilingEvent file(const std::string& item, const IndexedFolder& folder,
                     const std::optional<std::string>& renameTo = std::nullopt,
                     const std::optional<std::string>& recordedOrigin = std::nullopt);

    // Moves the item filed by `event` (at `event.movedToPath`) back to `event.originalPath`, or
    // beside it under a free name when that name is taken, recreating missing folders on the way;
    // then records an `undone` event (new UUID, the time after the move, the name and folder
    // fields of `event`, where the item went, and `event.movedToPath` as its original path).
    // The folder's filing count is not changed. Returns the new event.
    // Throws MoveError: `alreadyPutBack` when a later `undone` event came from
    // `event.movedToPath`; `sourceMissing` when nothing is at `event.movedToPath`; `copyFailed`
    // when the move fails. Throws the store's error when recording fails, after moving the item
    // again to where it was filed.
    FilingEvent undo(const FilingEvent& event);

    // True when `path` is where this mover filed or put back an item within the last
    // `ownMovesMemory`, so that a watcher's report of it can be recognised as the system's own.
    bool producedRecently(std::string_view path) const;

    // The final free name for `item` in `folder`: `chosenName`, made free by
    // FileSystem::freeName with the extension kept apart unless the item is a folder.
    std::string resolvedName(const std::string& item, const std::string& folder,
                             const std::optional<std::string>& renameTo) const;

    // A name safe for the file system: each of / \ : ? % * | " < > becomes "-", each control
    // character (line breaks and tabs included) becomes a space, then spaces are trimmed from
    // both ends. Nothing else changes. May be empty.
    static std::string sanitize(std::string_view text);

private:
    // The name `item` is filed under before it is made free: the sanitised rename text (when
    // given and not empty after sanitising, else the item's own name without its extension)
    // followed by the item's extension (none for a folder).
    std::string chosenName(const std::string& item,
                           const std::optional<std::string>& renameTo) const;

    // Adds `path` to the own moves, or takes it out again when the move was undone.
    void remember(const std::string& path);
    void forget(const std::string& path);

    const std::shared_ptr<Store> store_;
    const std::shared_ptr<const Clock> clock_;
    const std::shared_ptr<const FileSystem> files_;
    mutable std::mutex ownMovesMutex_;
    mutable std::deque<std::pair<TimePoint, std::string>> ownMoves_;  // guarded by ownMovesMutex_
};

}  // namespace qv
