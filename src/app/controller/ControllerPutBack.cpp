// Put-back: a filing's file returns to where it came from, and the history records it.

#include <algorithm>
#include <exception>

#include "controller/AppController.h"
#include "controller/PathText.h"
#include "platform/FileChecks.h"
#include "platform/TemporaryItems.h"
#include "support/Path.h"
#include "support/ProductNames.h"

namespace qv {
namespace {

// True for a folder the program made for itself in the temporary folder (dropped data, an
// unpacked zip): what came from there has no home there to go back to, so it goes to Downloads,
// where the user looks for what they just got.
bool isOwnTemporaryFolder(const std::string& folder) {
    const std::string name = Path::lastComponent(folder);
    if (!name.starts_with(ProductNames::dropFolderPrefix) &&
        !name.starts_with(ProductNames::unzipFolderPrefix)) {
        return false;
    }
    // Those folders are made with their links resolved.
    const std::string temporary = TemporaryItems::temporaryDirectory();
    return Path::parent(folder) == FileChecks::resolved(temporary).value_or(temporary);
}

}  // namespace

void AppController::undo(FilingEvent event) {
    // `event` is a copy: the history it may have come from changes below.
    FilingEvent filed = event;
    if (isOwnTemporaryFolder(Path::parent(event.originalPath))) {
        filed.originalPath =
            Path::appending(environment_.folders.downloads, Path::lastComponent(event.originalPath));
    }
    FilingEvent putBack;
    try {
        putBack = mover().undo(filed);
    } catch (const std::exception& error) {
        reportProblem(
            QStringLiteral("Couldn't undo: %1").arg(QString::fromStdString(error.what())));
        return;
    }
    std::vector<FilingEvent> events = recentEvents();
    events.insert(events.begin(), putBack);
    eventsModel_.reset(std::move(events));
    setStatus(QStringLiteral("Moved back to %1")
                  .arg(toQString(Path::lastComponent(Path::parent(putBack.movedToPath)))));
    setFilingProblem(std::nullopt);
    if (lastUndoable_ && lastUndoable_->id == event.id) setLastUndoable(std::nullopt);
}

void AppController::undoEvent(const QString& eventID) {
    const std::string id = eventID.toStdString();
    const auto matches = [&](const FilingEvent& event) { return event.id == id; };
    const auto& recent = recentEvents();
    if (const auto found = std::find_if(recent.begin(), recent.end(), matches);
        found != recent.end()) {
        undo(*found);
        return;
    }
    try {
        const std::int64_t stored =
            store().eventCount(FilingAction::filed) + store().eventCount(FilingAction::undone);
        for (const FilingEvent& event : store().recentEvents(stored)) {
            if (matches(event)) {
                undo(event);
                return;
            }
        }
    } catch (const std::exception& error) {
        reportProblem(
            QStringLiteral("Couldn't undo: %1").arg(QString::fromStdString(error.what())));
    }
}

}  // namespace qv
