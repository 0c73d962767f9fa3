/*
 * Runs a typed folder search against an index service: it waits for a delay, starts a query, and
 * passes the paths found through the FolderSearch rules into ranked rows. At most one delayed
 * start (`pending_`) and one running query (`running_`) are held; a new search drops both, so the
 * callback of a replaced search is not called. For places the index does not cover,
 * unindexedVolumes names the roots and scan walks the roots it is given.
 */
#include "places/FolderSpotlight.h"

#include <algorithm>
#include <utility>

#include "places/FolderNameRanking.h"
#include "places/FolderSearch.h"
#include "places/FolderWalk.h"
#include "places/PathComponents.h"
#include "platform/FileSystem.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {

FolderSpotlight::FolderSpotlight(Setup setup) : setup_(std::move(setup)) {}

// The delayed task and the running query both hold callbacks that capture `this`, so both must end
// before the members go.
FolderSpotlight::~FolderSpotlight() {
    if (pending_) setup_.scheduler.cancel(*pending_);
    stop();
}

void FolderSpotlight::search(std::string_view text, Done done) {
    if (pending_) {
        setup_.scheduler.cancel(*pending_);
        pending_.reset();
    }
    stop();
    std::string trimmed(Text::trimmedBlanks(text));
    if (trimmed.empty()) {
        done({});
        return;
    }
    // The task runs on the owner's thread; the destructor cancels it, so `this` is alive then.
    pending_ = setup_.scheduler.schedule(
        queryDelay, [this, trimmed = std::move(trimmed), done = std::move(done)]() mutable {
            // Cleared before start, since the task has fired and a later search must not cancel
            // its old handle.
            pending_.reset();
            start(trimmed, std::move(done));
        });
}

void FolderSpotlight::stop() {
    running_.reset();
}

void FolderSpotlight::start(const std::string& text, Done done) {
    // An absent access check counts as no access. The answer is taken once and kept for the whole
    // run.
    const bool canLook = setup_.hasFullDiskAccess ? setup_.hasFullDiskAccess() : false;
    if (setup_.index == nullptr) {
        // No index service: the drives are all there is to offer here.
        done(rowsFor(text, {}, canLook));
        return;
    }
    // The run is owned by `running_`; destroying it (stop, a newer search, the destructor)
    // guarantees this callback never runs, so `this` is alive whenever it does.
    running_ = setup_.index->start(
        criteria(text), scanLimit,
        [this, text, canLook, done = std::move(done)](std::vector<std::string> paths) {
            // The rows are built first because `text` and `canLook` live in the callback that
            // stop() destroys; after it, just the locals are used. Calling `finish` last lets it
            // begin a new search without stop() ending that one.
            std::vector<IndexedFolder> rows = rowsFor(text, paths, canLook);
            Done finish = done;  // stop() destroys the run holding this callback
            stop();
            finish(std::move(rows));
        });
}

std::vector<IndexedFolder> FolderSpotlight::rowsFor(const std::string& text,
                                                    const std::vector<std::string>& paths,
                                                    bool canLook) const {
    std::vector<IndexedFolder> candidates;
    if (canLook && setup_.mounts)
        candidates = drives(text, setup_.mounts->entries(), setup_.layout);
    // The cap holds however many paths come in, as isOffered may read the disk for a path with a
    // "build" component. It also refuses a drive's own top folder, so those rows come from drives
    // alone.
    const std::size_t count = std::min(paths.size(), scanLimit);
    for (std::size_t i = 0; i < count; ++i) {
        if (FolderSearch::isOffered(paths[i], setup_.home, canLook, setup_.layout)) {
            candidates.push_back(FolderSearch::folder(paths[i], setup_.home, setup_.layout));
        }
    }
    return WhereItGoes::search(text, candidates, keepLimit);
}

std::vector<std::string> FolderSpotlight::unindexedVolumes() const {
    std::vector<std::string> roots;
    if (!setup_.hasFullDiskAccess || !setup_.hasFullDiskAccess()) return roots;
    if (!setup_.home.empty() && (setup_.index == nullptr || !setup_.index->covers(setup_.home))) {
        roots.push_back(setup_.home);
    }
    const std::vector<MountEntry> mounts =
        setup_.mounts ? setup_.mounts->entries() : std::vector<MountEntry>{};
    for (const std::string& path : writableVolumes(mounts, setup_.layout)) {
        // The last mount at the folder is the one in view.
        const auto mount = std::find_if(mounts.rbegin(), mounts.rend(),
                                        [&](const MountEntry& m) { return m.mountPoint == path; });
        const bool network = mount != mounts.rend() && isNetworkFileSystem(mount->fileSystemType);
        // Network drives are listed whatever the index says of them. The null test must stay ahead
        // of the call to covers.
        if (network || setup_.index == nullptr || !setup_.index->covers(path))
            roots.push_back(path);
    }
    return roots;
}

FolderNameCriteria FolderSpotlight::criteria(std::string_view text) {
    FolderNameCriteria result;
    // Counts user-perceived characters, so a letter with a combining accent is one. "a" is asked
    // for as a whole name, "tax 2023" as the words "tax" and "2023".
    if (Text::graphemeCount(text) == 1) {
        result.exactName = std::string(text);
    } else {
        result.words = FolderSearch::words(text);
    }
    return result;
}

std::vector<std::string> FolderSpotlight::writableVolumes(const std::vector<MountEntry>& mounts,
                                                          const PlatformLayout& layout) {
    std::vector<std::string> out;
    for (auto it = mounts.begin(); it != mounts.end(); ++it) {
        const MountEntry& mount = *it;
        // A file system mounted over another at the same folder hides it: only the last entry
        // of a folder counts, and each folder is listed once.
        const bool hidden = std::any_of(std::next(it), mounts.end(), [&](const MountEntry& later) {
            return later.mountPoint == mount.mountPoint;
        });
        // When a read-only mount lies over a writable one at the same folder, the earlier entry is
        // hidden and the later one read-only, so the folder is not listed at all.
        if (hidden || mount.readOnly || mount.mountPoint == "/") continue;
        if (layout.volumeRootHolding(mount.mountPoint).empty()) continue;
        if (Path::lastComponent(mount.mountPoint).starts_with('.')) continue;
        out.push_back(mount.mountPoint);
    }
    return out;
}

std::vector<IndexedFolder> FolderSpotlight::drives(std::string_view text,
                                                   const std::vector<MountEntry>& mounts,
                                                   const PlatformLayout& layout) {
    const std::vector<std::string> words = FolderSearch::words(text);
    std::vector<IndexedFolder> rows;
    for (const std::string& path : writableVolumes(mounts, layout)) {
        const std::string name = Path::lastComponent(path);
        // nameMatches is false for an empty word list, so blank text gives no drives.
        if (!FolderSearch::nameMatches(name, words)) continue;
        IndexedFolder row;
        row.id = path;
        row.path = path;
        row.name = name;
        row.displayPath = name;
        row.depth = 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<IndexedFolder> FolderSpotlight::scan(const std::vector<std::string>& roots,
                                                 std::string_view text, std::string_view home,
                                                 const PlatformLayout& layout) {
    std::vector<IndexedFolder> rows;
    const std::vector<std::string> words = FolderSearch::words(text);
    // Blank or one-character text ends here, before the walk reads anything.
    if (Text::graphemeCount(text) < 2 || words.empty()) return rows;
    const FolderWalk::Limits limits{scanFoundLimit, scanListedLimit, scanDepthLimit, scanTimeLimit};
    const auto found = FolderWalk::walk(
        roots, limits, SystemClock(), [&](const std::string& path, std::string_view name) {
            // The rules come before the name, so a folder with a matching name in a refused area
            // is not taken. With `canLook` true, a "build" folder is judged by a look at its
            // parent.
            if (!FolderSearch::isOffered(path, home, true, layout)) return FolderWalk::Step::pass;
            return FolderSearch::nameMatches(name, words) ? FolderWalk::Step::take
                                                          : FolderWalk::Step::enter;
        });
    // The rows keep the order of the walk; nothing is ranked here.
    for (const FolderWalk::Found& folder : found)
        rows.push_back(FolderSearch::folder(folder.path, home, layout));
    return rows;
}

}  // namespace qv
