#pragma once
// Notices when the folder structure inside a place changes (a folder created, removed or renamed
// anywhere below the place's folder) and reports which folders of which places changed, so that
// just those can be indexed again. Changes of files are ignored: filing a document into a place
// never triggers re-indexing, creating a folder there does. Only folders the index may hold are
// watched and reported (`FolderRules`): nothing inside node_modules, .git, hidden folders or
// packages, nothing deeper than the index reads, and no more watches than the index holds folders.
//
// One recursive file-event stream per place, each gathering events for `latency` before it
// hands over a batch. Events the system lost (its queue overflowed, a new folder could not be
// watched) count as a change of the folder they name. Each stream sets up the watches below its
// place on its own thread; when it is done, `onGaps` learns which folders of the place are not
// watched (see `WatchGaps`), so the application can say that the place is watched only in part.
// All streams of a watcher share one budget of watches, the index's folder cap.
//
// Threads: construct, `start()`, `stop()` and destroy one at a time, never concurrently (for
// instance all from one owning thread, or a start on a helper thread handed over afterwards).
// `onChange` runs on a stream thread, never on the owner's, one call at a time (batches of all
// places are handled one after another); it receives the folders one batch changed. It must
// return soon, must not call `stop()` or destroy the watcher, and must not wait for the owning
// thread; the application hands the changes on to its main thread from there. `onGaps` follows
// the same rules (it shares the one-call-at-a-time order with `onChange`), except for a place
// whose own folder cannot be watched, which it hears of on the thread calling `start()`. After
// `stop()` returns no call is running and none will come.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/FolderRules.h"
#include "platform/FileEvents.h"

namespace qv {

// What the index reads, and so what a places watcher watches.
struct PlacesWatchLimits {
    int maxDepth = FolderRules::defaultMaxDepth;     // levels below a place
    std::size_t folderCap = FolderRules::folderCap;  // folders below all places together
};

class PlacesWatcher final {
public:
    // A watched place: its identifier and the absolute path of its folder.
    struct Place {
        std::string id;
        std::string path;

        bool operator==(const Place&) const = default;
    };

    // The folders whose subtrees changed, by place identifier: each a folder the index may hold
    // (made, removed or renamed, or one whose events were lost), or the place's own path when the
    // whole place is to be read again (its folder went or came back, or the system lost its
    // events). No folder lies inside another of the same place, and a place's own path stands
    // alone.
    using Changes = std::unordered_map<std::string, std::set<std::string>>;

    // Receives the changes of one batch; never empty.
    using OnChange = std::function<void(const Changes& changed)>;
    // Receives a place's identifier and the folders of it that are not watched: once when the
    // place's watches are set up (empty gaps when all are watched), again when a folder that
    // appears later cannot be watched (totals since the start). A place whose own folder runs
    // out of watches or refuses access gets one call with a count of 1; a missing folder none.
    using OnGaps = std::function<void(const std::string& placeID, WatchGaps gaps)>;

    using Limits = PlacesWatchLimits;

    // How long each stream gathers events before it hands them over.
    static constexpr std::chrono::milliseconds latency{3000};

    // Keeps the places (in this order, which decides which of two nested places an event is
    // credited to), the callbacks and the limits. Nothing is watched yet. `gather` is the latency
    // of every stream; tests shorten it.
    PlacesWatcher(std::vector<Place> places, OnChange onChange,
                  std::chrono::milliseconds gather = latency, OnGaps onGaps = {},
                  Limits limits = {});
    // Runs `stop()`.
    ~PlacesWatcher();

    PlacesWatcher(const PlacesWatcher&) = delete;
    PlacesWatcher& operator=(const PlacesWatcher&) = delete;

    // Starts one stream per place whose folder can be watched; places that cannot be watched are
    // left out (see `OnGaps`). Below each place it watches the folders whose subfolders the index
    // may hold: those `FolderRules` lets the index hold, down to one level above the depth limit
    // (a watch sees the folders made in its folder), while the budget of `folderCap` watches
    // lasts. Returns once each place's own folder is watched, before the folders below it are.
    // Does nothing when streams already run or there are no places.
    void start();

    // Stops and releases every stream; events gathered but not handed over are dropped.
    void stop();

    // The number of places being watched (0 while stopped).
    std::size_t watchedCount() const { return streams_.size(); }

    // The folders a batch of events changes, by place. An event counts when it reports lost
    // events, the place's own folder going or coming back, or a folder created, removed or
    // renamed that the index may hold (`FolderRules::holdsFolder` with `maxDepth`: a change
    // inside node_modules, .git or a hidden folder counts for nothing). It goes to the first
    // place, in the given order, whose path equals the event's path or is followed in it by "/"
    // (plain string comparison; another spelling of the path matches nothing). Events outside
    // every place are ignored.
    static Changes placesChanged(const std::vector<FileEvent>& events,
                                 const std::vector<Place>& places,
                                 int maxDepth = FolderRules::defaultMaxDepth);

private:
    void handle(const std::vector<FileEvent>& batch);
    void reportGaps(const std::string& placeID, WatchGaps gaps);

    const std::vector<Place> places_;
    const OnChange onChange_;
    const OnGaps onGaps_;
    const std::chrono::milliseconds gather_;
    const Limits limits_;
    std::mutex handling_;  // one batch at a time, across all streams
    std::vector<std::unique_ptr<FileEventStream>> streams_;
};

}  // namespace qv
