#pragma once
// The Inbox's folder palette: the search text, the rows it offers (PaletteRows), which row is
// active and so the target folder that Return, the Inbox's primary action and "New folder" act
// on, the arrow keys, and filing into a row. The view draws `rows` and marks `targetIndex`.
//
// The active row is the row the user moved to with the arrow keys, or that a search made active;
// without one, the first suggestion while it is sure and nothing is typed. A row made active
// stays on its folder: when the rows change under it (late search results, an index update, a
// folder no longer suggested), the highlight moves with the folder, and when the folder is gone
// there is no target until the user moves again (from where the highlight was).
//
// The rows follow the suggestions, the recent folders, the index's folders and places and the
// folders found beyond the index as they change, except while a row is pressed (`holdRows`):
// then they wait until the press ends, so that no row moves or changes under a pressing pointer.
// The view keeps room for as many rows as the palette can ever show (`roomForRows`), so that rows
// arriving late, or a search typed, move nothing below the palette. The Inbox screen owns the model and tells it
// when another file becomes current (`resetForNewFile`), and whether its view shows (`setShown`):
// while the view is put away the rows are not made at all (the lists change with every filing,
// and each change would make the rows of a list nobody sees); they are made once it shows again.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "design/CloudPlace.h"
#include "models/PaletteRows.h"
#include "models/ValueListModel.h"
#include "services/CaptureQueue.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/Suggestions.h"

namespace qv {

// Not final: QML's type registration derives from it even though it makes none itself.
class FolderPaletteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Inbox screen's model makes its palette.")

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY queryChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rowsModel CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(int roomForRows READ roomForRows CONSTANT)
    Q_PROPERTY(bool rowsHeld READ rowsHeld WRITE holdRows NOTIFY rowsHeldChanged)
    Q_PROPERTY(int targetIndex READ targetIndexValue NOTIFY activeChanged)
    Q_PROPERTY(QString targetID READ targetID NOTIFY activeChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyTextChanged)
    Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY emptyTextChanged)

public:
    // A row as the view shows it: the item, where its folder lives, in words, and the cloud
    // place it lies in (for its icon).
    struct Row {
        PaletteItem item;
        std::string location;
        CloudPlace place;
        bool operator==(const Row&) const = default;
    };

    explicit FolderPaletteModel(QObject* parent = nullptr);

    // Follows the services' changes once all are set; the rows are made at once. Filing files
    // into the rows; the preferences keep the recent folders.
    void setServices(FolderIndex* index, CaptureQueue* queue, Suggestions* suggestions,
                     Filing* filing, Preferences* preferences);

    QString query() const { return query_; }
    // The typed text changed: the search beyond the index is asked for the text as typed (an
    // empty text stops it), and the first row becomes active while searching, else none is.
    void setQuery(const QString& query);
    bool searching() const { return PaletteRows::isSearching(query_); }

    const std::vector<Row>& rows() const { return rows_.rows(); }
    QAbstractItemModel* rowsModel() { return &rows_; }
    int rowCount() const { return static_cast<int>(rows().size()); }
    // The most rows the palette ever shows: seven search hits (suggestions are four at most).
    // The view keeps room for as many whether it searches or not, so typing moves nothing below.
    static int roomForRows();

    // While held, changes of the services' lists leave the rows as they are; releasing applies
    // them on the next turn of the event loop, after the click that ended the press was handled
    // on the rows it was aimed at. Typing and a new file change the rows at once, held or not.
    bool rowsHeld() const { return rowsHeld_; }
    void holdRows(bool held);
    // Whether the palette's view shows. While it does not, changes of the services' lists leave
    // the rows as they are, as while held; showing it again applies them at once, unless held.
    // Shown from the start.
    bool shown() const { return shown_; }
    void setShown(bool shown);
    // The active row: the one moved to (kept on its folder), else row 0 when not searching and
    // the first suggestion is sure; may lie outside the rows, whose folder then is gone.
    std::optional<int> activeIndex() const;
    // The row the target stands in; none when there is no target.
    std::optional<int> targetIndex() const;
    int targetIndexValue() const { return targetIndex().value_or(-1); }
    // The folder Return files into; none without an active row or when its folder is gone.
    std::optional<IndexedFolder> target() const;
    QString targetID() const;
    // The first suggestion is sure (Sureness::isSure) for what one Return files: every waiting
    // file while `filesAll` holds, else the current one.
    bool sure() const;

    // "No folder by that name." / "Type any folder's name." and the line below each; below the
    // first, while the folder cap cuts places short, which of their folders the index left out.
    QString emptyTitle() const;
    QString emptyDetail() const;

    // Moves the active row by `step` rows, without wrapping; with no active row, up goes to the
    // last row and down to the first. False (the key goes on to the text field) when there are
    // no rows.
    Q_INVOKABLE bool step(int step);
    // Escape: the text and the highlight are cleared.
    Q_INVOKABLE void escape();
    // The field's clear button: the text is cleared.
    Q_INVOKABLE void clear();
    // Return: files into the target (every waiting file while `filesAll` holds); nothing
    // without one.
    Q_INVOKABLE void fileToTarget();
    // A click on a row: files into that row's folder, whichever row is active.
    Q_INVOKABLE void fileRow(int index);
    // The row menu's "Never suggest": its folder is never suggested again (suggested rows only).
    Q_INVOKABLE void neverSuggestRow(int index);

    // Another file became current: text and highlight are cleared.
    void resetForNewFile();

    // Filing acts on every waiting file: two or more wait and no new name is typed.
    static bool filesAll(const CaptureQueue& queue, const Filing& filing);

signals:
    void queryChanged();
    void rowsChanged();
    void activeChanged();
    void rowsHeldChanged();
    void emptyTextChanged();

private:
    // A row the user moved to: where it was, and whose folder it holds.
    struct Highlight {
        int index = 0;
        std::string rowID;
    };

    void refresh();
    // A list the rows are made from changed: refresh now, or once the rows are released.
    void listsChanged();
    void applyHeldChanges();
    // The rows wait: they are held, or the view does not show.
    bool waiting() const { return rowsHeld_ || !shown_; }
    void everywhereChanged();
    void highlightRow(std::optional<int> index);
    void fileInto(const IndexedFolder& folder);
    const Row* rowAt(int index) const;

    bool ready() const { return index_ && queue_ && suggestions_ && filing_ && preferences_; }

    QPointer<FolderIndex> index_;
    QPointer<CaptureQueue> queue_;
    QPointer<Suggestions> suggestions_;
    QPointer<Filing> filing_;
    QPointer<Preferences> preferences_;
    QString query_;
    std::optional<Highlight> highlight_;
    // The suggestions the suggestion rows were made from, best first.
    std::vector<Suggestion> shownSuggestions_;
    ValueListModel<Row> rows_;
    // What changed while the rows waited; the later kinds include the earlier.
    enum class HeldChange { none, lists, everywhere };
    bool rowsHeld_ = false;
    bool shown_ = true;
    HeldChange heldChange_ = HeldChange::none;
};

}  // namespace qv
