#pragma once
// The Inbox screen's state, texts and actions; InboxScreen.qml and its pieces only lay them out.
//
// The screen shows exactly one of four things, tested in this order: a busy view while a batch
// is filed, a file shrunk, moved or a zip unpacked; the Filed screen while no file waits and the last
// filing's summary shows; the empty Inbox while no file waits; else the filing view, a header over
// the document column and the mode column. The mode column shows the decision panel (the folder
// palette and the action circles), the folder browser or the new-folder pane; the two panes come
// in through `mode` and the start folders kept here, and report back through the pane calls.
//
// When another file becomes current (not for the file current when the model got its
// services), the per-file state starts afresh: deciding, the rename editor closed, no start
// folders, the palette's text and highlight cleared, and the search field asks for the focus. It
// asks for it too whenever the rename editor closes (a name used, Cancel, Escape), so that the
// keyboard never stays with a field that is gone.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "models/FolderPaletteModel.h"
#include "models/SubjectNameModel.h"
#include "models/Thumbnails.h"
#include "services/CaptureQueue.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/Suggestions.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class InboxScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::FolderIndex* folderIndex READ folderIndex WRITE setFolderIndex
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue WRITE setCaptureQueue
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Suggestions* suggestions READ suggestions WRITE setSuggestions
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Filing* filing READ filing WRITE setFiling NOTIFY servicesChanged)
    Q_PROPERTY(qv::Preferences* preferences READ preferences WRITE setPreferences
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Thumbnails* thumbnails READ thumbnails WRITE setThumbnails
                   NOTIFY thumbnailsChanged)
    Q_PROPERTY(qv::FolderPaletteModel* palette READ palette CONSTANT)
    Q_PROPERTY(qv::SubjectNameModel* subject READ subject CONSTANT)

    // The state switch.
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString busyTitle READ busyTitle NOTIFY stateChanged)
    Q_PROPERTY(QString busyDetail READ busyDetail NOTIFY stateChanged)

    // The filing view's header and mode column.
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(QString browseStartID READ browseStartID NOTIFY modeChanged)
    Q_PROPERTY(QString newFolderParentID READ newFolderParentID NOTIFY modeChanged)
    Q_PROPERTY(bool browseNearGuess READ browseNearGuess NOTIFY modeChanged)
    Q_PROPERTY(bool renaming READ renaming WRITE setRenaming NOTIFY renamingChanged)

    // The decision panel.
    Q_PROPERTY(bool filesAll READ filesAll NOTIFY decisionChanged)
    Q_PROPERTY(QString question READ question NOTIFY decisionChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY decisionChanged)
    Q_PROPERTY(QString deleteAllTitle READ deleteAllTitle NOTIFY decisionChanged)
    Q_PROPERTY(bool confirmingDeleteAll READ confirmingDeleteAll NOTIFY confirmingChanged)
    Q_PROPERTY(QString deleteAllQuestion READ deleteAllQuestion NOTIFY confirmingChanged)
    Q_PROPERTY(QString deleteAllMessage READ deleteAllMessage CONSTANT)

    // The action circles.
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY actionsChanged)
    Q_PROPERTY(QString primaryDetail READ primaryDetail NOTIFY actionsChanged)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY actionsChanged)
    Q_PROPERTY(bool showsRename READ showsRename NOTIFY actionsChanged)
    Q_PROPERTY(QString renameDetail READ renameDetail NOTIFY actionsChanged)
    Q_PROPERTY(bool showsShrink READ showsShrink NOTIFY actionsChanged)
    Q_PROPERTY(QString shrinkSymbol READ shrinkSymbol NOTIFY actionsChanged)
    Q_PROPERTY(QString shrinkDetail READ shrinkDetail NOTIFY actionsChanged)

    // The document column.
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY documentChanged)
    Q_PROPERTY(int queueDepth READ queueDepth NOTIFY documentChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY documentChanged)
    Q_PROPERTY(int documentRevision READ documentRevision NOTIFY documentChanged)
    Q_PROPERTY(QString writingText READ writingText NOTIFY documentChanged)
    Q_PROPERTY(QString zipText READ zipText NOTIFY documentChanged)
    Q_PROPERTY(QString sourceDomain READ sourceDomain NOTIFY documentChanged)

public:
    // What the screen shows: a busy notice, the filed summary, the empty Inbox or the filing view.
    enum class State { Busy, Filed, Empty, Filing };
    Q_ENUM(State)
    // The filing view's mode column: the decision panel, the folder browser or the new-folder pane.
    enum class Mode { Deciding, Browsing, Naming };
    Q_ENUM(Mode)

    // How long after it is asked for the palette's search field takes the focus.
    static constexpr int focusDelayMs = 50;

    explicit InboxScreenModel(QObject* parent = nullptr);

    // The queue's current file is the document; filing files it and keeps its state; the
    // suggestions and the index's folders and places fill the palette; the preferences hold the
    // rename and shrink choices.
    FolderIndex* folderIndex() const { return index_; }
    void setFolderIndex(FolderIndex* index);
    CaptureQueue* captureQueue() const { return queue_; }
    void setCaptureQueue(CaptureQueue* queue);
    Suggestions* suggestions() const { return suggestions_; }
    void setSuggestions(Suggestions* suggestions);
    Filing* filing() const { return filing_; }
    void setFiling(Filing* filing);
    Preferences* preferences() const { return preferences_; }
    void setPreferences(Preferences* preferences);
    // The maker of the document's thumbnail, which the model hands on to the document column.
    Thumbnails* thumbnails() const { return thumbnails_; }
    void setThumbnails(Thumbnails* thumbnails);
    FolderPaletteModel* palette() { return &palette_; }
    SubjectNameModel* subject() { return &subject_; }

    State state() const;
    QString stateName() const;
    // "Filing <n> files…", "Shrinking…", "Unzipping…" or "Filing…"; empty while not busy.
    QString busyTitle() const;
    // The current file's name while shrinking, unzipping or moving it; empty otherwise.
    QString busyDetail() const;

    Mode mode() const { return mode_; }
    QString modeName() const;
    QString title() const;
    QString subtitle() const;
    QString browseStartID() const { return browseStartID_.value_or(QString()); }
    QString newFolderParentID() const { return newFolderParentID_.value_or(QString()); }
    // Whether the browser, given no folder to open, opens near the first suggestion: it does
    // while that suggestion is sure.
    bool browseNearGuess() const { return palette_.sure(); }
    bool renaming() const { return subject_.editing(); }
    void setRenaming(bool renaming) { subject_.setEditing(renaming); }

    bool filesAll() const;
    QString question() const;
    // The last failure of trashing, unpacking or filing; empty when there is none.
    QString problem() const;
    // "Delete all <n> waiting…" while two or more files wait; empty otherwise.
    QString deleteAllTitle() const;
    bool confirmingDeleteAll() const { return confirmingDeleteAll_; }
    // "Move <n> files to the Trash?", <n> being the files waiting when it was asked.
    QString deleteAllQuestion() const;
    static QString deleteAllMessage();

    // "Pick a folder", "File all <n>", "Unzip here" or "File it".
    QString primaryTitle() const;
    // "this one" when only the current file of several is filed (a new name is typed).
    QString primaryDetail() const;
    bool primaryEnabled() const;
    bool showsRename() const;
    QString renameDetail() const;
    bool showsShrink() const;
    QString shrinkSymbol() const;
    QString shrinkDetail() const;

    QString currentPath() const;
    int queueDepth() const;
    // The current file's size in the locale's words; empty when it could not be read. Measured
    // when the queue changes, when the application becomes active (the file may have been
    // changed or removed by hand meanwhile) and as a file still being written grows, not on each
    // read.
    QString sizeText() const { return sizeText_; }
    // The version of the current file its picture is made of: counts the times it was written
    // over where it lies (a download renamed over its placeholder) or finished by its writer;
    // the size is measured again then, and the picture is to be made again. -1 while the file
    // is still being written: no picture is made of a part of it.
    int documentRevision() const;
    // "Still downloading…" while the current file is still being written; empty otherwise.
    QString writingText() const;
    // "<n> file inside" / "<n> files inside" for a counted zip; empty otherwise.
    QString zipText() const;
    QString sourceDomain() const;

    // The Back pill: the decision panel again.
    Q_INVOKABLE void goBack();
    // The palette's "Browse all folders": the browser at its top level.
    Q_INVOKABLE void browseAll();
    // The palette's "New folder": the new-folder pane, proposing the palette's target as parent.
    Q_INVOKABLE void newFolder();
    // The browser asks for a new folder inside `parentID` (empty: at the top level).
    Q_INVOKABLE void browserAsksForNewFolder(const QString& parentID);
    // The new-folder pane's "browse instead", starting at `parentID` (empty: the top level).
    Q_INVOKABLE void paneBrowsesInstead(const QString& parentID);
    // The new-folder pane made a folder without filing into it; the browser opens its parent.
    Q_INVOKABLE void paneCreatedOnly(const QString& parentID);

    // The primary circle: files into the palette's target (every waiting file while `filesAll`).
    Q_INVOKABLE void fileToTarget();
    Q_INVOKABLE void setAside();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void trash();
    // The Rename circle: the decision panel with the rename editor open.
    Q_INVOKABLE void rename();
    // The Shrink circle: shrinking flips for this file and every later one, and is remembered.
    Q_INVOKABLE void toggleShrink();

    // "Delete all … waiting…": asks, remembering the files waiting now.
    Q_INVOKABLE void askDeleteAll();
    // "Move to Trash": the files that waited when it was asked go to the Trash, once.
    Q_INVOKABLE void confirmDeleteAll();
    Q_INVOKABLE void cancelDeleteAll();

    // The search field takes the focus a moment later, unless the rename editor is open then.
    Q_INVOKABLE void requestSearchFocus();

signals:
    void servicesChanged();
    void thumbnailsChanged();
    void stateChanged();
    void modeChanged();
    void headerChanged();
    void renamingChanged();
    void decisionChanged();
    void confirmingChanged();
    void actionsChanged();
    void documentChanged();
    // The palette's search field should take the keyboard focus now.
    void focusSearch();

private:
    friend struct ServiceWiring;
    bool ready() const { return index_ && queue_ && suggestions_ && filing_ && preferences_; }
    void unwire();
    void wire();
    // Measures the current file again; announces the document when its size text changed.
    void measureCurrentFile();
    static QString sizeTextOf(const std::optional<std::string>& file);
    void queueChanged();
    // The state may have changed: the palette learns whether the filing view shows, then the
    // views are told.
    void announceState();
    void setMode(Mode mode);
    std::optional<std::string> currentFile() const;
    bool isZip() const;
    bool isReducible() const;

    QPointer<FolderIndex> index_;
    QPointer<CaptureQueue> queue_;
    QPointer<Suggestions> suggestions_;
    QPointer<Filing> filing_;
    QPointer<Preferences> preferences_;
    QPointer<Thumbnails> thumbnails_;
    FolderPaletteModel palette_;
    SubjectNameModel subject_;
    Mode mode_ = Mode::Deciding;
    std::optional<QString> browseStartID_;
    std::optional<QString> newFolderParentID_;
    bool confirmingDeleteAll_ = false;
    std::vector<std::string> filesToTrash_;
    // The current file the per-file state belongs to.
    std::optional<std::string> shownFile_;
    QString sizeText_;
    int documentRevision_ = 0;
    QTimer focusDelay_;
};

}  // namespace qv
