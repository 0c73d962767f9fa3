#include "capture/ZipUnpacker.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "capture/FileMover.h"
#include "model/Bundles.h"
#include "platform/TemporaryItems.h"
#include "platform/ZipArchive.h"
#include "support/Path.h"
#include "support/ProductNames.h"
#include "support/Text.h"
#include "support/Uuid.h"

namespace qv::ZipUnpacker {
namespace {

namespace fs = std::filesystem;

constexpr int deepestLevel = 3;

// Removes the work folder when unpacking ends, however it ends.
class WorkFolder {
public:
    WorkFolder() {
        const std::optional<std::string> made = TemporaryItems::createPrivateFolder(
            std::string(ProductNames::onDisk) + "Unzip-" + makeUuid());
        if (!made) {
            throw std::system_error(errno, std::generic_category(),
                                    "could not create the folder to unpack into");
        }
        path_ = *made;
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What a walk does with one item: whether to collect it, whether to look inside it.
struct Visit {
    bool collect = false;
    bool descend = true;
};

// The items below `folder` that `visit` collects, in the order walked (hidden items included,
// links not followed). Empty when the folder cannot be listed; a walk error ends it early.
template <typename Visitor>
std::vector<fs::path> collectBelow(const std::string& folder, Visitor visit) {
    std::vector<fs::path> collected;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const Visit decision = visit(*walk);
        if (decision.collect) collected.push_back(walk->path());
        if (!decision.descend) walk.disable_recursion_pending();
    }
    return collected;
}

void removeJunk(const std::string& folder) {
    const std::vector<fs::path> junk = collectBelow(folder, [](const fs::directory_entry& item) {
        const std::string name = item.path().filename().native();
        if (name == "__MACOSX") return Visit{true, false};
        return Visit{name == ".DS_Store", true};
    });
    for (const fs::path& item : junk) {
        std::error_code ignored;
        fs::remove_all(item, ignored);
    }
}

void openNestedZips(const std::string& folder, int depth, ZipArchive::Budget& budget) {
    if (depth > deepestLevel) return;
    const std::vector<fs::path> archives =
        collectBelow(folder, [](const fs::directory_entry& item) {
            if (Bundles::isBundle(item.path().native())) return Visit{false, false};
            std::error_code unreadable;
            const bool regular = item.is_regular_file(unreadable);
            return Visit{!unreadable && regular && isZip(item.path().native()), true};
        });
    for (const fs::path& archive : archives) {
        const std::string parent = archive.parent_path().native();
        const std::string base = Path::removingExtension(archive.filename().native());
        const std::string expanded = Path::appending(parent, freeName(base, parent));
        std::error_code cannotCreate;
        if (!fs::create_directory(expanded, cannotCreate) || cannotCreate) continue;
        switch (ZipArchive::extract(archive.native(), expanded, budget)) {
            case ZipArchive::Outcome::extracted: {
                std::error_code ignored;
                fs::remove(archive, ignored);
                removeJunk(expanded);
                openNestedZips(expanded, depth + 1, budget);
                break;
            }
            case ZipArchive::Outcome::failed: {
                // A damaged inner archive is filed as the file it is.
                std::error_code ignored;
                fs::remove_all(expanded, ignored);
                break;
            }
            case ZipArchive::Outcome::overBudget:
                throw UnpackError(UnpackError::Reason::tooLarge);
        }
    }
}

// Names in code-point order; names equal after normalisation keep a fixed order by their bytes.
bool byName(const fs::path& a, const fs::path& b) {
    const std::string nameA = a.filename().native();
    const std::string nameB = b.filename().native();
    const std::string keyA = Text::nfc(nameA);
    const std::string keyB = Text::nfc(nameB);
    return keyA != keyB ? keyA < keyB : nameA < nameB;
}

}  // namespace

UnpackError::UnpackError(Reason reason)
    : std::runtime_error(description(reason)), reason_(reason) {}

std::string UnpackError::description(Reason reason) {
    switch (reason) {
        case Reason::couldNotOpen:
            return std::string(ProductNames::shown) +
                   " couldn't open this zip, so it's still in your inbox. Try opening it in Files.";
        case Reason::empty:
            return "There was nothing inside this zip to file.";
        case Reason::tooLarge:
            return "This zip holds more than " + std::string(ProductNames::shown) +
                   " can safely unpack, so it's still in your inbox.";
    }
    return {};
}

bool isZip(std::string_view path) {
    return Text::lowercased(Path::extension(path)) == "zip";
}

bool isJunk(std::string_view entryPath) {
    std::size_t start = 0;
    std::string_view last;
    while (start <= entryPath.size()) {
        const std::size_t slash = std::min(entryPath.find('/', start), entryPath.size());
        const std::string_view component = entryPath.substr(start, slash - start);
        if (component == "__MACOSX") return true;
        if (!component.empty()) last = component;
        start = slash + 1;
    }
    return last == ".DS_Store";
}

std::optional<int> fileCount(const std::string& zip) {
    const std::optional<std::vector<ZipArchive::Entry>> entries = ZipArchive::list(zip);
    if (!entries) return std::nullopt;
    return static_cast<int>(std::count_if(entries->begin(), entries->end(), [](const auto& entry) {
        return entry.kind == ZipArchive::EntryKind::file &&
               ZipArchive::safeComponents(entry.path) && !isJunk(entry.path);
    }));
}

std::string freeName(const std::string& base, const std::string& folder) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(Path::appending(folder, base), error))) return base;
    for (int counter = 2;; ++counter) {
        const std::string candidate = base + " " + std::to_string(counter);
        if (!fs::exists(fs::symlink_status(Path::appending(folder, candidate), error))) {
            return candidate;
        }
    }
}

std::vector<FilingEvent> unpack(const std::string& zip, const IndexedFolder& folder,
                                FileMover& mover, const Limits& limits) {
    Progress progress;
    unpack(zip, folder, mover, progress, limits);
    return std::move(progress.events);
}

void unpack(const std::string& zip, const IndexedFolder& folder, FileMover& mover,
            Progress& progress, const Limits& limits) {
    progress.events.clear();
    const WorkFolder work;
    ZipArchive::Budget budget{limits.bytes, limits.entries};
    switch (ZipArchive::extract(zip, work.path(), budget)) {
        case ZipArchive::Outcome::extracted:
            break;
        case ZipArchive::Outcome::failed:
            throw UnpackError(UnpackError::Reason::couldNotOpen);
        case ZipArchive::Outcome::overBudget:
            throw UnpackError(UnpackError::Reason::tooLarge);
    }
    removeJunk(work.path());
    openNestedZips(work.path(), 1, budget);

    std::vector<fs::path> items;
    for (const fs::directory_entry& item : fs::directory_iterator(work.path())) {
        items.push_back(item.path());
    }
    std::sort(items.begin(), items.end(), byName);
    if (items.empty()) throw UnpackError(UnpackError::Reason::empty);

    for (const fs::path& item : items) {
        const std::string name = item.filename().native();
        if (progress.filedItems.contains(name)) continue;
        progress.events.push_back(mover.file(item.native(), folder));
        progress.filedItems.insert(name);
    }
}

}  // namespace qv::ZipUnpacker
