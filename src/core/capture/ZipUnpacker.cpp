/*
 * Expands a zip into a private work folder, clears the clutter, opens the archives inside it, and
 * only then hands the top-level items one by one to the mover. One budget runs through the outer
 * archive and the nested ones, so content spread over inner archives gains no extra room. A limit
 * passed anywhere throws before the first item is filed. The work folder lives exactly as long as
 * the unpacking call, and the progress carries the filed names from one attempt to the next.
 */
#include "capture/ZipUnpacker.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "capture/FileMover.h"
#include "model/Bundles.h"
#include "platform/FileSystem.h"
#include "platform/TemporaryItems.h"
#include "platform/ZipArchive.h"
#include "support/Path.h"
#include "support/ProductNames.h"
#include "support/Text.h"
#include "support/Uuid.h"

namespace qv::ZipUnpacker {
namespace {

// Archives lying in the outer zip's own tree are level 1, so one at level 4 stays packed.
constexpr int deepestLevel = 3;

const FileSystem& files() {
    return *FileSystem::local();
}

// Removes the work folder when unpacking ends, however it ends.
class WorkFolder {
public:
    WorkFolder() {
        const std::optional<std::string> made = TemporaryItems::createPrivateFolder(
            std::string(ProductNames::unzipFolderPrefix) + makeUuid());
        // A constructor that throws leaves no object to destroy, so the destructor only ever sees
        // the path of a folder made here.
        if (!made) {
            throw std::system_error(errno, std::generic_category(),
                                    "could not create the folder to unpack into");
        }
        path_ = *made;
    }
    ~WorkFolder() { files().removeAll(path_); }
    // Not copyable: the first copy destroyed would remove the folder under the other.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void removeJunk(const std::string& folder) {
    const std::vector<std::string> junk =
        files().walk(folder, [](const std::string&, const DirectoryEntry& item) {
            // Listed but not entered: removing the folder takes its contents along, so they need
            // no listing of their own.
            if (item.name == "__MACOSX") return WalkStep{true, false};
            return WalkStep{item.name == ".DS_Store", true};
        });
    for (const std::string& item : junk) files().removeAll(item);
}

// The expansion of one archive and of the archives found inside it below the work folder, all
// within one budget taken from the limits and the archive's own size.
class Expansion {
public:
    Expansion(std::string top, const Limits& limits, std::int64_t archiveSize)
        : top_(std::move(top)), limits_(limits) {
        // The division comes first so that the multiplication cannot overflow; `timesArchiveSize`
        // must not be zero. With the default limits, an archive of 50 MB or more gets the full 5
        // GB, one of 2 MB gets 200 MB, and one of 300 KB would get 30 MB but is raised to 100 MB.
        const std::int64_t byRatio =
            archiveSize >= limits.bytes / limits.timesArchiveSize
                ? limits.bytes
                : std::max(limits.bytesAnyArchiveMay, archiveSize * limits.timesArchiveSize);
        // Remembered for the error message: true when the archive's size, not the overall limit,
        // set the byte budget.
        ratioIsTheLimit_ = byRatio < limits.bytes;
        budget_ = {std::min(byRatio, limits.bytes), limits.entries, limits.depth};
    }

    // Extracts `archive` into `destination`, an existing folder at or below the top. True when
    // it was extracted, false when it could not be read. Throws UnpackError past a limit or when
    // an entry needs a folder where another entry is a file.
    bool extract(const std::string& archive, const std::string& destination) {
        // Folders count from the top, so that archives inside archives cannot go deeper.
        budget_.depth = limits_.depth - foldersBelowTop(destination);
        using Outcome = ZipArchive::Outcome;
        using Reason = UnpackError::Reason;
        // The budget is handed on as earlier extractions left it; only its depth was set anew
        // above.
        switch (ZipArchive::extract(archive, destination, budget_)) {
            case Outcome::extracted:
                return true;
            case Outcome::failed:
                return false;
            case Outcome::overBudget:
                // One outcome covers both entries and bytes. A negative entry count shows that the
                // entries ran out; otherwise it was the bytes, and the flag tells which rule had
                // set them.
                throw UnpackError(budget_.entries < 0 ? Reason::tooManyEntries
                                  : ratioIsTheLimit_  ? Reason::tooCompressed
                                                      : Reason::tooLarge,
                                  limits_);
            case Outcome::tooDeep:
                throw UnpackError(Reason::tooDeep, limits_);
            case Outcome::nameClash:
                throw UnpackError(Reason::nameClash, limits_);
        }
        // Reached only by a value outside the enumeration; it reads as an archive that could not
        // be read.
        return false;
    }

    // Expands the archives found below `folder`, `level` archives deep, and those inside them.
    void openNestedZips(const std::string& folder, int level) {
        if (level > deepestLevel) return;
        // The list is complete before anything is expanded, so the walk never meets folders made
        // by the loop below; the recursive call looks into those.
        const std::vector<std::string> archives =
            files().walk(folder, [](const std::string& path, const DirectoryEntry& item) {
                // A package is neither listed nor entered, which leaves archives inside an
                // application packed.
                if (Bundles::isBundle(path)) return WalkStep{false, false};
                return WalkStep{item.type == EntryType::file && isZip(path), true};
            });
        for (const std::string& archive : archives) {
            const std::string parent = Path::parent(archive);
            const std::string base = Path::removingExtension(Path::lastComponent(archive));
            // The free name keeps "photos.zip" from being expanded into a "photos" folder that
            // already lies beside it.
            const std::string expanded =
                Path::appending(parent, files().freeName(parent, base, /*keepExtension=*/false));
            // Without a folder to expand into, the inner archive stays packed as the file it is.
            if (files().makeFolder(expanded)) continue;
            if (extract(archive, expanded)) {
                // Removed once expanded, or both the archive and its contents would be filed.
                files().removeAll(archive);
                removeJunk(expanded);
                openNestedZips(expanded, level + 1);
            } else {
                // A damaged inner archive is filed as the file it is.
                files().removeAll(expanded);
            }
        }
    }

private:
    // "<top>/a/b" -> 2.
    std::int64_t foldersBelowTop(std::string_view folder) const {
        // The folder must begin with the top path. With the default depth of 32, an archive
        // expanded two folders down may add 30 more.
        return std::ranges::count(folder.substr(top_.size()), '/');
    }

    std::string top_;
    // Kept beside the budget, which is used up on the way: each archive's depth is worked out from
    // these, and messages state these figures.
    Limits limits_;
    ZipArchive::Budget budget_;
    bool ratioIsTheLimit_ = false;
};

// 10000 -> "10,000".
std::string withThousands(std::int64_t count) {
    std::string digits = std::to_string(count);
    // Goes from the right, so earlier insertions don't shift later positions: 1234567 becomes
    // "1234,567", then "1,234,567". The position is signed because "12" starts at -1, which must
    // end the loop at once. Counts are expected not to be negative.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

// A size in the largest unit that shows it whole: 5'000'000'000 -> "5 GB", 300'000 -> "300 KB".
std::string sizeInWords(std::int64_t bytes) {
    constexpr std::pair<std::int64_t, const char*> units[] = {
        {1'000'000'000, "GB"}, {1'000'000, "MB"}, {1'000, "KB"}};
    for (const auto& [unit, name] : units) {
        // A size that isn't whole in one unit falls to the next: 1'500'000'000 gives "1,500 MB",
        // and 1'234 gives "1,234 bytes".
        if (bytes >= unit && bytes % unit == 0) {
            return withThousands(bytes / unit) + " " + name;
        }
    }
    return withThousands(bytes) + " bytes";
}

// Names in code-point order; names equal after normalisation keep a fixed order by their bytes.
bool byName(const DirectoryEntry& a, const DirectoryEntry& b) {
    // Normalising first sorts a composed and a decomposed accent alike. Digits are compared as
    // characters, so "a10" comes before "a2".
    const std::string keyA = Text::nfc(a.name);
    const std::string keyB = Text::nfc(b.name);
    return keyA != keyB ? keyA < keyB : a.name < b.name;
}

}  // namespace

// The description is static, so it can be built for the base class before this object exists.
UnpackError::UnpackError(Reason reason, const Limits& limits)
    : std::runtime_error(description(reason, limits)), reason_(reason) {}

std::string UnpackError::description(Reason reason, const Limits& limits) {
    const std::string product(ProductNames::shown);
    const std::string tooMuch =
        ", more than " + product + " unpacks at once, so it's still in your inbox. " +
        "Try opening it in Files.";
    switch (reason) {
        case Reason::couldNotOpen:
            return product +
                   " couldn't open this zip, so it's still in your inbox. Try opening it in Files.";
        case Reason::empty:
            return "There was nothing inside this zip to file.";
        case Reason::tooManyEntries:
            return "This zip holds more than " + withThousands(limits.entries) +
                   " files and folders" + tooMuch;
        case Reason::tooLarge:
            return "This zip unpacks to more than " + sizeInWords(limits.bytes) + tooMuch;
        case Reason::tooCompressed:
            return "This zip unpacks to more than " + withThousands(limits.timesArchiveSize) +
                   " times its own size, as zips made to fill a disk do, so it's still in your "
                   "inbox.";
        case Reason::tooDeep:
            return "This zip holds folders more than " + withThousands(limits.depth) +
                   " levels deep, so it's still in your inbox. Try opening it in Files.";
        case Reason::nameClash:
            return "This zip holds a file and a folder of the same name, so it's still in your "
                   "inbox. Try opening it in Files.";
    }
    return {};
}

bool isZip(std::string_view path) {
    // Goes by the name alone, so a folder called "a.zip" passes too; callers that need a file
    // check the type themselves.
    return Text::lowercased(Path::extension(path)) == "zip";
}

bool isJunk(std::string_view entryPath) {
    std::size_t start = 0;
    std::string_view last;
    while (start <= entryPath.size()) {
        // At the last component no slash is found, so the end is the path's size and the next
        // start lies past it, which ends the loop.
        const std::size_t slash = std::min(entryPath.find('/', start), entryPath.size());
        const std::string_view component = entryPath.substr(start, slash - start);
        if (component == "__MACOSX") return true;
        // Empty components are passed over, so "a/.DS_Store/" still counts as clutter, while
        // ".DS_Store/b" does not.
        if (!component.empty()) last = component;
        start = slash + 1;
    }
    return last == ".DS_Store";
}

// Reads only the archive's listing and extracts nothing. An unreadable archive gives nothing, a
// readable one without files gives 0.
std::optional<int> fileCount(const std::string& zip) {
    const std::optional<std::vector<ZipArchive::Entry>> entries = ZipArchive::list(zip);
    if (!entries) return std::nullopt;
    return static_cast<int>(std::count_if(entries->begin(), entries->end(), [](const auto& entry) {
        return entry.kind == ZipArchive::EntryKind::file &&
               ZipArchive::safeComponents(entry.path) && !isJunk(entry.path);
    }));
}

std::vector<FilingEvent> unpack(const std::string& zip, const IndexedFolder& folder,
                                FileMover& mover, const Limits& limits) {
    // A fresh progress names no filed items and has no hook, so everything is filed. If the mover
    // throws, the events go with it; callers who need them pass their own progress.
    Progress progress;
    unpack(zip, folder, mover, progress, limits);
    return std::move(progress.events);
}

void unpack(const std::string& zip, const IndexedFolder& folder, FileMover& mover,
            Progress& progress, const Limits& limits) {
    // Cleared before anything can throw, so an early failure doesn't leave the previous attempt's
    // events behind.
    progress.events.clear();
    // An archive still being downloaded would unpack to what has arrived so far.
    mover.requireSettled(zip);
    const WorkFolder work;
    const std::optional<FileStatus> archive = files().status(zip);
    // An archive whose status can't be read counts as size 0 and gets the budget any archive may
    // use.
    Expansion expansion(work.path(), limits, archive ? archive->size : 0);
    if (!expansion.extract(zip, work.path())) throw UnpackError(UnpackError::Reason::couldNotOpen);
    // Clutter goes before the nested archives are opened, so none inside "__MACOSX" is expanded.
    removeJunk(work.path());
    expansion.openNestedZips(work.path(), 1);

    std::optional<std::vector<DirectoryEntry>> items = files().list(work.path());
    if (!items) {
        throw std::system_error(errno, std::generic_category(), "could not list what was unpacked");
    }
    std::sort(items->begin(), items->end(), byName);
    // Tested on the whole list, before filed items are skipped, so a retry with nothing left to do
    // isn't taken for an empty zip.
    if (items->empty()) throw UnpackError(UnpackError::Reason::empty);

    // Must come before the first filing: UnpackMemory finds filed items again through this
    // folder's path. It is called even when every item turns out to be filed already.
    if (progress.beforeFiling) progress.beforeFiling(work.path());
    for (const DirectoryEntry& item : *items) {
        if (progress.filedItems.contains(item.name)) continue;
        // Written whole by the expansion above: nothing else writes in the work folder.
        progress.events.push_back(mover.file(Path::appending(work.path(), item.name), folder,
                                             std::nullopt, std::nullopt,
                                             FileMover::SettleCheck::skipped));
        // Added only after the mover returned, so an item whose filing threw is tried again next
        // time. The name is the one in the work folder, which the next attempt compares with.
        progress.filedItems.insert(item.name);
    }
}

}  // namespace qv::ZipUnpacker
