#pragma once
// Walks the places the user files into and turns every folder found into an `IndexedFolder` row:
// its identity and position, the number of files directly inside it, the indexed part of its
// profile text (name, path words, the names of its newest files) and that text's vector.
//
// The walk is breadth-first per place, so a place cut off by the folder cap keeps its shallow
// folders. Hidden entries, "noise" folders (node_modules, Library, __pycache__, ...) and
// anything below them are left out; packages (folders with a package extension) and symbolic
// links count as files and are never entered.
//
// The indexed part of a profile never holds the learned-part separator (" . "), and never ends
// in a blank and a full stop, so the boundary between indexed and learned text stays where the
// indexer's text ends: a blank that stands right before a full stop followed by a blank (or by
// the end) is left out.
//
// Each run reports, per place, what it could not read. Only rows of a place read completely may
// be taken as the whole truth about that place (for instance to remove stored rows it no longer
// holds); an unplugged drive, an unreadable folder or a run cut by the cap must never cost stored
// rows: a folder that cannot be listed is told apart from one that is gone.
//
// Which folders are read is `FolderRules`'s: the same rules tell the watchers what to watch.
//
// Threads: the object is immutable; `index` and `placeFolder` may run on several threads at once
// (they share the embedder and the file system, which allow that). `index` lists folders and
// makes their rows a little ahead of its walk on up to three threads of its own, which end with
// the call; the rows, their order and the progress reports are those of one thread. The progress
// handler is called on the calling thread, in the middle of the run. Nothing here throws: what
// cannot be read is left out.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/CloudRoot.h"
#include "model/IndexedFolder.h"
#include "platform/FileSystem.h"
#include "text/Embedder.h"

namespace qv {

class FolderIndexer final {
public:
    // Reported while a place is read.
    struct Progress {
        std::string rootName;           // the place's display name
        std::int64_t foldersFound = 0;  // rows made so far for that place

        bool operator==(const Progress&) const = default;
    };

    // Called on the indexing thread; must return at once.
    using OnProgress = std::function<void(const Progress&)>;

    // How one place fared in a run.
    struct PlaceReport {
        std::string rootID;
        // True when the whole place was read: `listed`, not `cutByCap`, no `unreadFolders`.
        bool complete = false;
        // The folder cap cut the walk short (folders the index could hold were left unread), or
        // the run never reached the place because the cap was used up.
        bool cutByCap = false;
        // Folders below the place that exist but could not be listed (access refused, a failing
        // disk): they have no row and nothing below them was read.
        std::vector<std::string> unreadFolders{};
        // The place's own folder could be listed (for a place read in part: can be listed).
        bool listed = false;

        bool operator==(const PlaceReport&) const = default;
    };

    struct Result {
        // The rows of all places, place after place, each place's rows in the order found.
        std::vector<IndexedFolder> folders;
        // One report per place given, in the given order.
        std::vector<PlaceReport> places;

        // The report of the place with this identifier says complete.
        bool isComplete(std::string_view rootID) const;
    };

    // The most file names a profile lists.
    static constexpr std::size_t sampleSize = 24;
    // The version of the folder-index format; a stored index of a lower format is rebuilt.
    static constexpr int format = 2;

    // `embedder` must outlive the indexer. `maxDepth`: how many levels below a starting point are
    // read; `sampleFilenames`: how many of a folder's newest file names its profile draws on;
    // `folderCap`: the most rows one `index` call returns over all places together; `files`
    // lists the folders.
    FolderIndexer(const Embedder& embedder, int maxDepth, std::size_t sampleFilenames,
                  std::size_t folderCap,
                  std::shared_ptr<const FileSystem> files = FileSystem::local());

    // Reads the places in order. A place's starting points are the paths `scopes` lists for its
    // identifier that lie strictly below its path (others are ignored), at their depth below the
    // place; without such an entry, the place's own folder at depth 0 (which gives no row).
    // Overlapping starting points give each folder once, read as deep as the deepest-reaching
    // starting point allows. Progress is reported every 50 rows of a place and once at its end.
    // Once the cap is reached the walk queues no further folder: the place it was reading and
    // every later one (not read, no progress reported) are `cutByCap`.
    Result index(const std::vector<CloudRoot>& roots,
                 const std::unordered_map<std::string, std::vector<std::string>>& scopes,
                 const OnProgress& onProgress = nullptr) const;

    // Reads again the given folders of one place and what lies below them, as a read of the whole
    // place would find them: each at its depth below the place, within `maxDepth` of the place,
    // and only when `FolderRules` lets the index hold it (a folder inside node_modules or a hidden
    // folder, or beyond the depth limit, gives nothing). At most `budget` rows; a folder that
    // gives none (gone, as a renamed folder's old name is) takes nothing of it. The report's
    // `listed` says whether the place's folder can be listed; a given folder that is gone gives
    // no row and no failure (its stored rows are to go), one that cannot be listed is among
    // `unreadFolders`. No progress is reported.
    Result indexFolders(const CloudRoot& root, const std::vector<std::string>& folders,
                        std::size_t budget) const;

    // The row of a place's own folder: depth 0, named and shown by the place's display name; 0
    // files and no file names when the folder cannot be listed.
    IndexedFolder placeFolder(const CloudRoot& root) const;

private:
    // A starting point of a walk: a folder at `depth` below its place, read down to `maxDepth`
    // levels below depth `from` (its own depth for a scope, 0 for a folder read again).
    struct Start {
        std::string path;
        std::string displayPath;
        int depth = 0;
        int from = 0;
    };

    std::vector<IndexedFolder> indexRoot(const CloudRoot& root, const std::vector<Start>& starts,
                                         std::size_t budget, const OnProgress& onProgress,
                                         PlaceReport& report) const;
    IndexedFolder makeRow(const CloudRoot& root, std::string path, std::string name,
                          std::string displayPath, int depth,
                          const std::vector<std::string>& filenames) const;

    const Embedder& embedder_;
    const int maxDepth_;
    const std::size_t sampleFilenames_;
    const std::size_t folderCap_;
    const std::shared_ptr<const FileSystem> files_;
};

}  // namespace qv
