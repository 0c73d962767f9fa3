// Put-back: a filing's file returns to where it came from, moved off the main thread, and the
// history records it.

#include <algorithm>
#include <exception>

#include "bridge/PathText.h"
#include "platform/FileChecks.h"
#include "platform/TemporaryItems.h"
#include "services/Filing.h"
#include "support/Path.h"
#include "support/ProductNames.h"

namespace qv {
namespace {

// True for a folder the program made for itself in the temporary folder (an unpacked zip, or
// data dropped by an earlier version): what came from there has no home there to go back to, so
// it goes to Downloads, where the user looks for what they just got.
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

void Filing::undo(FilingEvent event, std::function<void(std::optional<QString>)> done) {
    if (!putBacksUnderWay_.insert(event.id).second) return;
    // `event` is a copy: the history it may have come from changes meanwhile.
    FilingEvent filed = event;
    if (isOwnTemporaryFolder(Path::parent(event.originalPath))) {
        filed.originalPath = Path::appending(environment_.folders.downloads,
                                             Path::lastComponent(event.originalPath));
    }
    struct PutBack {
        std::optional<FilingEvent> event;
        std::string problem;
    };
    runInBackground(
        [filed, mover = services_.mover] {
            PutBack putBack;
            try {
                putBack.event = mover->undo(filed);
            } catch (const std::exception& error) {
                putBack.problem = error.what();
            }
            return putBack;
        },
        [this, id = event.id, done = std::move(done)](PutBack putBack) {
            putBacksUnderWay_.erase(id);
            if (!putBack.event) {
                const QString problem = QStringLiteral("Couldn't undo: %1")
                                            .arg(QString::fromStdString(putBack.problem));
                showStatus(problem);
                if (done) done(problem);
                return;
            }
            std::vector<FilingEvent> events = recentEvents();
            events.insert(events.begin(), *putBack.event);
            setRecentEvents(std::move(events));
            const std::string& back = putBack.event->movedToPath;
            showStatus(QStringLiteral("Moved back to %1")
                           .arg(toQString(Path::lastComponent(Path::parent(back)))));
            if (lastUndoable_ && lastUndoable_->id == id) lastUndoable_ = std::nullopt;
            if (done) done(std::nullopt);
            // The watcher takes the file for the program's own move; it lands there all the same.
            const std::vector<std::string> watched = watching_.watchedFolders();
            if (watching_.isWatching() &&
                std::any_of(watched.begin(), watched.end(), [&](const std::string& folder) {
                    return Path::isInside(back, folder);
                }))
                queue_.enqueuePutBack(back);
        });
}

}  // namespace qv
