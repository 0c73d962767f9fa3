/*
 * Turns raw file events below the places into sets of folders to index again. start opens one
 * stream per place, and each batch passes through handle to placesChanged, which credits an event
 * to a place, lets changedFolder decide whether it counts, and reduces the result with
 * keepOutermost. The streams' callbacks hold a pointer to the watcher, so stop must end them
 * before its members go; the destructor sees to that. handling_ serialises both callbacks across
 * the streams.
 */
#include "places/PlacesWatcher.h"

#include <cerrno>
#include <optional>

#include "support/Path.h"

namespace qv {
namespace {

constexpr std::uint32_t folderChange =
    FileEventFlag::itemCreated | FileEventFlag::itemRemoved | FileEventFlag::itemRenamed;

bool holds(const std::string& placePath, const std::string& path) {
    // The character after the prefix must be a slash, or the place /a/Doc would also claim
    // /a/Docs/x.
    return path.starts_with(placePath) &&
           (path.size() == placePath.size() || path[placePath.size()] == '/');
}

// The folder the event asks to read again in `place`; none when it changes nothing the index
// may hold.
std::optional<std::string> changedFolder(const FileEvent& event, const std::string& place,
                                         int maxDepth) {
    const bool whole = (event.flags & FileEventFlag::rootChanged) != 0 && event.path == place;
    if (whole) return place;
    // Comes before the test for folder changes, because a report of lost events counts even
    // without the created, removed, renamed or directory flags.
    if ((event.flags & FileEventFlag::mustScanSubDirs) != 0) {
        if (event.path == place) return place;
        if (FolderRules::holdsFolder(event.path, place, maxDepth)) return event.path;
        return std::nullopt;
    }
    if ((event.flags & folderChange) == 0 || (event.flags & FileEventFlag::itemIsDir) == 0)
        return std::nullopt;
    if (!FolderRules::holdsFolder(event.path, place, maxDepth)) return std::nullopt;
    return event.path;
}

// Keeps only the outermost folders: a folder inside another needs no read of its own.
void keepOutermost(std::set<std::string>& folders) {
    std::erase_if(folders, [&](const std::string& folder) {
        for (std::string above = Path::parent(folder); above != folder && !above.empty();
             above = Path::parent(above)) {
            // Climbing past the parent is needed because it may be erased already: of /a, /a/b and
            // /a/b/c, /a/b goes first, and /a/b/c is then caught by /a.
            if (folders.contains(above)) return true;
            if (above == "/") break;
        }
        return false;
    });
}

}  // namespace

PlacesWatcher::PlacesWatcher(std::vector<Place> places, OnChange onChange,
                             std::chrono::milliseconds gather, OnGaps onGaps, Limits limits)
    : places_(std::move(places)),
      onChange_(std::move(onChange)),
      onGaps_(std::move(onGaps)),
      gather_(gather),
      limits_(limits) {}

PlacesWatcher::~PlacesWatcher() {
    stop();
}

void PlacesWatcher::start() {
    if (!streams_.empty() || places_.empty()) return;
    // A watch on a folder sees the folders made in it, so the folders one level above the
    // deepest the index reads are the deepest watched.
    const WatchScope scope{limits_.maxDepth - 1, FolderRules::entersFolder,
                           std::make_shared<WatchBudget>(limits_.folderCap)};
    for (const Place& place : places_) {
        auto stream = std::make_unique<FileEventStream>(
            place.path, FileEventStreamOptions{gather_, false, scope},
            [this](std::vector<FileEvent> batch) { handle(batch); },
            [this, id = place.id](WatchGaps gaps) { reportGaps(id, gaps); });
        // On failure errno must be read before any other call can overwrite it. The stream that
        // failed is not kept, so watchedCount leaves it out.
        if (stream->start()) {
            streams_.push_back(std::move(stream));
        } else if (const WatchGaps whole = WatchGaps::ofFailure(errno); !whole.empty()) {
            reportGaps(place.id, whole);
        }
    }
}

void PlacesWatcher::stop() {
    // handling_ is not taken here: a callback still running holds it, and waiting for that stream
    // with the lock held could deadlock. Clearing the list lets start run again.
    for (auto& stream : streams_) stream->stop();
    streams_.clear();
}

void PlacesWatcher::handle(const std::vector<FileEvent>& batch) {
    // Held through the callback too, which is what keeps calls from different stream threads from
    // overlapping.
    const std::lock_guard lock(handling_);
    const Changes changed = placesChanged(batch, places_, limits_.maxDepth);
    if (!changed.empty() && onChange_) onChange_(changed);
}

void PlacesWatcher::reportGaps(const std::string& placeID, WatchGaps gaps) {
    const std::lock_guard lock(handling_);
    if (onGaps_) onGaps_(placeID, gaps);
}

PlacesWatcher::Changes PlacesWatcher::placesChanged(const std::vector<FileEvent>& events,
                                                    const std::vector<Place>& places,
                                                    int maxDepth) {
    Changes changed;
    for (const FileEvent& event : events) {
        for (const Place& place : places) {
            if (!holds(place.path, event.path)) continue;
            if (std::optional<std::string> folder = changedFolder(event, place.path, maxDepth))
                changed[place.id].insert(std::move(*folder));
            // The first place that holds the path settles the event, even when changedFolder found
            // nothing to report; a nested place later in the list is not asked.
            break;
        }
    }
    for (auto& [id, folders] : changed) keepOutermost(folders);
    return changed;
}

}  // namespace qv
