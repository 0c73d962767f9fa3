#pragma once
// The moves under way: before an item is moved for a filing or a put-back, the event that will
// record the move is noted here together with where the item lies, and the note is cleared once
// the event is stored (or the move was undone). A note left behind means the program stopped in
// between; the next start looks at both places and completes the move or leaves it undone
// (FileMover::finishInterrupted).
//
// Each note is a file of its own in a folder beside the database, written whole through
// FileSystem::writeAtomically, so a crash leaves the old note or the new one, never part of one.
// The format holds any path byte for byte.
//
// Thread safety: any thread; notes of different events never touch each other. Nothing throws.

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "model/FilingEvent.h"
#include "platform/FileSystem.h"

namespace qv {

class FilingJournal final {
public:
    // One move under way: `item` is where the item lies before the move, `event.movedToPath`
    // where it goes; the rest of `event` is what will be stored once it got there.
    struct Entry {
        FilingEvent event;
        std::string item;

        bool operator==(const Entry&) const = default;
    };

    // A journal in `folder`, which is made when the first note is written.
    explicit FilingJournal(std::string folder,
                           std::shared_ptr<const FileSystem> files = FileSystem::local());

    // The journal folder beside the database file at `databasePath`.
    static std::string folderBeside(const std::string& databasePath);

    // Writes the note for `entry.event.id`, replacing an earlier one for the same event, and
    // returns once it is on disk. Returns the system's error when it could not be written (the
    // earlier note, if any, stays).
    std::error_code note(const Entry& entry) const;

    // Removes the note of the event; a note that cannot be removed stays, and is found again
    // by `pending`.
    void clear(const std::string& eventID) const;

    // Every note left, in no particular order. A note that cannot be read as one (a leftover
    // of a write cut short, which never became a note) is removed.
    std::vector<Entry> pending() const;

private:
    std::string pathOf(const std::string& eventID) const;

    const std::string folder_;
    const std::shared_ptr<const FileSystem> files_;
};

}  // namespace qv
