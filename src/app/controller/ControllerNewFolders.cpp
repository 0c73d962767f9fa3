// New folders: the typed path checked and cleaned, the folders made on disk at the top of a place
// or inside a folder, every new level added to the index at once, and the current file filed
// into the deepest one when asked.

#include <algorithm>
#include <exception>
#include <filesystem>

#include "controller/AppController.h"
#include "controller/LiveScan.h"
#include "controller/PathText.h"
#include "places/FolderPaths.h"
#include "platform/FileChecks.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {
namespace {

// A typed folder path made safe, or why it is refused.
struct TypedPath {
    std::string relative;
    // Set only when the path is refused; `relative` is empty then.
    std::optional<QString> problem;
};

// The typed text as a relative path that stays inside the folder it is made in: a path from the
// top of the disk, a "." or ".." part, and a part with no name left (between two "/", or made of
// characters a name cannot hold) are refused. "/" at the end is allowed; each part is cleaned as
// FolderPaths cleans it.
TypedPath checkedPath(std::string_view typed) {
    const std::string trimmed(Text::trimmedBlanks(typed));
    if (trimmed.starts_with('/'))
        return {{}, QStringLiteral("Type a folder name, not a path from the top of the disk.")};
    std::vector<std::string> parts;
    // Splits at each "/" and keeps empty parts: "Work//Bills/" gives "Work", "", "Bills" and "".
    // The last part has no slash after it, and `substr` with `npos` takes all that is left.
    for (std::size_t start = 0;;) {
        const std::size_t slash = trimmed.find('/', start);
        parts.push_back(trimmed.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    while (!parts.empty() && Text::trimmedBlanks(parts.back()).empty()) parts.pop_back();
    // Only empty parts at the end have been dropped, so "Work/" passes as "Work", while blank text
    // leaves nothing and is refused here. An empty part in the middle is still in the list for the
    // loop below to refuse.
    if (parts.empty()) return {{}, QStringLiteral("Enter a folder name.")};

    std::vector<std::string> names;
    for (const std::string& part : parts) {
        // Blanks come off before the test, so " .. " is refused like "..", which would lead out of
        // the base folder.
        const std::string bare(Text::trimmedBlanks(part));
        if (bare == "." || bare == "..")
            return {{}, QStringLiteral("A folder can't be named \".\" or \"..\".")};
        // Parts are cleaned one by one, so a part that loses its whole name is noticed instead of
        // vanishing from the path.
        std::string name = FolderPaths::sanitizedRelativePath(part);
        if (name.empty()) {
            return {{},
                    parts.size() == 1 ? QStringLiteral("Enter a folder name.")
                                      : QStringLiteral("Each folder in the path needs a name.")};
        }
        names.push_back(std::move(name));
    }
    return {Text::joined(names, "/"), std::nullopt};
}

}  // namespace

// The user's own files in Google Drive lie in "My Drive" below the top of the drive, so a place at
// "/G" gives "/G/My Drive". The disk is asked first: a place without that folder, and a place of
// another kind, is its own base.
std::string AppController::writableBase(const CloudRoot& place) {
    if (place.kind == CloudProviderKind::googleDrive) {
        const std::string myDrive = Path::appending(place.path, "My Drive");
        if (FileChecks::isDirectory(myDrive)) return myDrive;
    }
    return place.path;
}

std::optional<IndexedFolder> AppController::createFolderAndFile(const std::string& typed,
                                                                const CloudRoot& place,
                                                                bool fileIt) {
    // Checked before anything is made, so a request to file with no current file leaves no new
    // folder behind.
    if (fileIt && !currentFile()) return std::nullopt;
    const TypedPath checked = checkedPath(typed);
    if (checked.problem) {
        reportProblem(*checked.problem);
        return std::nullopt;
    }
    return makeFolders(checked.relative, writableBase(place), place, fileIt);
}

std::optional<IndexedFolder> AppController::createFolderAndFile(const std::string& typed,
                                                                const IndexedFolder& parent,
                                                                bool fileIt) {
    // From here on the adopted folder counts, not `parent`: its `rootID` finds the place and its
    // path is the base.
    const std::optional<IndexedFolder> adopted = adoptDestination(parent);
    if (!adopted) return std::nullopt;
    if (fileIt && !currentFile()) return std::nullopt;
    const TypedPath checked = checkedPath(typed);
    if (checked.problem) {
        reportProblem(*checked.problem);
        return std::nullopt;
    }
    const auto place = std::find_if(roots().begin(), roots().end(), [&](const CloudRoot& root) {
        return root.id == adopted->rootID;
    });
    if (place == roots().end()) {
        reportProblem(QStringLiteral("Couldn't resolve the drive for that folder."));
        return std::nullopt;
    }
    // The base is the parent folder itself; `writableBase` matters only for folders made at the
    // top of a place.
    return makeFolders(checked.relative, adopted->path, *place, fileIt);
}

QString AppController::createFolderInPlace(const QString& typed, const QString& placeID,
                                           bool fileIt) {
    const std::string id = toPath(placeID);
    const auto place = std::find_if(roots().begin(), roots().end(),
                                    [&](const CloudRoot& root) { return root.id == id; });
    if (place == roots().end()) {
        reportProblem(QStringLiteral("Couldn't resolve the drive for that folder."));
        return {};
    }
    const auto made = createFolderAndFile(typed.toStdString(), *place, fileIt);
    // The caller gets the id of the deepest folder, or an empty string when nothing was made or
    // indexed.
    return made ? toQString(made->id) : QString();
}

QString AppController::createFolderInside(const QString& typed, const QString& parentID,
                                          bool fileIt) {
    const auto made =
        createFolderAndFile(typed.toStdString(), folderForPath(toPath(parentID)), fileIt);
    return made ? toQString(made->id) : QString();
}

std::optional<IndexedFolder> AppController::makeFolders(const std::string& relative,
                                                        const std::string& base,
                                                        const CloudRoot& place, bool fileIt) {
    std::error_code error;
    // Levels that exist already are no error, so typing a known path simply leads to its deepest
    // folder. With the error code a failure is reported instead of thrown; levels made before the
    // failure stay on disk.
    std::filesystem::create_directories(Path::appending(base, relative), error);
    if (error) {
        reportProblem(QStringLiteral("Couldn't create folder: %1")
                          .arg(QString::fromStdString(error.message())));
        return std::nullopt;
    }
    std::optional<IndexedFolder> deepest = indexCreatedFolders(relative, base, place);
    if (!deepest) return std::nullopt;
    // Only the deepest folder counts as recent, not the levels above it. It is recorded before the
    // signal, so that listeners read the new list.
    settings().recordRecentFolder(deepest->id, recentFoldersLimit);
    emit filingChoicesChanged();
    // Filing comes last because the folder must by then exist on disk and have its row in the
    // index.
    if (fileIt) fileCurrent(*deepest);
    return deepest;
}

std::optional<IndexedFolder> AppController::indexCreatedFolders(const std::string& relative,
                                                                const std::string& base,
                                                                const CloudRoot& place) {
    // Levels run from the top down, so the last one handled is the deepest: "Work/Bills" in "/D"
    // gives "/D/Work", then "/D/Work/Bills".
    std::optional<IndexedFolder> deepest;
    for (const std::string& level : FolderPaths::levels(relative, base)) {
        const auto known =
            std::find_if(folders_.begin(), folders_.end(),
                         [&](const IndexedFolder& folder) { return folder.id == level; });
        if (known != folders_.end()) {
            // A folder already in the index keeps its row, with whatever it has learned; a fresh
            // row would overwrite that.
            deepest = *known;
            continue;
        }
        IndexedFolder row = makeIndexedFolder(level, place);
        try {
            store().upsertFolder(row);
        } catch (const std::exception&) {
            // The place's next read stores it.
        }
        // Done even when the store failed, so the folder can be chosen at once. It must come
        // before the row is moved from on the next line.
        appendFolder(row);
        deepest = std::move(row);
    }
    return deepest;
}

IndexedFolder AppController::makeIndexedFolder(const std::string& path,
                                               const CloudRoot& place) const {
    const std::vector<std::string> below = LiveScan::componentsBelow(path, place);
    // The depth is the number of levels below the place, and at least 1 even if the path has none.
    IndexedFolder folder =
        LiveScan::foundFolder(path, place, std::max(1, static_cast<int>(below.size())));
    // For "Work/Bills" below the place the profile is "Bills. Work Bills"; with no levels below,
    // the name is used twice. The embedding is made from this text, so the profile must be
    // complete first.
    folder.profile = folder.name + ". " + (below.empty() ? folder.name : Text::joined(below, " "));
    folder.embedding = services_.embedder->embed(folder.profile);
    return folder;
}

}  // namespace qv
