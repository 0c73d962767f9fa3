#pragma once
// Notices new files in the folders watched for new documents (Downloads, the inbox folder, the
// user's watch folders, the browsers' download folders) and reports them in batches.
//
// One file-event stream per watched folder, each covering everything below its folder. From each
// batch of events the watcher keeps the paths that were created or renamed, whose name is not
// hidden (does not begin with ".") and does not carry the extension of a download still being
// written, and at which a regular file exists when the batch is handled (links are followed: a
// link to a file counts; a folder, named pipe, device or socket does not, nor a link to one, nor
// a dangling link). Each path is reported once per batch. A download that is written under a
// partial name and then renamed is therefore reported once, under its final name. Files inside a
// folder that is moved in are not reported; files that were already there when watching began are
// never reported. The watcher keeps no memory of what it reported; streams over overlapping folders
// report the same file each.
//
// It also tells, when asked for it, which files a writer has just finished with: the files of a
// batch closed after they were opened for writing, picked by the same rules (not hidden, not a
// partial download, a regular file). A download caught while it was still being written is thus
// heard of again when its writer closes it.
//
// Below each folder it watches the subfolders the folder index would enter (`FolderRules`: no
// hidden folders, node_modules, .git, packages, ...) down to `maxDepth` levels, at most
// `FolderRules::folderCap` of them over all its folders, so files that land deeper or in such
// folders are not reported.
//
// Each stream sets up the watches below its folder on its own thread; a folder some of whose
// subfolders could not be watched (the system's watch limit, access refused, the cap) is told by
// `gapsOf`. A watched folder that goes away (deleted, moved, unmounted) is watched again when a
// folder appears at its path again; until then it is among `missingPaths`. `onGaps` hears,
// through `mainQueue`, when a stream has set up its watches, when a folder that appears later
// cannot be watched, and when a watched folder goes or comes back: whenever `gapsOf` or
// `missingPaths` may tell something new.
//
// Threads: construct, `start`, `stop`, `isWatching`, `failedPaths` and destroy on the owning
// (main) thread; `gapsOf` and `missingPaths` on any thread. Batches of all streams are handled one
// at a time on the streams' threads; each non-empty result is handed to `mainQueue` as a task that
// holds the callback and the list (not the watcher), in the order the batches were handled. When
// `stop()` returns, no batch is being handled and none will be; a task already handed to
// `mainQueue` still runs.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/FolderRules.h"
#include "platform/FileEvents.h"

namespace qv {

class DownloadsWatcher final {
public:
    // Takes the paths of the new files of one batch; called by the tasks given to the main queue.
    using NewFilesCallback = std::function<void(std::vector<std::string> files)>;
    // Runs a task later on the main thread, tasks in the order given. Called from stream threads.
    using MainQueue = std::function<void(std::function<void()> task)>;

    // The latency of every stream; streams do not defer the first event after a quiet spell.
    static constexpr std::chrono::milliseconds latency{150};

    // Keeps the folder paths in order (a path listed twice gets two streams), the callbacks and
    // the main queue. Nothing is watched yet. `onGaps`, when given, runs as a task on the main
    // queue as told above. `onFilesWritten`, when given, takes the files each batch saw closed
    // after writing (`writtenFiles`), handed to the main queue as the new files are, after them;
    // without it, closings are not watched for.
    DownloadsWatcher(std::vector<std::string> paths, NewFilesCallback onNewFiles,
                     MainQueue mainQueue, std::function<void()> onGaps = {},
                     int maxDepth = FolderRules::defaultMaxDepth,
                     NewFilesCallback onFilesWritten = {});
    // Runs `stop()`.
    ~DownloadsWatcher();
    DownloadsWatcher(const DownloadsWatcher&) = delete;
    DownloadsWatcher& operator=(const DownloadsWatcher&) = delete;

    // Starts one stream per path, in order. A folder whose stream cannot be started (missing,
    // not a folder, access refused) is appended to `failedPaths` and not watched; nothing is
    // retried. Does nothing when streams already run or when there are no paths.
    void start();
    // Stops every stream (joining its thread) and empties the streams, `failedPaths`, the gaps
    // and `missingPaths`.
    void stop();
    // True while at least one stream runs.
    bool isWatching() const;
    // The folders whose stream could not be started, in the order tried.
    const std::vector<std::string>& failedPaths() const;
    // The subfolders of the watched `folder` (a path as given) that are not watched, counted by
    // why; empty while its stream is setting up, when all are watched, or for another path.
    WatchGaps gapsOf(const std::string& folder) const;
    // The watched folders (paths as given) that went away while watched and have not come back,
    // in the order of `paths`.
    std::vector<std::string> missingPaths() const;

    // The extensions of downloads still being written, lower case: "crdownload", "download",
    // "part", "partial", "tmp", "temp", "opdownload". Compared after lower-casing.
    static const std::unordered_set<std::string>& ignoredExtensions();
    // The files one batch reports, by the rules above, each path once, in order of first event.
    // Reads the file system (one status test per kept event). Never throws.
    static std::vector<std::string> newFiles(const std::vector<FileEvent>& batch);
    // The files of one batch closed after writing (`FileEventFlag::itemWritten`), by the same
    // rules and in the same way as `newFiles`.
    static std::vector<std::string> writtenFiles(const std::vector<FileEvent>& batch);

private:
    // The files of the events of `batch` that carry one of `flags`, as `newFiles` picks them.
    static std::vector<std::string> filesOf(const std::vector<FileEvent>& batch,
                                            std::uint32_t flags);
    void handle(const std::string& folder, const std::vector<FileEvent>& batch);
    void noteGaps(const std::string& folder, WatchGaps gaps);
    void notePresence(const std::string& folder);

    std::vector<std::unique_ptr<FileEventStream>> streams_;
    std::vector<std::string> failedPaths_;
    const std::vector<std::string> paths_;
    const NewFilesCallback onNewFiles_;
    const MainQueue mainQueue_;
    const std::function<void()> onGaps_;
    const int maxDepth_;
    const NewFilesCallback onFilesWritten_;
    std::mutex handling_;  // batches of all streams are handled one at a time
    mutable std::mutex gapsLock_;
    // By folder, written on stream threads.
    std::unordered_map<std::string, WatchGaps> gaps_;
    std::unordered_set<std::string> missing_;
};

}  // namespace qv
