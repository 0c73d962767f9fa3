#include "platform/FileEvents.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/FileSystem.h"
#include "support/Deadline.h"
#include "support/FailureLog.h"
#include "support/Path.h"

namespace qv {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr std::uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// Paths of the direct children of `folder` with whether each is a real folder (links are not).
// Absent, with `errno` set, when the folder cannot be listed.
std::optional<std::vector<std::pair<std::string, bool>>> listChildren(const std::string& folder) {
    const auto entries = FileSystem::local()->list(folder);
    if (!entries) return std::nullopt;
    std::vector<std::pair<std::string, bool>> children;
    for (const DirectoryEntry& entry : *entries) {
        children.emplace_back(Path::appending(folder, entry.name), entry.type == EntryType::folder);
    }
    return children;
}

// Hands `value` to a consumer's callback. A consumer's failure must not end the stream: what it
// throws is logged as `what` failing, and what it was handed is gone.
template <typename Callback, typename Value>
void handOver(const Callback& callback, Value&& value, std::string_view what) {
    try {
        callback(std::forward<Value>(value));
    } catch (const std::exception& error) {
        logFailure(what, error);
    } catch (...) {
        logFailure(what, std::string_view("an error of unknown type"));
    }
}

}  // namespace

WatchGaps& WatchGaps::operator+=(const WatchGaps& other) {
    overLimit += other.overLimit;
    denied += other.denied;
    overCap += other.overCap;
    return *this;
}

bool WatchBudget::take() {
    std::size_t left = left_.load();
    while (left > 0) {
        if (left_.compare_exchange_weak(left, left - 1)) return true;
    }
    return false;
}

WatchGaps WatchGaps::ofFailure(int error) {
    if (error == ENOSPC || error == ENOMEM) return {.overLimit = 1};
    if (error == EACCES || error == EPERM) return {.denied = 1};
    return {};
}

struct FileEventStream::Impl {
    // A watched folder: its path and its level below the root (the root is 0).
    struct Watched {
        std::string path;
        int depth = 0;
    };
    // How the root came back after it went away.
    enum class Return { made, movedBack };

    std::string root;
    FileEventStreamOptions options;
    Callback onEvents;
    GapsCallback onGaps;
    AddWatch addWatch;

    int inotifyFd = -1;
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> running{false};

    // Everything below is touched by `start()` before the thread exists, then by the thread only.
    std::unordered_map<int, Watched> folders;  // watch descriptor -> folder
    int rootWatch = -1;                        // -1 while the root is gone
    int aboveWatch = -1;  // while the root is gone: the watch on the nearest folder above it
    std::string above;    // ... and that folder's path
    std::optional<Return> returned;  // the root came back; its tree is to be watched again
    unsigned rootGeneration = 0;     // counts the root's departures, so a walk of a gone tree ends
    // Paths already reported by listing a new folder, so the watch's own event for the same
    // item is not reported again. An event that duplicates a listing is already queued when the
    // listing ends, so it is read at the latest in the drain after the one that listed: entries
    // live for two drains.
    std::unordered_set<std::string> listedNow;
    std::unordered_set<std::string> listedBefore;
    std::vector<FileEvent> pending;
    SteadyTime deadline{};
    std::optional<SteadyTime> lastDelivery;
    WatchGaps gaps;
    bool setUp = false;  // the walk of the tree below the root has ended

    Impl(std::string rootPath, FileEventStreamOptions streamOptions, Callback callback,
         GapsCallback gapsCallback, AddWatch watchAdder)
        // Without trailing slashes, so that event paths are spelled below it.
        : root(Path::withoutTrailingSlashes(rootPath)),
          options(std::move(streamOptions)),
          onEvents(std::move(callback)),
          onGaps(std::move(gapsCallback)),
          addWatch(std::move(watchAdder)) {}

    void closeDescriptors() {
        releaseWatches();
        if (inotifyFd >= 0) ::close(inotifyFd);
        if (wakeFd >= 0) ::close(wakeFd);
        inotifyFd = -1;
        wakeFd = -1;
        rootWatch = -1;
        aboveWatch = -1;
        returned.reset();
        listedNow.clear();
        listedBefore.clear();
        pending.clear();
        lastDelivery.reset();
        gaps = {};
        setUp = false;
    }

    // Forgets every watch of the tree, giving back what the budget lent for them.
    void releaseWatches() {
        std::size_t lent = folders.size();
        if (rootWatch >= 0 && folders.contains(rootWatch)) --lent;
        if (options.scope.budget && lent > 0) options.scope.budget->giveBack(lent);
        folders.clear();
    }

    void add(FileEvent event) {
        if (pending.empty()) {
            const SteadyTime now = std::chrono::steady_clock::now();
            if (options.noDefer) {
                deadline = lastDelivery ? std::max(now, *lastDelivery + options.latency) : now;
            } else {
                deadline = now + options.latency;
            }
        }
        pending.push_back(std::move(event));
    }

    int addRawWatch(const std::string& folder, std::uint32_t mask) {
        return addWatch ? addWatch(inotifyFd, folder.c_str(), mask)
                        : ::inotify_add_watch(inotifyFd, folder.c_str(), mask);
    }

    // What a folder of the tree is watched for.
    std::uint32_t treeEvents() const {
        return folderEvents | (options.fileWrites ? IN_CLOSE_WRITE : 0U);
    }

    // Watches the root (following a link there); false, with `errno` set, when it cannot be.
    bool watchRoot() {
        const int descriptor = addRawWatch(
            root, treeEvents() | IN_ONLYDIR | IN_EXCL_UNLINK | IN_DELETE_SELF | IN_MOVE_SELF);
        if (descriptor < 0) return false;
        rootWatch = descriptor;
        folders[descriptor] = Watched{root, 0};
        return true;
    }

    // True when the scope takes a folder of this name at this level below the root.
    bool inScope(std::string_view name, int depth) const {
        return depth <= options.scope.maxDepth &&
               (!options.scope.accepts || options.scope.accepts(name));
    }

    // Watches the folder below the root (links are not followed); else the gap it leaves.
    std::optional<WatchGaps> watch(const std::string& folder, int depth) {
        const std::shared_ptr<WatchBudget>& budget = options.scope.budget;
        if (budget && !budget->take()) return WatchGaps{.overCap = 1};
        const int descriptor =
            addRawWatch(folder, treeEvents() | IN_ONLYDIR | IN_EXCL_UNLINK | IN_DONT_FOLLOW);
        const int error = errno;
        // A folder watched already (met twice while the tree changes) keeps its one watch.
        const bool known = descriptor >= 0 && folders.contains(descriptor);
        if (budget && (descriptor < 0 || known)) budget->giveBack();
        if (descriptor < 0) return WatchGaps::ofFailure(error);
        if (!known) folders[descriptor] = Watched{folder, depth};
        return std::nullopt;
    }

    // Counts a folder left unwatched (or unlisted), when it is a gap the user can be told about;
    // a folder that vanished or turned into a file meanwhile is none. After setup a new gap is
    // reported at once: a folder out of the system's watches also as lost events.
    void noteGap(const std::string& folder, const WatchGaps& gap) {
        if (gap.empty()) return;
        gaps += gap;
        if (!setUp) return;
        if (gap.overLimit > 0) add({folder, FileEventFlag::mustScanSubDirs});
        reportGaps();
    }

    void reportGaps() {
        if (onGaps) handOver(onGaps, gaps, "Couldn't take in which folders are left unwatched");
    }

    // A folder waiting to be watched: its path and level below the root.
    using Waiting = std::deque<Watched>;

    // Watches `folder` and lists it, queueing its subfolders in scope. With `report`, each item
    // found is reported as created (the folder is new, so everything in it is new).
    void visit(const Watched& folder, bool report, Waiting& waiting) {
        if (const std::optional<WatchGaps> gap = watch(folder.path, folder.depth)) {
            noteGap(folder.path, *gap);
            return;
        }
        expand(folder, report, waiting);
    }

    // Lists the watched `folder`, queueing its subfolders in scope (and reporting its items
    // with `report`).
    void expand(const Watched& folder, bool report, Waiting& waiting) {
        auto children = listChildren(folder.path);
        if (!children) {
            noteGap(folder.path, WatchGaps::ofFailure(errno));
            return;
        }
        for (auto& [childPath, isFolder] : *children) {
            if (report) {
                add({childPath,
                     FileEventFlag::itemCreated | (isFolder ? FileEventFlag::itemIsDir : 0U)});
                listedNow.insert(childPath);
            }
            if (isFolder && inScope(Path::lastComponent(childPath), folder.depth + 1))
                waiting.push_back(Watched{std::move(childPath), folder.depth + 1});
        }
    }

    // Watches `top` (in scope at `depth`) and every folder in scope below it, in one go (see
    // `visit` for `report`).
    void watchTree(const std::string& top, int depth, bool report) {
        Waiting waiting{Watched{top, depth}};
        while (!waiting.empty()) {
            const Watched folder = std::move(waiting.front());
            waiting.pop_front();
            visit(folder, report, waiting);
        }
    }

    // Watches every folder in scope below the root (watched already), level by level, serving
    // events and a stop request between two folders, so neither waits for the end of a long
    // walk. With `report`, what is in the tree is reported as created. Returns false when the
    // stream is to end.
    bool setUpTree(bool report) {
        const unsigned generation = rootGeneration;
        setUp = false;
        Waiting waiting;
        expand(Watched{root, 0}, report, waiting);
        while (!waiting.empty()) {
            if (!serve(0)) return false;
            if (rootGeneration != generation) return true;  // the root went meanwhile
            const Watched folder = std::move(waiting.front());
            waiting.pop_front();
            visit(folder, report, waiting);
        }
        setUp = true;
        reportGaps();
        return true;
    }

    // Drops the watches of `top` and of every folder below it.
    void unwatchTree(const std::string& top) {
        for (auto it = folders.begin(); it != folders.end();) {
            if (it->first != rootWatch && Path::isInside(it->second.path, top)) {
                ::inotify_rm_watch(inotifyFd, it->first);
                if (options.scope.budget) options.scope.budget->giveBack();
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The root went away (removed, moved, unmounted): every watch goes, and the stream waits
    // for the root to come back.
    void rootGone() {
        for (const auto& [descriptor, folder] : folders) ::inotify_rm_watch(inotifyFd, descriptor);
        releaseWatches();
        rootWatch = -1;
        ++rootGeneration;
        returned.reset();
        gaps = {};
        setUp = false;
        add({root, FileEventFlag::rootChanged});
        waitForRoot(Return::movedBack);
    }

    // Watches the root when it is back (`how` tells how it came), else the nearest folder above
    // it that can be watched, to hear when the next folder on the way to the root appears.
    void waitForRoot(Return how) {
        if (watchRoot()) {
            cameBack(how);
            return;
        }
        std::string folder = root;
        do {
            if (folder == "/") return;  // nothing above to wait on: the stream stays idle
            folder = Path::parent(folder);
            aboveWatch = addRawWatch(
                folder, IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF);
        } while (aboveWatch < 0);
        above = folder;
        // The root may have appeared before that watch was in place.
        if (FileSystem::local()->canList(root) && watchRoot()) {
            stopWaiting();
            cameBack(how);
        }
    }

    void cameBack(Return how) {
        returned = how;
        add({root, FileEventFlag::rootChanged});
    }

    void stopWaiting() {
        if (aboveWatch >= 0) ::inotify_rm_watch(inotifyFd, aboveWatch);
        aboveWatch = -1;
    }

    // An event of the folder above the gone root.
    void handleAbove(const inotify_event& event) {
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
            stopWaiting();
            waitForRoot(Return::movedBack);
            return;
        }
        if (event.len == 0) return;
        const std::string item = Path::appending(above, event.name);
        if (!Path::isInside(root, item)) return;  // not on the way to the root
        stopWaiting();
        // A folder moved back brings what it holds back too; one made anew holds only new items.
        waitForRoot((event.mask & IN_MOVED_TO) != 0 ? Return::movedBack : Return::made);
    }

    bool wasListed(const std::string& itemPath) {
        return listedNow.erase(itemPath) > 0 || listedBefore.erase(itemPath) > 0;
    }

    void handle(const inotify_event& event) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            add({root, FileEventFlag::mustScanSubDirs});
            return;
        }
        if (aboveWatch >= 0 && event.wd == aboveWatch) {
            handleAbove(event);
            return;
        }
        if (rootWatch >= 0 && event.wd == rootWatch &&
            (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) != 0) {
            rootGone();
            return;
        }
        if ((event.mask & IN_IGNORED) != 0) {
            if (folders.erase(event.wd) > 0 && options.scope.budget)
                options.scope.budget->giveBack();
            return;
        }
        const auto found = folders.find(event.wd);
        if (found == folders.end() || event.len == 0) return;
        const Watched& folder = found->second;
        std::string itemPath = Path::appending(folder.path, event.name);
        const bool isFolder = (event.mask & IN_ISDIR) != 0;
        const std::uint32_t kind = isFolder ? FileEventFlag::itemIsDir : 0U;
        const bool watched = isFolder && inScope(event.name, folder.depth + 1);
        const int depth = folder.depth + 1;

        if ((event.mask & IN_CREATE) != 0) {
            if (wasListed(itemPath)) return;  // reported, and watched, by the listing already
            add({itemPath, FileEventFlag::itemCreated | kind});
            if (watched) watchTree(itemPath, depth, true);
        } else if ((event.mask & IN_MOVED_TO) != 0) {
            // Renamed into place after the new folder's watch began but before the listing
            // reached it: the listing reported it already.
            if (!wasListed(itemPath)) add({itemPath, FileEventFlag::itemRenamed | kind});
            if (watched) watchTree(itemPath, depth, false);
        } else if ((event.mask & IN_MOVED_FROM) != 0) {
            listedNow.erase(itemPath);
            listedBefore.erase(itemPath);
            add({itemPath, FileEventFlag::itemRenamed | kind});
            if (isFolder) unwatchTree(itemPath);
        } else if ((event.mask & IN_DELETE) != 0) {
            listedNow.erase(itemPath);
            listedBefore.erase(itemPath);
            add({itemPath, FileEventFlag::itemRemoved | kind});
        } else if ((event.mask & IN_CLOSE_WRITE) != 0) {
            add({itemPath, FileEventFlag::itemWritten});
        }
    }

    // Reads every event queued now. Returns false when the descriptor failed for good.
    bool drain() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR) continue;
                break;  // EAGAIN: the queue is empty
            }
            if (length == 0) return false;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                handle(*event);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        listedBefore = std::move(listedNow);
        listedNow.clear();
        return true;
    }

    void deliver() {
        std::vector<FileEvent> batch;
        batch.swap(pending);
        lastDelivery = std::chrono::steady_clock::now();
        handOver(onEvents, std::move(batch),
                 "Couldn't take in the changes seen in a watched folder; they are passed over");
    }

    // Waits up to `timeout` milliseconds (-1: without end) for events or a stop request, reads
    // the events and delivers the batch when it is due. Returns false when the stream is to end.
    bool serve(int timeout) {
        pollfd descriptors[2] = {{wakeFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
        const int ready = ::poll(descriptors, 2, timeout);
        if (ready < 0 && errno != EINTR) return false;
        if ((descriptors[0].revents & POLLIN) != 0) return false;
        if ((descriptors[1].revents & (POLLERR | POLLNVAL)) != 0) return false;
        if ((descriptors[1].revents & POLLIN) != 0 && !drain()) return false;
        if (!pending.empty() && std::chrono::steady_clock::now() >= deadline) deliver();
        return true;
    }

    void run() {
        if (!setUpTree(false)) return;
        for (;;) {
            if (!serve(pending.empty() ? -1 : millisecondsUntil(deadline))) return;
            while (returned) {
                const bool made = *returned == Return::made;
                returned.reset();
                if (!setUpTree(made)) return;
            }
        }
    }
};

FileEventStream::FileEventStream(std::string root, FileEventStreamOptions options,
                                 Callback onEvents, GapsCallback onGaps, AddWatch addWatch)
    : impl_(std::make_unique<Impl>(std::move(root), options, std::move(onEvents),
                                   std::move(onGaps), std::move(addWatch))) {}

FileEventStream::~FileEventStream() {
    stop();
}

bool FileEventStream::start() {
    Impl& impl = *impl_;
    if (impl.running) return true;
    impl.inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    impl.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (impl.inotifyFd < 0 || impl.wakeFd < 0 || !impl.watchRoot()) {
        const int error = errno;
        impl.closeDescriptors();
        errno = error;
        return false;
    }
    impl.running = true;
    impl.thread = std::thread([&impl] { impl.run(); });
    return true;
}
void FileEventStream::stop() {
    Impl& impl = *impl_;
    if (!impl.thread.joinable()) return;
    const std::uint64_t one = 1;
    while (::write(impl.wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    impl.thread.join();
    impl.closeDescriptors();
    impl.running = false;
}

bool FileEventStream::isRunning() const {
    return impl_->running;
}

const std::string& FileEventStream::root() const {
    return impl_->root;
}

}  // namespace qv
