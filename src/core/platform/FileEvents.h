#pragma once
// Recursive file-system change notification for one folder tree, built on inotify.
//
// A `FileEventStream` watches one root folder and every folder below it. It reports each change
// by the item's full path (spelled below the root exactly as the root was given) with a set of
// `FileEventFlag` bits, gathered into batches that are handed to a callback on the stream's own
// thread. It relies on nothing but the file system and starts from "now": items that existed
// before `start()` are never reported.
//
// What a stream reports:
// - an item created in a watched folder: `itemCreated`, plus `itemIsDir` for a folder;
// - an item removed: `itemRemoved` (+ `itemIsDir`);
// - an item renamed or moved: `itemRenamed` (+ `itemIsDir`) under its old path when the old
//   path lay in the tree, and again under its new path when the new path lies in the tree;
// - a folder created in the tree gets watches at once, and is listed right after, recursively:
//   what was already inside it (created before its watch could catch it) is reported as
//   `itemCreated`, each path once even if the watch also saw it created or renamed into place;
// - a folder moved into the tree gets watches too, but its contents are not reported (they are
//   not new);
// - lost events (the kernel queue overflowed, or a folder that appeared after setup could not be
//   watched because the watch limit was reached): one `mustScanSubDirs` event naming the root
//   (overflow) or the folder that could not be watched; the consumer must rescan that path itself;
// - with `fileWrites`, a file closed after it was opened for writing: `itemWritten`, once per
//   closing (a writer that closes after each piece it writes gives one per piece);
// - the root itself removed, moved away or unmounted: one `rootChanged` event naming the root.
//   Every watch goes, and the stream waits for a folder to appear at the root's path again (it
//   watches the nearest folder above the root that exists, so waiting costs one watch and no
//   polling). When one appears: another `rootChanged` event naming the root, and the tree below
//   it is watched again as at the start. A root made anew is listed like any new folder (what is
//   already in it is reported as `itemCreated`); a root moved back into place is not.
//
// Which folders are watched (`WatchScope`): the root always; below it, only folders within the
// scope's depth, whose names it accepts (nothing inside a refused folder is looked at), while its
// budget of watches lasts. Changes in folders outside the scope are not seen, except the creation,
// removal or renaming of the refused folder itself in a watched folder. A folder left out for the
// budget counts as a gap (`WatchGaps::overCap`); its subfolders are not looked at.
//
// Setup: `start()` watches only the root. The folders below it are listed and watched, level by
// level, on the stream's own thread, so a large tree or a slow mount never stalls the caller; a
// change in a folder is seen from the moment that folder's watch is in place. When the walk has
// ended the stream hands its `WatchGaps` to `onGaps` (empty when every folder is watched), again
// each time a folder that appears later cannot be watched, and again when the walk after the
// root came back has ended. Gaps are counted from the last time the root was (re)watched.
// Other modifications of a file's content or attributes are not reported. Symbolic links to
// folders are not followed below the root (the root itself may be a link).
//
// Batching: events are gathered for `latency`. Without `noDefer`, the first event after a quiet
// spell starts the clock and the batch is delivered `latency` later. With `noDefer`, the first
// event after a quiet spell of at least `latency` is delivered at once, and later events wait
// until `latency` has passed since the previous delivery. Within a batch, events keep the order
// in which they happened; one path may appear several times.
//
// Threads: `start`, `stop` and the destructor are called one at a time, never concurrently, from
// any thread but the stream's own (normally one owning thread). Both callbacks run on the
// stream's thread, one call at a time, never concurrently with each other; they must not call
// `stop` or destroy the stream. What a callback throws does not end the stream: it is logged
// (support/FailureLog.h), and what the callback was handed is gone. Two streams have two threads: a consumer of several streams
// serialises their callbacks itself.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The flag bits of a `FileEvent`.
namespace FileEventFlag {
inline constexpr std::uint32_t mustScanSubDirs = 0x1;  // events below `path` were lost
inline constexpr std::uint32_t rootChanged = 0x20;     // the root went away, or came back
inline constexpr std::uint32_t itemCreated = 0x100;
inline constexpr std::uint32_t itemRemoved = 0x200;
inline constexpr std::uint32_t itemRenamed = 0x800;
inline constexpr std::uint32_t itemWritten = 0x1000;  // closed after it was opened for writing
inline constexpr std::uint32_t itemIsDir = 0x20000;
}  // namespace FileEventFlag

// One change: the item's full path and its `FileEventFlag` bits.
struct FileEvent {
    std::string path;
    std::uint32_t flags = 0;

    bool operator==(const FileEvent&) const = default;
};

// The folders of a tree that are not watched, counted by why: changes in them and below them go
// unseen, so whoever shows the tree should say it is watched only in part.
struct WatchGaps {
    std::size_t overLimit = 0;  // the system's limit on watches (or its memory for them) ran out
    std::size_t denied = 0;     // access to the folder was refused
    std::size_t overCap = 0;    // the stream's budget of watches (`WatchScope`) was spent

    bool empty() const { return overLimit == 0 && denied == 0 && overCap == 0; }
    bool operator==(const WatchGaps&) const = default;
    WatchGaps& operator+=(const WatchGaps& other);

    // The gap one folder makes when watching or listing it failed with `error` (an `errno`
    // value): over the limit, denied, or none for any other error (say, it vanished meanwhile).
    static WatchGaps ofFailure(int error);
};

// A number of watches that the streams given it share: each watch of a folder below a root takes
// one while it lasts (roots take none). Safe from any thread.
class WatchBudget final {
public:
    explicit WatchBudget(std::size_t watches) : left_(watches) {}
    WatchBudget(const WatchBudget&) = delete;
    WatchBudget& operator=(const WatchBudget&) = delete;

    // Takes one watch; false, taking nothing, when none is left.
    bool take();
    // Returns `watches` taken before.
    void giveBack(std::size_t watches = 1) { left_ += watches; }
    std::size_t left() const { return left_; }

private:
    std::atomic<std::size_t> left_;
};

// Which folders below the root a stream watches (see above); by default all of them.
struct WatchScope {
    // Folders more than this many levels below the root (a child of the root is level 1) are not
    // watched, nor anything inside them.
    int maxDepth = std::numeric_limits<int>::max();
    // Whether a folder of this name is watched; empty accepts every name.
    std::function<bool(std::string_view name)> accepts{};
    // The watches the stream may take; none: as many as the system gives.
    std::shared_ptr<WatchBudget> budget{};
};

struct FileEventStreamOptions {
    std::chrono::milliseconds latency{150};
    bool noDefer = false;
    WatchScope scope{};
    // Reports files closed after writing (`itemWritten`): one event per writer that finishes.
    bool fileWrites = false;
};

class FileEventStream final {
public:
    using Callback = std::function<void(std::vector<FileEvent> batch)>;
    // Receives the gaps of the tree, totals since the root was last watched (see Setup above).
    using GapsCallback = std::function<void(WatchGaps gaps)>;
    // Adds one watch as `inotify_add_watch` does: a watch descriptor, or -1 with `errno` set.
    using AddWatch = std::function<int(int inotifyFd, const char* folder, std::uint32_t mask)>;

    // Keeps the root path, the options and the callbacks. Nothing is watched until `start()`.
    // Every watch is added through `addWatch`, empty for the system call itself: tests put one
    // here that fails or pauses, since running out of watches cannot be caused without changing
    // a limit of the whole system.
    FileEventStream(std::string root, FileEventStreamOptions options, Callback onEvents,
                    GapsCallback onGaps = {}, AddWatch addWatch = {});
    // Runs `stop()`.
    ~FileEventStream();

    FileEventStream(const FileEventStream&) = delete;
    FileEventStream& operator=(const FileEventStream&) = delete;

    // Watches the root and starts the stream's thread, which watches the folders below it (see
    // Setup above); nothing below the root is looked at on the caller's thread. Returns true
    // when the stream runs (also when it was already running). Returns false, and runs nothing,
    // when the root is not a folder that can be watched (missing, a file, access refused, no
    // inotify instance or watch could be had), with `errno` set to why. Changes in the root
    // itself are seen from the return on. A stream that was stopped can be started again.
    bool start();

    // Stops the stream, also in the middle of its setup, and joins its thread: when it returns,
    // no callback is running and none will come. Events gathered but not yet delivered are
    // dropped. Does nothing on a stopped stream.
    void stop();

    // True between a successful `start()` and `stop()`.
    bool isRunning() const;

    const std::string& root() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv
