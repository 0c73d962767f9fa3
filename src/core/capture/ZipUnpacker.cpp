#include "capture/ZipUnpacker.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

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

constexpr int deepestLevel = 3;

const FileSystem& files() {
    return *FileSystem::local();
}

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
    ~WorkFolder() { files().removeAll(path_); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void removeJunk(const std::string& folder) {
    const std::vector<std::string> junk =
        files().walk(folder, [](const std::string&, const DirectoryEntry& item) {
            if (item.name == "__MACOSX") return WalkStep{true, false};
            return WalkStep{item.name == ".DS_Store", true};
        });
    for (const std::string& item : junk) files().removeAll(item);
}

void openNestedZips(const std::string& folder, int depth, ZipArchive::Budget& budget) {
    if (depth > deepestLevel) return;
    const std::vector<std::string> archives =
        files().walk(folder, [](const std::string& path, const DirectoryEntry& item) {
            if (Bundles::isBundle(path)) return WalkStep{false, false};
            return WalkStep{item.type == EntryType::file && isZip(path), true};
        });
    for (const std::string& archive : archives) {
        const std::string parent = Path::parent(archive);
        const std::string base = Path::removingExtension(Path::lastComponent(archive));
        const std::string expanded =
            Path::appending(parent, files().freeName(parent, base, /*keepExtension=*/false));
        if (files().makeFolder(expanded)) continue;
        switch (ZipArchive::extract(archive, expanded, budget)) {
            case ZipArchive::Outcome::extracted:
                files().removeAll(archive);
                removeJunk(expanded);
                openNestedZips(expanded, depth + 1, budget);
                break;
            case ZipArchive::Outcome::failed:
                // A damaged inner archive is filed as the file it is.
                files().removeAll(expanded);
                break;
            case ZipArchive::Outcome::overBudget:
                throw UnpackError(UnpackError::Reason::tooLarge);
        }
    }
}

// Names in code-point order; names equal after normalisation keep a fixed order by their bytes.
bool byName(const DirectoryEntry& a, const DirectoryEntry& b) {
    const std::string keyA = Text::nfc(a.name);
    const std::string keyB = Text::nfc(b.name);
    return keyA != keyB ? keyA < keyB : a.name < b.name;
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

    std::optional<std::vector<DirectoryEntry>> items = files().list(work.path());
    if (!items) {
        throw std::system_error(errno, std::generic_category(), "could not list what was unpacked");
    }
    std::sort(items->begin(), items->end(), byName);
    if (items->empty()) throw UnpackError(UnpackError::Reason::empty);

    for (const DirectoryEntry& item : *items) {
        if (progress.filedItems.contains(item.name)) continue;
        progress.events.push_back(mover.file(Path::appending(work.path(), item.name), folder));
        progress.filedItems.insert(item.name);
    }
}

}  // namespace qv::ZipUnpacker
