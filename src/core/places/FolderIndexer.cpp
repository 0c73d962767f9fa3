#include "places/FolderIndexer.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <span>
#include <thread>
#include <unordered_set>

#include "model/Bundles.h"
#include "model/FolderRules.h"
#include "model/LearnedTerms.h"
#include "places/PathComponents.h"
#include "support/Path.h"
#include "support/ReadAhead.h"
#include "support/Text.h"
#include "text/Tokenizer.h"

namespace qv {
namespace {

constexpr std::int64_t reportEvery = 50;

struct FileEntry {
    std::string name;
    std::string key;                    // the name in canonical form, for ordering equal dates
    std::optional<TimePoint> modified;  // absent when the item could not be looked at
};

struct Listing {
    std::vector<std::string> subdirs;    // names, in listing order
    std::vector<std::string> filenames;  // newest first
};

// Why a folder gave no listing.
enum class Unlisted {
    gone,        // nothing, or no folder, is there (any more)
    unreadable,  // it is there but could not be listed
};

// Tells why listing `folder` failed with `error`.
Unlisted unlisted(int error) {
    return error == ENOENT || error == ENOTDIR ? Unlisted::gone : Unlisted::unreadable;
}

// The folder's sub-folders and its files newest first; absent when it cannot be listed, with
// `why` saying whether it is gone.
std::optional<Listing> contents(const FileSystem& files, const std::string& folder,
                                Unlisted* why = nullptr) {
    std::optional<std::vector<DirectoryEntry>> entries =
        files.list(folder, {.withHidden = false, .withFileTimes = true});
    if (!entries) {
        if (why) *why = unlisted(errno);
        return std::nullopt;
    }
    Listing listing;
    std::vector<FileEntry> found;
    for (DirectoryEntry& entry : *entries) {
        if (entry.type == EntryType::folder) {
            if (!Bundles::isBundle(entry.name)) {
                if (FolderRules::entersFolder(entry.name))
                    listing.subdirs.push_back(std::move(entry.name));
                continue;
            }
            // A package counts as a file, dated by its own folder.
            const auto package = files.status(Path::appending(folder, entry.name));
            if (package) entry.modified = package->modified;
        }
        FileEntry file{std::move(entry.name), {}, entry.modified};
        file.key = Text::nfc(file.name);
        found.push_back(std::move(file));
    }
    std::stable_sort(found.begin(), found.end(), [](const FileEntry& a, const FileEntry& b) {
        if (a.modified != b.modified) return a.modified > b.modified;  // undated ones last
        return a.key < b.key;  // UTF-8 byte order is code-point order
    });
    listing.filenames.reserve(found.size());
    for (FileEntry& file : found) listing.filenames.push_back(std::move(file.name));
    return listing;
}

// The components of `folder` below those of `place` (which it lies inside), joined with " / ".
std::string displayPath(const std::string& folder, const std::string& place) {
    std::vector<std::string> parts = pathComponents(folder);
    parts.erase(parts.begin(),
                parts.begin() + static_cast<std::ptrdiff_t>(pathComponents(place).size()));
    return Text::joined(parts, " / ");
}

// The text with every run of blanks left out that stands right before a full stop followed by a
// blank or by the end, so it neither holds the learned-part separator nor ends in " .", which a
// separator appended later would turn into one.
std::string withoutSeparator(std::string text) {
    static_assert(LearnedTerms::separator == " . ");
    if (text.find(" .") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != ' ') {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] == ' ') ++end;
        const bool beforeStop = end < text.size() && text[end] == '.' &&
                                (end + 1 == text.size() || text[end + 1] == ' ');
        if (!beforeStop) out.append(text, i, end - i);
        i = end;
    }
    return out;
}

// The indexed profile text: "<name>. <display path words>[. Contains: <file texts>]".
std::string buildProfile(std::string_view name, std::string_view shownPath,
                         std::span<const std::string> sampleFiles) {
    std::string profile(name);
    profile += ". ";
    for (std::size_t pos = 0; pos < shownPath.size();) {
        if (shownPath.substr(pos, 3) == " / ") {
            profile += ' ';
            pos += 3;
        } else {
            profile += shownPath[pos++];
        }
    }
    std::size_t listed = 0;
    for (const std::string& file : sampleFiles) {
        if (listed == FolderIndexer::sampleSize) break;
        const std::string words = Tokenizer::humanize(Path::removingExtension(file));
        if (words.empty()) continue;
        profile += listed == 0 ? ". Contains: " : ", ";
        profile += words;
        ++listed;
    }
    return withoutSeparator(std::move(profile));
}

struct QueueEntry {
    std::string path;
    std::string displayPath;
    int depth = 0;
    int from = 0;
    std::size_t ticket = 0;  // with the folders read ahead
};

// A folder as the walk finds it: the sub-folders to walk into and, below the place's own folder,
// its row; or why it could not be listed.
struct Visit {
    std::vector<std::string> subdirs;
    std::optional<IndexedFolder> row;
    std::optional<Unlisted> failed;
};

// Folders read ahead of the walk: the threads that read them, and how far ahead they may go.
unsigned readingThreads() {
    return std::min(3u, std::thread::hardware_concurrency());
}
constexpr std::size_t readingWindow = 512;

}  // namespace

bool FolderIndexer::Result::isComplete(std::string_view rootID) const {
    return std::any_of(places.begin(), places.end(), [&](const PlaceReport& report) {
        return report.complete && report.rootID == rootID;
    });
}

FolderIndexer::FolderIndexer(const Embedder& embedder, int maxDepth, std::size_t sampleFilenames,
                             std::size_t folderCap, std::shared_ptr<const FileSystem> files)
    : embedder_(embedder),
      maxDepth_(maxDepth),
      sampleFilenames_(sampleFilenames),
      folderCap_(folderCap),
      files_(std::move(files)) {}

FolderIndexer::Result FolderIndexer::index(
    const std::vector<CloudRoot>& roots,
    const std::unordered_map<std::string, std::vector<std::string>>& scopes,
    const OnProgress& onProgress) const {
    Result result;
    for (const CloudRoot& root : roots) result.places.push_back(PlaceReport{.rootID = root.id});
    for (std::size_t i = 0; i < roots.size(); ++i) {
        // The cap is used up: later places are not read, and are cut by it.
        if (result.folders.size() >= folderCap_) {
            result.places[i].cutByCap = true;
            continue;
        }
        const CloudRoot& root = roots[i];
        std::vector<Start> starts;
        const auto scope = scopes.find(root.id);
        if (scope != scopes.end() && !scope->second.empty()) {
            const std::string placePath = Path::standardized(root.path);
            const std::size_t placeDepth = pathComponents(placePath).size();
            for (const std::string& scopePath : scope->second) {
                std::string start = Path::standardized(scopePath);
                if (start == placePath || !Path::isInside(start, placePath)) continue;
                const int depth = static_cast<int>(pathComponents(start).size() - placeDepth);
                std::string shown = displayPath(start, placePath);
                starts.push_back(Start{std::move(start), std::move(shown), depth, depth});
            }
        } else {
            starts.push_back(Start{root.path, {}, 0, 0});
        }
        std::vector<IndexedFolder> rows = indexRoot(
            root, starts, folderCap_ - result.folders.size(), onProgress, result.places[i]);
        result.folders.insert(result.folders.end(), std::make_move_iterator(rows.begin()),
                              std::make_move_iterator(rows.end()));
    }
    return result;
}

FolderIndexer::Result FolderIndexer::indexFolders(const CloudRoot& root,
                                                  const std::vector<std::string>& folders,
                                                  std::size_t budget) const {
    const std::string placePath = Path::standardized(root.path);
    std::vector<Start> starts;
    for (const std::string& folder : folders) {
        std::string start = Path::standardized(folder);
        if (!FolderRules::holdsFolder(start, placePath, maxDepth_)) continue;
        const int depth = FolderRules::depthBelow(start, placePath);
        std::string shown = displayPath(start, placePath);
        starts.push_back(Start{std::move(start), std::move(shown), depth, 0});
    }
    Result result;
    result.places.push_back(PlaceReport{.rootID = root.id});
    result.folders = indexRoot(root, starts, budget, nullptr, result.places.front());
    return result;
}

std::vector<IndexedFolder> FolderIndexer::indexRoot(const CloudRoot& root,
                                                    const std::vector<Start>& starts,
                                                    std::size_t budget,
                                                    const OnProgress& onProgress,
                                                    PlaceReport& report) const {
    // Listing a folder and making its row take far longer than walking, so the folders the walk
    // will come to are read ahead of it on threads of their own; the walk still takes them, and
    // reports them, in its own order.
    ReadAhead<Start, Visit> visits(
        [&](const Start& folder) -> Visit {
            Unlisted why = Unlisted::gone;
            std::optional<Listing> listing = contents(*files_, folder.path, &why);
            if (!listing) return Visit{{}, std::nullopt, why};
            Visit visit{std::move(listing->subdirs), std::nullopt, std::nullopt};
            if (folder.depth >= 1) {
                visit.row = makeRow(root, folder.path, Path::lastComponent(folder.path),
                                    folder.displayPath, folder.depth, listing->filenames);
            }
            return visit;
        },
        readingThreads(), readingWindow);
    std::vector<IndexedFolder> rows;
    std::deque<QueueEntry> queue;
    // Rows the queued folders will make at most; the walk queues no folder beyond the budget, so
    // a place cut by the cap is not walked any further than the rows it can keep.
    std::size_t promised = 0;
    // Folders refused while queued ones still held a promise: a promised folder can come to
    // nothing (gone, as the old name of a renamed folder is, unlistable, or reached twice), and
    // the place it frees goes to these once the queue is done. At most as many as were promised.
    std::deque<Start> waiting;
    bool cut = false;
    // A folder the depth limit leaves out is neither queued nor read.
    const auto enqueue = [&](std::string path, std::string shown, int depth, int from) {
        if (depth - from > maxDepth_) return;
        const bool makesRow = depth >= 1;
        if (makesRow && rows.size() + promised >= budget) {
            if (waiting.size() < promised) {
                waiting.push_back(Start{std::move(path), std::move(shown), depth, from});
            } else if (!cut) {
                // A folder that is gone would have made no row: leaving it out cuts nothing.
                cut = files_->exists(path);
            }
            return;
        }
        if (makesRow) ++promised;
        const std::size_t ticket = visits.add(Start{path, shown, depth, from});
        queue.push_back(QueueEntry{std::move(path), std::move(shown), depth, from, ticket});
    };
    for (const Start& start : starts)
        enqueue(start.path, start.displayPath, start.depth, start.from);

    // With several starting points one folder can be reached more than once: it gets one row,
    // and is walked again only when the later visit may read deeper below it.
    const bool overlapping = starts.size() > 1;
    std::unordered_map<std::string, int> reach;  // path -> levels still allowed below it

    // A place read from its own folder is read when that listing succeeds; a place read from
    // starting points needs its folder to be listable too, or a vanished drive would pass for an
    // emptied place.
    const bool fromOwnFolder = starts.size() == 1 && starts.front().depth == 0;
    report.listed = !fromOwnFolder && files_->canList(root.path);

    const auto progress = [&](std::int64_t count) {
        if (onProgress) onProgress(Progress{root.displayName, count});
    };
    while (true) {
        if (queue.empty()) {
            // Nothing is promised any more: the waiting folders take what is left of the budget.
            std::deque<Start> retried;
            retried.swap(waiting);
            for (Start& folder : retried)
                enqueue(std::move(folder.path), std::move(folder.displayPath), folder.depth,
                        folder.from);
            if (queue.empty()) break;
        }
        QueueEntry entry = std::move(queue.front());
        queue.pop_front();
        if (entry.depth >= 1) --promised;
        const int left = maxDepth_ - (entry.depth - entry.from);
        bool seen = false;
        if (overlapping) {
            const auto [it, inserted] = reach.try_emplace(entry.path, left);
            if (!inserted) {
                if (it->second >= left) {
                    visits.drop(entry.ticket);
                    continue;
                }
                it->second = left;
                seen = true;
            }
        }
        Visit visit = visits.take(entry.ticket);
        if (visit.failed) {
            if (*visit.failed == Unlisted::unreadable && entry.depth >= 1)
                report.unreadFolders.push_back(entry.path);
            continue;
        }
        if (entry.depth == 0) report.listed = true;
        if (visit.row && !seen) {
            rows.push_back(std::move(*visit.row));
            if (static_cast<std::int64_t>(rows.size()) % reportEvery == 0)
                progress(static_cast<std::int64_t>(rows.size()));
        }
        for (const std::string& name : visit.subdirs) {
            std::string shown = entry.depth == 0 ? name : entry.displayPath + " / " + name;
            enqueue(Path::appending(entry.path, name), std::move(shown), entry.depth + 1,
                    entry.from);
        }
    }
    progress(static_cast<std::int64_t>(rows.size()));
    report.cutByCap = cut;
    report.complete = report.listed && !cut && report.unreadFolders.empty();
    return rows;
}

IndexedFolder FolderIndexer::placeFolder(const CloudRoot& root) const {
    const std::optional<Listing> listing = contents(*files_, root.path);
    static const std::vector<std::string> none;
    return makeRow(root, root.path, root.displayName, root.displayName, 0,
                   listing ? listing->filenames : none);
}

IndexedFolder FolderIndexer::makeRow(const CloudRoot& root, std::string path, std::string name,
                                     std::string shownPath, int depth,
                                     const std::vector<std::string>& filenames) const {
    IndexedFolder row;
    row.id = path;
    row.rootID = root.id;
    row.path = std::move(path);
    const std::size_t sampled = std::min(sampleFilenames_, filenames.size());
    row.profile = buildProfile(name, shownPath, std::span(filenames).first(sampled));
    row.name = std::move(name);
    row.displayPath = std::move(shownPath);
    row.depth = depth;
    row.fileCount = static_cast<std::int64_t>(filenames.size());
    row.embedding = embedder_.embed(row.profile);
    return row;
}

}  // namespace qv
