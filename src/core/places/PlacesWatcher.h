#pragma once
// Notices when the folder structure inside a place changes (a folder created, removed or renamed
// anywhere below the place's folder) and reports which places changed, so their folders can be
// indexed again. Changes of files are ignored: filing a document into a place never triggers
// re-indexing, creating a folder there does.
//
// One recursive file-event stream per place, each gathering events for `latency` before it
// hands over a batch. Events the system lost (its queue overflowed, a new folder could not be
// watched) count as a change of the place they fall in. Each stream sets up the watches below its
// place on its own thread; when it is done, `onGaps` learns which folders of the place are not
// watched (see `WatchGaps`), so the application can say that the place is watched only in part.
//
// Threads: construct, `start()`, `stop()` and destroy one at a time, never concurrently (for
// instance all from one owning thread, or a start on a helper thread handed over afterwards). `onChange` runs on
// a stream thread, never on the owner's, one call at a time (batches of all places are handled
// one after another); it receives the identifiers of the places one batch changed. It must return
// soon, must not call `stop()` or destroy the watcher, and must not wait for the owning thread;
// the application hands the set on to its main thread from there. `onGaps` follows the same
// rules (it shares the one-call-at-a-time order with `onChange`), except for a place whose own
// folder cannot be watched, which it hears of on the thread calling `start()`. After `stop()`
// returns no call is running and none will come.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/FileEvents.h"

namespace qv {

class PlacesWatcher final {
public:
    // A watched place: its identifier and the absolute path of its folder.
    struct Place {
        std::string id;
        std::string path;

        bool operator==(const Place&) const = default;
    };

    // Receives the identifiers of the places that changed; never an empty set.
    using OnChange = std::function<void(const std::unordered_set<std::string>& changed)>;
    // Receives a place's identifier and the folders of it that are not watched: once when the
    // place's watches are set up (empty gaps when all are watched), again when a folder that
    // appears later cannot be watched (totals since the start). A place whose own folder runs
    // out of watches or refuses access gets one call with a count of 1; a missing folder none.
    using OnGaps = std::function<void(const std::string& placeID, WatchGaps gaps)>;

    // How long each stream gathers events before it hands them over.
    static constexpr std::chrono::milliseconds latency{3000};

    // Keeps the places (in this order, which decides which of two nested places an event is
    // credited to) and the callbacks. Nothing is watched yet. `gather` is the latency of every
    // stream; tests shorten it.
    PlacesWatcher(std::vector<Place> places, OnChange onChange,
                  std::chrono::milliseconds gather = latency, OnGaps onGaps = {});
    // Runs `stop()`.
    ~PlacesWatcher();

    PlacesWatcher(const PlacesWatcher&) = delete;
    PlacesWatcher& operator=(const PlacesWatcher&) = delete;

    // Starts one stream per place whose folder can be watched; places that cannot be watched are
    // left out (see `OnGaps`). Returns once each place's own folder is watched, before the folders
    // below it are. Does nothing when streams already run or there are no places.
    void start();

    // Stops and releases every stream; events gathered but not handed over are dropped.
    void stop();

    // The number of places being watched (0 while stopped).
    std::size_t watchedCount() const { return streams_.size(); }

    // The identifiers of the places a batch of events changes. An event counts when it reports
    // lost events, or a folder created, removed or renamed whose name does not begin with "."
    // (only the last component is looked at). It goes to the first place, in the given order,
    // whose path equals the event's path or is followed in it by "/" (plain string comparison;
    // another spelling of the path matches nothing). Events outside every place are ignored.
    static std::unordered_set<std::string> placesChanged(const std::vector<FileEvent>& events,
                                                         const std::vector<Place>& places);

private:
    void handle(const std::vector<FileEvent>& batch);
    void reportGaps(const std::string& placeID, WatchGaps gaps);

    const std::vector<Place> places_;
    const OnChange onChange_;
    const OnGaps onGaps_;
    const std::chrono::milliseconds gather_;
    std::mutex handling_;  // one batch at a time, across all streams
    std::vector<std::unique_ptr<FileEventStream>> streams_;
};

}  // namespace qv
