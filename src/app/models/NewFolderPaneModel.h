#pragma once
// The new-folder pane's state, texts and actions; NewFolderPane.qml only lays them out.
//
// The user names a folder (or a path of folders, "Tax / 2024"), chooses its parent with the
// picker and creates it through filing, by default filing the current document into it
// at once. The parent is seeded when the pane comes on screen (`start`); the name starts as the
// shortest name idea taken from the document's name.
//
// Create is possible only with a parent that takes new folders and a name filing accepts; the
// path preview shows the levels filing will make, cleaned as it cleans
// them. A failed create keeps the typed name and shows why (`problem`).
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "models/ParentPickerModel.h"
#include "services/CaptureQueue.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Suggestions.h"

namespace qv {

struct NewFolderTarget;

// Not final: QML makes its instances through a subclass of its own.
class NewFolderPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Filing* filing READ filing WRITE setFiling NOTIFY servicesChanged)
    Q_PROPERTY(qv::FolderIndex* folderIndex READ folderIndex WRITE setFolderIndex
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Suggestions* suggestions READ suggestions WRITE setSuggestions
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue WRITE setCaptureQueue
                   NOTIFY servicesChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY stateChanged)
    Q_PROPERTY(bool fileItToo READ fileItToo WRITE setFileItToo NOTIFY stateChanged)
    Q_PROPERTY(QString parentID READ parentID WRITE setParentID NOTIFY stateChanged)
    Q_PROPERTY(QStringList suggestedNames READ suggestedNames NOTIFY suggestedNamesChanged)
    Q_PROPERTY(QString pathPreview READ pathPreview NOTIFY stateChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY stateChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY stateChanged)
    Q_PROPERTY(QString createTitle READ createTitle NOTIFY stateChanged)
    Q_PROPERTY(qv::ParentPickerModel* picker READ picker CONSTANT)

public:
    explicit NewFolderPaneModel(QObject* parent = nullptr);

    // Filing makes the folders and sets their rules; the index's folders and places and the
    // suggestions' results seed the parent; the queue's current file gives the name ideas.
    Filing* filing() const { return filing_; }
    void setFiling(Filing* filing);
    FolderIndex* folderIndex() const { return index_; }
    void setFolderIndex(FolderIndex* index);
    Suggestions* suggestions() const { return suggestions_; }
    void setSuggestions(Suggestions* suggestions);
    CaptureQueue* captureQueue() const { return queue_; }
    void setCaptureQueue(CaptureQueue* queue);

    QString name() const { return name_; }
    void setName(const QString& name);
    bool fileItToo() const { return fileItToo_; }
    void setFileItToo(bool on);
    // The chosen parent: an indexed folder's id or a place's id; empty for none.
    QString parentID() const { return parentID_; }
    void setParentID(const QString& parentID);

    // Up to four name ideas from the current file's name (NewFolderChoices); none without one.
    QStringList suggestedNames() const;
    // Under "It will live at" (NewFolderTarget::preview).
    QString pathPreview() const;
    // Why Create cannot or could not make the folder: a typed name filing refuses, a parent
    // that takes no new folders, or filing's reason for the last failed create.
    // Empty when there is nothing to say.
    QString problem() const;
    // A parent that takes new folders and a name that is not blank and not refused.
    bool canCreate() const;
    // "Create it and file here" while the document is to go in too, else "Create it".
    QString createTitle() const;
    ParentPickerModel* picker() { return &picker_; }

    // Run when the pane comes on screen: seeds the parent (`startIn` when it names an indexed
    // folder or an enabled place; else beside the first of the suggestions' results, or inside
    // it when the folder holding it is not indexed; else the first enabled place), then, with no
    // name typed, takes the first name idea.
    Q_INVOKABLE void start(const QString& startIn);
    // Makes the folder through filing when `canCreate`; nothing otherwise. When it was
    // made the name empties and, unless the document goes in too, `createdOnly` reports the
    // parent; when it was not, the name stays. True when a folder was made.
    Q_INVOKABLE bool create();
    // The parent to browse from instead ("Browse instead"); empty for none.
    Q_INVOKABLE QString browseFrom() const { return parentID_; }

signals:
    void servicesChanged();
    void stateChanged();
    void suggestedNamesChanged();
    // A folder was made without filing; `parentID` is its parent's id (not the new folder's).
    void createdOnly(const QString& parentID);

private:
    friend struct ServiceWiring;
    bool ready() const { return filing_ && index_ && suggestions_ && queue_; }
    void unwire();
    void wire();
    NewFolderTarget target() const;
    std::optional<QString> nameProblem() const;

    QPointer<Filing> filing_;
    QPointer<FolderIndex> index_;
    QPointer<Suggestions> suggestions_;
    QPointer<CaptureQueue> queue_;
    QString name_;
    bool fileItToo_ = true;
    QString parentID_;
    // Filing's reason the last create failed, until the name or the parent changes.
    std::optional<QString> createProblem_;
    ParentPickerModel picker_;
};

}  // namespace qv
