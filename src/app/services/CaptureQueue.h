#pragma once
// The capture queue: the documents waiting to be filed, in order, the first being the current
// file; the mark of the waiting files the user handed over directly (which the capture filter
// lets through); and the Set-aside list of files the filter rejected or the user set aside. It
// decides how files enter (the watcher's catches, the files waiting at the last quit, recent
// files of the inbox folder, a hand-over, data dropped on the window and staged in the inbox
// folder, the file chooser, the Set-aside list) and how they leave without being filed (set
// aside, left, trashed). Every change of the queue and of the marks is handed to the preferences
// at once (which write it a moment later, off the main thread), so a crash loses no waiting file.
//
// What the current file shows and how a file is filed is its owner's business (the controller),
// told through signals that are emitted synchronously in the order the steps happen:
// `currentChanged` when the current file is to be started afresh, `arrivedBehind` when files
// joined behind it, `currentRewritten` when it was reported again with other content or its
// writer finished it. While a filing runs (`setFilingUnderWay`) arrivals join at the back and
// nothing leaves the queue on the user's word. It knows no QML beyond its uncreatable type: state
// is plain C++ with change signals.
//
// A file may be caught while it is still being written (a download held open by its writer, a
// copy under way). The queue tells whether the current file is (`currentBeingWritten`), so that
// nothing is read of it until it is finished; it hears of its writer closing it from the watcher
// (`noteFilesWritten`) and looks at it again every `writingCheckInterval` meanwhile, which also
// finds a writer the watcher cannot hear of.
//
// Threads: every member is called on the main thread; nothing here waits on other threads (only
// quick checks of the files named).

#include <QtQml/qqmlregistration.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileStamp.h"
#include "platform/Scheduler.h"
#include "services/Desktop.h"
#include "services/Preferences.h"
#include "support/Clock.h"

namespace qv {

class FileMover;

class CaptureQueue final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its capture queue at start-up.")

public:
    // A file the capture filter rejected or the user set aside, with the reason shown for it.
    // Each entry has its own id, also two entries for the same file and reason.
    struct SkippedFile {
        std::string id;
        std::string path;
        std::string reason;
        bool operator==(const SkippedFile&) const = default;
    };

    // The facilities the queue uses; those held by reference must outlive it.
    struct Environment {
        // The inbox folder: where dropped data is staged, and whose recent files are caught up
        // on at start-up.
        std::string inbox;
        std::shared_ptr<const Clock> clock;
        // Tells the files its own moves produced, which the watcher reports as new.
        std::shared_ptr<const FileMover> mover;
        // Whether the main window is active: files arriving then join at the back.
        const WindowHost& window;
        Trash& trash;
        FilePicker& picker;
        // Runs on the main thread; the looks at a current file still being written.
        Scheduler& scheduler;
    };

    // The Set-aside list keeps this many entries, newest first.
    static constexpr std::size_t skippedLimit = 12;
    // At start-up, files of the inbox folder modified within this window are caught.
    static constexpr std::chrono::seconds inboxCatchUpWindow{600};
    // How often a current file still being written is looked at again: its size grows on the
    // screen, and a writer the watcher does not hear of is found finished within this time.
    static constexpr std::chrono::milliseconds writingCheckInterval{1000};

    // Empty until `restore`; `preferences` must outlive it.
    CaptureQueue(Preferences& preferences, Environment environment, QObject* parent = nullptr);
    ~CaptureQueue() override;

    // --- What waits ---

    // The waiting files, current file first; no file twice.
    const std::vector<std::string>& files() const { return files_; }
    std::optional<std::string> currentFile() const;
    int length() const { return static_cast<int>(files().size()); }
    // The Set-aside list, newest first; `setAsideChanged` follows every change.
    const std::vector<SkippedFile>& recentlySkipped() const { return skipped_; }
    // True while the current file is still being written, as last looked at (`stampCurrent`,
    // then every `writingCheckInterval` and whenever it is reported again or written): what
    // is in it now is only a part.
    bool currentBeingWritten() const { return currentBeingWritten_; }
    // Whether the file at `path` is still being written now (FileMover::stillBeingWritten).
    bool stillBeingWritten(const std::string& path) const;

    // --- How files enter ---

    // The files waiting at the last quit that still exist, with their handed-over marks; at
    // start-up, before anything else enters.
    void restore();
    // Queues the regular files put directly into the inbox folder within the catch-up window,
    // in name order.
    void catchUpOnInbox();
    // What the watcher caught: the mover's own results (a filing into a folder inside a watched
    // folder, a put-back into Downloads) are left out, the rest is queued as not handed over.
    void catchNewFiles(std::vector<std::string> paths);
    // Catches files: drops those waiting already, sets aside what the capture filter rejects and
    // places the rest (at the back while a filing runs or the window is active and something
    // waits, else at the front). The current file reported again is looked at again as
    // `noteFilesWritten` does (a download renamed over its empty placeholder). A current file
    // that vanished meanwhile leaves the queue. `handedOver`: the user gave the files directly.
    void enqueue(const std::vector<std::string>& paths, bool handedOver);
    // Data dropped on the window: written to a new file of the inbox folder ("Dragged
    // document.pdf" for "pdf", else "Dragged image.<extension>", numbered when taken), where it
    // survives a restart, and queued as handed over. A failure to write it raises `dropNotKept`
    // and queues nothing.
    void enqueueDroppedData(const QByteArray& data, const QString& extension);
    // Asks the user for files and queues them as handed over; nothing on cancel.
    void pickFilesManually();
    // A file the user's own Undo put back where it came from, caught as `enqueue` catches a file
    // not handed over. While it waits it is marked as put back (`cameBackByUndo`): it came back
    // on the user's word, on the screen they acted on.
    void enqueuePutBack(const std::string& path);
    // Whether the waiting file came back by the user's own Undo (see `enqueuePutBack`).
    bool cameBackByUndo(const std::string& path) const;
    // Takes the entry off the Set-aside list and, when its file still exists, places it as an
    // arrival; nothing for an unknown id.
    void fileSkippedAnyway(const QString& skippedID);
    // Files whose writers closed them after writing. The current file among them is looked at
    // again: while it is still being written, `currentGrew` when it changed since the last
    // look; once finished, after it was being written or when it changed on disk since it was
    // read, `currentBeingWritten` turns false and `currentRewritten` is raised. Other files are
    // looked at when they become current.
    void noteFilesWritten(const std::vector<std::string>& paths);

    // --- How files leave without being filed (nothing while a filing runs) ---

    // The current file leaves the queue and joins the Set-aside list ("You set this aside")
    // unless it is listed already.
    void setAsideCurrent();
    // The current file leaves the queue; it stays where it is.
    void leaveCurrent();
    // The current file goes to the Trash and leaves the queue; when the Trash refuses it, it
    // stays current and `trashRefused` tells why.
    void trashCurrent();
    // Moves to the Trash those of `files` that still wait, in queue order: files gone from disk
    // leave the queue, files the Trash refused stay waiting and are reported through
    // `trashRefused`, and waiting files not among `files` (caught after the user was asked) are
    // left alone. Nothing when none of `files` waits.
    void trashWaiting(const std::vector<std::string>& files);
    void forgetSkipped(const QString& skippedID);
    void clearSkipped();

    // --- For the owner that files ---

    // The filed (or otherwise handled) files leave the queue; the others keep their order.
    void remove(const std::vector<std::string>& filed);
    // Empties the queue and the Set-aside list (starting over).
    void forgetAll();
    // Drops the waiting files gone from disk, except the one a filing is moving; true when the
    // queue changed.
    bool prune();
    // Saves the queue and the marks of the files still waiting; a list equal to the one this
    // queue saved last is not written again.
    void save();
    // Remembers the current file as it is now, to tell later whether it was rewritten, and
    // looks whether it is still being written (raising `currentWritingChanged` when that
    // changed); while it is, it is looked at again every `writingCheckInterval`.
    void stampCurrent();
    // While a filing or a batch runs: arrivals join at the back and the user's set aside,
    // leave and trash do nothing. `moving`: the file the filing moves now, which pruning keeps.
    void setFilingUnderWay(bool underWay, std::optional<std::string> moving = std::nullopt);

signals:
    // The waiting files changed (their number, order or the current file).
    void queueChanged();
    // The Set-aside list was replaced (also by an equal one).
    void setAsideChanged();
    // The current file is to be started afresh (it changed, or the queue changed under it);
    // `keepingWindowOpen`: the window stays open when nothing waits any more.
    void currentChanged(bool keepingWindowOpen);
    // Files joined behind the current file; the window may need to show.
    void arrivedBehind();
    // The current file was reported again with other content, or its writer finished it: what
    // was read of it is stale, or nothing was read of it yet.
    void currentRewritten();
    // `currentBeingWritten` changed.
    void currentWritingChanged();
    // The current file, still being written, changed since it was last looked at (it grew).
    void currentGrew();
    // The Trash refused waiting files; the problem line tells it.
    void trashRefused(const QString& problem);
    // Dropped data could not be kept; the problem line tells it.
    void dropNotKept(const QString& problem);

private:
    void enqueue(const std::vector<std::string>& paths,
                 const std::function<bool(const std::string&)>& handedOver);
    bool arrivalsGoToTheFront() const;
    void setFiles(std::vector<std::string> paths);
    void placeArrivals(const std::vector<std::string>& paths);
    void noteSkipped(const std::string& path, const std::string& reason);
    void setSkipped(std::vector<SkippedFile> entries);
    // Looks at the current file again (see `noteFilesWritten`).
    void lookAtCurrentAgain();
    // Looks whether the current file is still being written (`currentBeingWritten`), looking
    // again every `writingCheckInterval` while it is.
    void lookWhetherCurrentIsWritten();
    void setCurrentBeingWritten(bool writing);
    // Looks at the current file again `writingCheckInterval` from now, instead of any look
    // planned before.
    void scheduleWritingCheck();
    void cancelWritingCheck();

    Preferences& preferences_;
    Environment environment_;
    std::vector<std::string> files_;
    std::vector<SkippedFile> skipped_;
    std::set<std::string> handedOver_;       // the waiting files the user handed over
    std::set<std::string> putBack_;          // the waiting files the user's Undo put back
    std::optional<std::string> arrivingByUndo_;  // the file `enqueuePutBack` is placing
    std::optional<FileStamp> currentStamp_;  // the current file as it was when it was read
    std::optional<FileStamp> lookedAtStamp_;  // ... and as it was when last looked at
    bool currentBeingWritten_ = false;
    std::optional<Scheduler::TaskID> writingCheck_;
    bool filingUnderWay_ = false;
    std::optional<std::string> movingFile_;  // the file a filing moves now
    // The lists as this queue last saved them; none before its first save.
    std::optional<std::vector<std::string>> savedFiles_;
    std::optional<std::vector<std::string>> savedHandedOver_;
};

}  // namespace qv
