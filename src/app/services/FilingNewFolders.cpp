// New folders: the typed path checked and cleaned, the folders made on disk at the top of a place
// or inside a folder, every new level added to the index at once, and the current file filed
// into the deepest one when asked.

#include <algorithm>
#include <exception>
#include <system_error>

#include "bridge/PathText.h"
#include "places/FolderPaths.h"
#include "places/LiveScan.h"
#include "places/NewFolderPath.h"
#include "platform/FileChecks.h"
#include "platform/FileSystem.h"
#include "services/Filing.h"
#include "support/FailureLog.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {
namespace {

// The pointer leads into the given list, so it is good only while that list stays unchanged. Null
// means no place has the id.
const CloudRoot* placeWithID(const std::vector<CloudRoot>& places, const std::string& id) {
    const auto place = std::find_if(places.begin(), places.end(),
                                    [&](const CloudRoot& root) { return root.id == id; });
    return place == places.end() ? nullptr : &*place;
}

}  // namespace

// Picks the folder that top-level new folders go into. A Google Drive place at /G that holds a "My
// Drive" folder gives /G/My Drive; without that folder, or for another kind of place, it is the
// place's own path.
std::string Filing::writableBase(const CloudRoot& place) {
    if (place.kind == CloudProviderKind::googleDrive) {
        const std::string myDrive = Path::appending(place.path, "My Drive");
        if (FileChecks::isDirectory(myDrive)) return myDrive;
    }
    return place.path;
}

// Looks at the disk each time. Existence is asked first, so that a missing folder is told as gone
// and not as one that refuses new folders.
std::optional<QString> Filing::newFolderBaseProblem(const std::string& base) {
    if (!FileChecks::isDirectory(base)) return goneProblem();
    if (!FileChecks::isWritableDirectory(base))
        return QStringLiteral("New folders can't be made in that folder.");
    return std::nullopt;
}

// Empty when the parent's `rootID` matches none of the index's places.
std::optional<std::string> Filing::newFolderBase(const IndexedFolder& parent) const {
    const CloudRoot* place = placeWithID(index_.roots(), parent.rootID);
    if (!place) return std::nullopt;
    // A place's own folder takes new folders where the place does.
    return parent.path == place->path ? writableBase(*place) : parent.path;
}

std::nullopt_t Filing::refuseNewFolder(const QString& problem) {
    reportProblem(problem);
    newFolderProblem_ = problem;
    return std::nullopt;
}

// The old problem is cleared first, so `newFolderProblem_` tells about this call alone. With
// `fileIt` set and no current file the call ends quietly, before the typed text is checked or a
// folder is made.
std::optional<IndexedFolder> Filing::createFolderAndFile(const std::string& typed,
                                                         const CloudRoot& place, bool fileIt) {
    newFolderProblem_.reset();
    if (fileIt && !currentFile()) return std::nullopt;
    const NewFolderPath::Checked checked = NewFolderPath::checked(typed);
    if (checked.problem) return refuseNewFolder(QString::fromStdString(*checked.problem));
    return makeFolders(checked.relative, writableBase(place), place, fileIt);
}

std::optional<IndexedFolder> Filing::createFolderAndFile(const std::string& typed,
                                                         const IndexedFolder& parent, bool fileIt) {
    newFolderProblem_.reset();
    // Adopting comes before the place lookup below, because it can add a new place to the index.
    // The lookup then goes by the adopted row's `rootID`, not by the one the caller passed.
    const std::optional<IndexedFolder> adopted = adopt(parent);
    if (!adopted) return refuseNewFolder(goneProblem());
    if (fileIt && !currentFile()) return std::nullopt;
    const NewFolderPath::Checked checked = NewFolderPath::checked(typed);
    if (checked.problem) return refuseNewFolder(QString::fromStdString(*checked.problem));
    const CloudRoot* place = placeWithID(index_.roots(), adopted->rootID);
    if (!place)
        return refuseNewFolder(QString::fromStdString(NewFolderPath::unknownDriveProblem()));
    // The base can't be empty here: `newFolderBase` looks up the same `rootID` in the same places,
    // and that lookup has just succeeded.
    return makeFolders(checked.relative, *newFolderBase(*adopted), *place, fileIt);
}

// Makes the folders first and indexes them only when each one is there. If a later level fails,
// the levels already made stay on the disk, and none of them is added to the index by this call.
std::optional<IndexedFolder> Filing::makeFolders(const std::string& relative,
                                                 const std::string& base, const CloudRoot& place,
                                                 bool fileIt) {
    if (const std::optional<QString> problem = newFolderBaseProblem(base))
        return refuseNewFolder(*problem);
    // Level by level, so that an item on the way that is a link (or a file) stops the making
    // instead of leading it out of the chosen folder.
    const std::shared_ptr<const FileSystem> files = FileSystem::local();
    for (const std::string& level : FolderPaths::levels(relative, base)) {
        const std::error_code error = files->makeFolder(level);
        // An item that already exists is no error yet, since the typed path may start with folders
        // that are there. The check below then tells a real folder from a link or a file.
        if (error && error != std::errc::file_exists) {
            return refuseNewFolder(QStringLiteral("Couldn't create folder: %1")
                                       .arg(QString::fromStdString(error.message())));
        }
        if (!files->isFolder(level)) {
            return refuseNewFolder(
                QStringLiteral(
                    "Couldn't create folder: \u201C%1\u201D is a link or a file, not a folder.")
                    .arg(toQString(Path::lastComponent(level))));
        }
    }
    std::optional<IndexedFolder> deepest = indexCreatedFolders(relative, base, place);
    if (!deepest) return std::nullopt;
    settings().recordRecentFolder(deepest->id, recentFoldersLimit);
    suggestions_.noteFilingChoicesChanged();
    // The deepest folder has its row in the index by now, so `fileCurrent` adopts it by its id and
    // needs no new place for it.
    if (fileIt) fileCurrent(*deepest);
    return deepest;
}

// Walks the same levels as the making did, and each one replaces `deepest`, so the last level is
// what comes back. It is empty only when there was no level at all.
std::optional<IndexedFolder> Filing::indexCreatedFolders(const std::string& relative,
                                                         const std::string& base,
                                                         const CloudRoot& place) {
    std::optional<IndexedFolder> deepest;
    for (const std::string& level : FolderPaths::levels(relative, base)) {
        const auto known =
            std::find_if(index_.folders().begin(), index_.folders().end(),
                         [&](const IndexedFolder& folder) { return folder.id == level; });
        // A level that is already indexed keeps its row, with its counters and profile, and gets
        // no second one.
        if (known != index_.folders().end()) {
            deepest = *known;
            continue;
        }
        IndexedFolder row = makeIndexedFolder(level, place);
        try {
            store().upsertFolder(row);
        } catch (const std::exception& error) {
            // The place's next read stores it.
            logFailure("Couldn't store a new folder", error);
        }
        // Added even when the store refused the row, so the folder can be used at once. The row is
        // copied here because the next step moves it away.
        index_.appendFolder(row);
        deepest = std::move(row);
    }
    return deepest;
}

// Builds a row without storing or adding it; the callers do both. For a folder named Taxes with
// the components Work and Taxes below its place, the count passed on is 2 and the profile is
// "Taxes. Work Taxes". With no components the count is 1 and the profile is "Taxes. Taxes". The
// embedding is computed from the profile, so the profile has to be complete first.
IndexedFolder Filing::makeIndexedFolder(const std::string& path, const CloudRoot& place) const {
    const std::vector<std::string> below = LiveScan::componentsBelow(path, place);
    IndexedFolder folder =
        LiveScan::foundFolder(path, place, std::max(1, static_cast<int>(below.size())));
    folder.profile = folder.name + ". " + (below.empty() ? folder.name : Text::joined(below, " "));
    folder.embedding = services_.embedder->embed(folder.profile);
    return folder;
}

}  // namespace qv
