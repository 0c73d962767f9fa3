#pragma once
// Finds folders anywhere on the computer by name, beyond the folder index: asks the file index
// service for folders whose names hold the typed words, adds the mounted drives whose names match,
// ranks everything by name and hands back the best rows. For the places the index service does
// not cover (drives without an index, network shares, and the home folder when no index service
// answers) a bounded breadth-first scan finds folders too.
//
// Thread rules: one owner thread (the application's main thread) calls `search` and `stop`; the
// delayed query start and the completion run there through the Scheduler. `unindexedVolumes`
// asks the index service and blocks on it, so it runs on a worker thread (any thread).
// The static operations keep no state and may run on any thread; `scan` reads the disk and is
// meant for a worker thread. Destroying the object stops everything: no completion runs after.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/IndexedFolder.h"
#include "places/PlatformLayout.h"
#include "platform/FolderNameQuery.h"
#include "platform/Mounts.h"
#include "platform/Scheduler.h"

namespace qv {

class FolderSpotlight final {
public:
    using Done = std::function<void(std::vector<IndexedFolder>)>;

    // Most index results read per query, and most rows handed back.
    static constexpr std::size_t scanLimit = 5000;
    static constexpr std::size_t keepLimit = 80;
    // Typing delay before a query starts.
    static constexpr std::chrono::milliseconds queryDelay{120};
    // Bounds of `scan`: rows found, folders listed, depth below a root, time.
    static constexpr std::size_t scanFoundLimit = 20;
    static constexpr std::size_t scanListedLimit = 4000;
    static constexpr int scanDepthLimit = 6;
    static constexpr std::chrono::milliseconds scanTimeLimit{3000};

    struct Setup {
        Scheduler& scheduler;
        // The file index service; null when none answers (then only drives are offered by
        // `search`, and the home folder counts among the unindexed places).
        FolderNameQuery* index = nullptr;
        // Whether folders outside the user's own area may be looked into.
        std::function<bool()> hasFullDiskAccess;
        // The mount table, read afresh on each call; null reads as no mounts. Not owned: it
        // must outlive the object.
        const MountTable* mounts = &MountTable::system();
        std::string home;
        PlatformLayout layout = PlatformLayout::current();
    };

    explicit FolderSpotlight(Setup setup);
    ~FolderSpotlight();
    FolderSpotlight(const FolderSpotlight&) = delete;
    FolderSpotlight& operator=(const FolderSpotlight&) = delete;

    // Cancels the query not yet started and stops the running one. For text of only blanks and
    // tabs, calls `done` at once with no rows; otherwise a query for the trimmed text starts
    // `queryDelay` later, unless another `search` comes first, and `done` gets its rows (at most
    // `keepLimit`, ranked by name).
    void search(std::string_view text, Done done);

    // Stops the running query without an answer. Harmless when nothing runs.
    void stop();

    // The top folders of the places the index service does not cover: the home folder when no
    // service answers or it does not cover home, then each writable drive that is a network
    // share or is not covered. Empty without full disk access. Any thread but the main one:
    // each question to the service blocks until it answers.
    std::vector<std::string> unindexedVolumes() const;

    // What the index service is asked for `text`: the exact name for a one-character text,
    // otherwise every word of it.
    static FolderNameCriteria criteria(std::string_view text);

    // The writable drives among `mounts`, in table order: mounted below a volume root, not
    // read-only, not the root file system, not hidden; a folder with several mounts is judged by
    // the last one (the one in view) and listed once.
    static std::vector<std::string> writableVolumes(const std::vector<MountEntry>& mounts,
                                                    const PlatformLayout& layout);

    // A row for each writable drive whose folder name holds every word of `text`.
    static std::vector<IndexedFolder> drives(std::string_view text,
                                             const std::vector<MountEntry>& mounts,
                                             const PlatformLayout& layout);

    // Folders whose names hold every word of `text`, found by walking `roots` breadth-first,
    // skipping hidden and refused folders and symbolic links. Empty for a text of fewer than two
    // characters. Bounded by the scan limits above, tested before each folder is listed.
    static std::vector<IndexedFolder> scan(
        const std::vector<std::string>& roots, std::string_view text, std::string_view home,
        const PlatformLayout& layout = PlatformLayout::current());

private:
    void start(const std::string& text, Done done);
    std::vector<IndexedFolder> rowsFor(const std::string& text,
                                       const std::vector<std::string>& paths, bool canLook) const;

    Setup setup_;
    std::optional<Scheduler::TaskID> pending_;
    std::unique_ptr<FolderQueryRun> running_;
};

}  // namespace qv
