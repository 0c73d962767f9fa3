#pragma once
// The document's name in the Inbox's document column, which doubles as its rename editor. A
// committed name is not applied at once: it becomes filing's pending new name
// (`renameText`), used when the document is filed; the display then shows the name the file will
// get and what it is called now, with a way to drop the pending name.
//
// `editing` is the Inbox screen's flag that the editor is wanted (set by a click on the name or
// the Inbox's Rename action, cleared by committing, cancelling and another file becoming
// current); the editor shows only while renaming is possible too. A zip archive is unpacked, never
// renamed, so it offers no renaming.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "services/CaptureQueue.h"
#include "services/Filing.h"
#include "services/Preferences.h"

namespace qv {

// Not final: QML's type registration derives from it even though it makes none itself.
class SubjectNameModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Inbox screen's model makes its subject name.")

    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(bool editorShown READ editorShown NOTIFY changed)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool canRename READ canRename NOTIFY changed)
    Q_PROPERTY(QString shownName READ shownName NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(QString pendingLine READ pendingLine NOTIFY changed)
    Q_PROPERTY(QString suffix READ suffix NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)

public:
    explicit SubjectNameModel(QObject* parent = nullptr);

    // The queue's current file is the document; filing keeps the pending name; the preferences
    // say whether renaming is on. Follows them once all three are set.
    void setServices(CaptureQueue* queue, Filing* filing, Preferences* preferences);

    bool editing() const { return editing_; }
    // Opening the editor (false to true) starts it on the pending name, else on the file's name
    // without its extension, and asks for the focus at once (`focusEditor`), once the editor
    // shows: the keys typed next go into the field.
    void setEditing(bool editing);
    bool editorShown() const { return editing_ && canRename(); }
    QString draft() const { return draft_; }
    void setDraft(const QString& draft);

    // Renaming is switched on, a file is current and it is not a zip archive.
    bool canRename() const;
    // The pending new name without blanks around it; none when nothing but blanks is pending.
    std::optional<QString> pending() const;
    // The name the file will be filed under: the pending name with the file's extension, else
    // the file's own name; isolated for showing (IsolatedName), as are the names in `tooltip`
    // and `pendingLine`.
    QString shownName() const;
    // The current file's own name; empty without one.
    QString fileName() const;
    // "Rename this document" while renaming is possible, else the file's own name.
    QString tooltip() const;
    // "it will file as this, was <file name>" while a name is pending; empty otherwise.
    QString pendingLine() const;
    // "." and the extension, shown after the field; empty for a name without one.
    QString suffix() const;
    // What the editor says under the field about the extension.
    QString hint() const;

    // A click on the name: opens the editor while renaming is possible.
    Q_INVOKABLE void click();
    // Return or "Use this name": the draft without blanks around it becomes the pending name,
    // unless it is empty or the file's own name, which drops any pending name; the editor closes.
    Q_INVOKABLE void commit();
    // "Cancel" or Escape: the editor closes; the draft and the pending name stay.
    Q_INVOKABLE void cancel();
    // "Put it back": the pending name is dropped.
    Q_INVOKABLE void putBack();

signals:
    void editingChanged();
    void draftChanged();
    void changed();
    // The editor's field should take the keyboard focus now, with its whole text selected (the
    // name without its extension), so that typing replaces it.
    void focusEditor();

private:
    bool ready() const { return queue_ && filing_ && preferences_; }
    QString baseName() const;

    QPointer<CaptureQueue> queue_;
    QPointer<Filing> filing_;
    QPointer<Preferences> preferences_;
    bool editing_ = false;
    QString draft_;
};

}  // namespace qv
