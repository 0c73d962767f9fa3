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
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/FileSystem.h"
#include "support/Deadline.h"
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

}  // namespace

WatchGaps& WatchGaps::operator+=(const WatchGaps& other) {
    overLimit += other.overLimit;
    denied += other.denied;
    return *this;
}

WatchGaps WatchGaps::ofFailure(int error) {
    if (error == ENOSPC || error == ENOMEM) return {.overLimit = 1};
    if (error == EACCES || error == EPERM) return {.denied = 1};
    return {};
}

struct FileEventStream::Impl {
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
    std::unordered_map<int, std::string> folders;  // watch descriptor -> folder path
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
          options(streamOptions),
          onEvents(std::move(callback)),
          onGaps(std::move(gapsCallback)),
          addWatch(std::move(watchAdder)) {}

    void closeDescriptors() {
        if (inotifyFd >= 0) ::close(inotifyFd);
        if (wakeFd >= 0) ::close(wakeFd);
        inotifyFd = -1;
        wakeFd = -1;
        folders.clear();
        listedNow.clear();
        listedBefore.clear();
        pending.clear();
        lastDelivery.reset();
        gaps = {};
        setUp = false;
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

    // Adds a watch on `folder`; false, with `errno` set, when the folder cannot be watched.
    bool watch(const std::string& folder, bool followLink) {
        std::uint32_t mask = folderEvents | IN_ONLYDIR | IN_EXCL_UNLINK;
        if (!followLink) mask |= IN_DONT_FOLLOW;
        const int descriptor = addWatch ? addWatch(inotifyFd, folder.c_str(), mask)
                                        : ::inotify_add_watch(inotifyFd, folder.c_str(), mask);
        if (descriptor < 0) return false;
        folders[descriptor] = folder;
        return true;
    }

    // Counts a folder left unwatched (or unlisted) for `error`, when the error is one the user
    // can be told about; a folder that vanished or turned into a file meanwhile is no gap. After
    // setup a new gap is reported at once: a folder out of watches also as lost events.
    void noteGap(const std::string& folder, int error) {
        const WatchGaps gap = WatchGaps::ofFailure(error);
        if (gap.empty()) return;
        gaps += gap;
        if (!setUp) return;
        if (gap.overLimit > 0) add({folder, FileEventFlag::mustScanSubDirs});
        reportGaps();
    }

    void reportGaps() {
        if (!onGaps) return;
        try {
            onGaps(gaps);
        } catch (...) {
            // As with a batch: a consumer's failure must not end the stream.
        }
    }

    // Watches `folder` and lists it, pushing its subfolders onto `stack`. With `report`, each
    // item found is reported as created (the folder is new, so everything in it is new).
    void visit(const std::string& folder, bool report, std::vector<std::string>& stack) {
        if (!watch(folder, false)) {
            noteGap(folder, errno);
            return;
        }
        expand(folder, report, stack);
    }

    // Lists the watched `folder`, pushing its subfolders onto `stack` (and reporting its items
    // with `report`).
    void expand(const std::string& folder, bool report, std::vector<std::string>& stack) {
        auto children = listChildren(folder);
        if (!children) {
            noteGap(folder, errno);
            return;
        }
        for (auto& [childPath, isFolder] : *children) {
            if (report) {
                add({childPath,
                     FileEventFlag::itemCreated | (isFolder ? FileEventFlag::itemIsDir : 0U)});
                listedNow.insert(childPath);
            }
            if (isFolder) stack.push_back(std::move(childPath));
        }
    }

    // Watches `top` and every folder below it, in one go (see `visit` for `report`).
    void watchTree(const std::string& top, bool report) {
        std::vector<std::string> stack{top};
        while (!stack.empty()) {
            const std::string folder = std::move(stack.back());
            stack.pop_back();
            visit(folder, report, stack);
        }
    }

    // Watches every folder below the root (already watched), serving events and a stop request
    // between two folders, so neither waits for the end of a long walk. Returns false when the
    // stream is to end.
    bool setUpTree() {
        std::vector<std::string> stack;
        expand(root, false, stack);
        while (!stack.empty()) {
            if (!serve(0)) return false;
            const std::string folder = std::move(stack.back());
            stack.pop_back();
            visit(folder, false, stack);
        }
        setUp = true;
        reportGaps();
        return true;
    }

    // Drops the watches of `top` and of every folder below it.
    void unwatchTree(const std::string& top) {
        for (auto it = folders.begin(); it != folders.end();) {
            if (Path::isInside(it->second, top)) {
                ::inotify_rm_watch(inotifyFd, it->first);
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool wasListed(const std::string& itemPath) {
        return listedNow.erase(itemPath) > 0 || listedBefore.erase(itemPath) > 0;
    }

    void handle(const inotify_event& event) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            add({root, FileEventFlag::mustScanSubDirs});
            return;
        }
        if ((event.mask & IN_IGNORED) != 0) {
            folders.erase(event.wd);
            return;
        }
        const auto folder = folders.find(event.wd);
        if (folder == folders.end() || event.len == 0) return;
        std::string itemPath = Path::appending(folder->second, event.name);
        const bool isFolder = (event.mask & IN_ISDIR) != 0;
        const std::uint32_t kind = isFolder ? FileEventFlag::itemIsDir : 0U;

        if ((event.mask & IN_CREATE) != 0) {
            if (wasListed(itemPath)) return;  // reported, and watched, by the listing already
            add({itemPath, FileEventFlag::itemCreated | kind});
            if (isFolder) watchTree(itemPath, true);
        } else if ((event.mask & IN_MOVED_TO) != 0) {
            // Renamed into place after the new folder's watch began but before the listing
            // reached it: the listing reported it already.
            if (!wasListed(itemPath)) add({itemPath, FileEventFlag::itemRenamed | kind});
            if (isFolder) watchTree(itemPath, false);
        } else if ((event.mask & IN_MOVED_FROM) != 0) {
            listedNow.erase(itemPath);
            listedBefore.erase(itemPath);
            add({itemPath, FileEventFlag::itemRenamed | kind});
            if (isFolder) unwatchTree(itemPath);
        } else if ((event.mask & IN_DELETE) != 0) {
            listedNow.erase(itemPath);
            listedBefore.erase(itemPath);
            add({itemPath, FileEventFlag::itemRemoved | kind});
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
        try {
            onEvents(std::move(batch));
        } catch (...) {
            // A consumer's failure must not end the stream; the batch is simply gone.
        }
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
        if (!setUpTree()) return;
        for (;;) {
            if (!serve(pending.empty() ? -1 : millisecondsUntil(deadline))) return;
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
    if (impl.inotifyFd < 0 || impl.wakeFd < 0 || !impl.watch(impl.root, true)) {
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
