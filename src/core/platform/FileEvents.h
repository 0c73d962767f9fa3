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
// - lost events (the kernel queue overflowed, or a new folder could not be watched because the
//   watch limit was reached): one `mustScanSubDirs` event naming the root (overflow) or the
//   folder that could not be watched; the consumer must rescan that path itself.
// Modifications of a file's content or attributes are not reported. Symbolic links to folders
// are not followed below the root (the root itself may be a link).
//
// Batching: events are gathered for `latency`. Without `noDefer`, the first event after a quiet
// spell starts the clock and the batch is delivered `latency` later. With `noDefer`, the first
// event after a quiet spell of at least `latency` is delivered at once, and later events wait
// until `latency` has passed since the previous delivery. Within a batch, events keep the order
// in which they happened; one path may appear several times.
//
// Threads: `start`, `stop` and the destructor are called one at a time, never concurrently, from
// any thread but the stream's own (normally one owning thread). The callback runs on the stream's thread, one batch at a time, never
// concurrently with itself; it must not call `stop` or destroy the stream. Two streams have two
// threads: a consumer of several streams serialises their callbacks itself.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// The flag bits of a `FileEvent`.
namespace FileEventFlag {
inline constexpr std::uint32_t mustScanSubDirs = 0x1;  // events below `path` were lost
inline constexpr std::uint32_t itemCreated = 0x100;
inline constexpr std::uint32_t itemRemoved = 0x200;
inline constexpr std::uint32_t itemRenamed = 0x800;
inline constexpr std::uint32_t itemIsDir = 0x20000;
}  // namespace FileEventFlag

// One change: the item's full path and its `FileEventFlag` bits.
struct FileEvent {
    std::string path;
    std::uint32_t flags = 0;

    bool operator==(const FileEvent&) const = default;
};

struct FileEventStreamOptions {
    std::chrono::milliseconds latency{150};
    bool noDefer = false;
};

class FileEventStream final {
public:
    using Callback = std::function<void(std::vector<FileEvent> batch)>;

    // Keeps the root path, the options and the callback. Nothing is watched until `start()`.
    FileEventStream(std::string root, FileEventStreamOptions options, Callback onEvents);
    // Runs `stop()`.
    ~FileEventStream();

    FileEventStream(const FileEventStream&) = delete;
    FileEventStream& operator=(const FileEventStream&) = delete;

    // Watches the root and every folder below it and starts the stream's thread. Returns true
    // when the stream runs (also when it was already running). Returns false, and runs nothing,
    // when the root is not a folder that can be watched (missing, a file, access refused, no
    // inotify instance or watch could be had). Folders below the root that cannot be watched
    // are left out silently. The tree is walked on the caller's thread before this returns, so
    // every change after the return is seen. A stream that was stopped can be started again.
    bool start();

    // Stops the stream and joins its thread: when it returns, no callback is running and none
    // will come. Events gathered but not yet delivered are dropped. Does nothing on a stopped
    // stream.
    void stop();

    // True between a successful `start()` and `stop()`.
    bool isRunning() const;

    const std::string& root() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv
