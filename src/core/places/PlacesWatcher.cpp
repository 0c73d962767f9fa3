#include "places/PlacesWatcher.h"

#include <cerrno>

#include "support/Path.h"

namespace qv {
namespace {

constexpr std::uint32_t folderChange =
    FileEventFlag::itemCreated | FileEventFlag::itemRemoved | FileEventFlag::itemRenamed;

bool counts(const FileEvent& event) {
    if ((event.flags & FileEventFlag::mustScanSubDirs) != 0) return true;
    if ((event.flags & folderChange) == 0 || (event.flags & FileEventFlag::itemIsDir) == 0)
        return false;
    return !Path::lastComponent(event.path).starts_with('.');
}

bool holds(const std::string& placePath, const std::string& path) {
    return path.starts_with(placePath) &&
           (path.size() == placePath.size() || path[placePath.size()] == '/');
}

}  // namespace

PlacesWatcher::PlacesWatcher(std::vector<Place> places, OnChange onChange,
                             std::chrono::milliseconds gather, OnGaps onGaps)
    : places_(std::move(places)),
      onChange_(std::move(onChange)),
      onGaps_(std::move(onGaps)),
      gather_(gather) {}

PlacesWatcher::~PlacesWatcher() {
    stop();
}

void PlacesWatcher::start() {
    if (!streams_.empty() || places_.empty()) return;
    for (const Place& place : places_) {
        auto stream = std::make_unique<FileEventStream>(
            place.path, FileEventStreamOptions{gather_, false},
            [this](std::vector<FileEvent> batch) { handle(batch); },
            [this, id = place.id](WatchGaps gaps) { reportGaps(id, gaps); });
        if (stream->start()) {
            streams_.push_back(std::move(stream));
        } else if (const WatchGaps whole = WatchGaps::ofFailure(errno); !whole.empty()) {
            reportGaps(place.id, whole);
        }
    }
}

void PlacesWatcher::stop() {
    for (auto& stream : streams_) stream->stop();
    streams_.clear();
}

void PlacesWatcher::handle(const std::vector<FileEvent>& batch) {
    const std::lock_guard lock(handling_);
    const std::unordered_set<std::string> changed = placesChanged(batch, places_);
    if (!changed.empty() && onChange_) onChange_(changed);
}

void PlacesWatcher::reportGaps(const std::string& placeID, WatchGaps gaps) {
    const std::lock_guard lock(handling_);
    if (onGaps_) onGaps_(placeID, gaps);
}

std::unordered_set<std::string> PlacesWatcher::placesChanged(const std::vector<FileEvent>& events,
                                                             const std::vector<Place>& places) {
    std::unordered_set<std::string> changed;
    for (const FileEvent& event : events) {
        if (!counts(event)) continue;
        for (const Place& place : places) {
            if (holds(place.path, event.path)) {
                changed.insert(place.id);
                break;
            }
        }
    }
    return changed;
}

}  // namespace qv
