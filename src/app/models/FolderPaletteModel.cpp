/*
 * Makes palette rows from the services' lists and keeps one highlight steady while those lists
 * change. A service's change either remakes the rows at once or is noted until the rows may change
 * again; typing skips that wait. The highlight, or else a sure first suggestion, gives the active
 * row, which is checked against the current rows before its folder becomes the target for filing.
 * Until all five services are set there are no rows, and filing does nothing.
 */
#include "models/FolderPaletteModel.h"

#include <algorithm>
#include <utility>

#include "bridge/PathText.h"
#include "models/FolderCapTexts.h"
#include "places/IndexWork.h"
#include "ranking/Sureness.h"

namespace qv {
namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

const std::vector<ValueListModel<FolderPaletteModel::Row>::Role>& rowRoles() {
    using Row = FolderPaletteModel::Row;
    // Built on the first call and kept for the life of the program.
    static const std::vector<ValueListModel<Row>::Role> roles{
        {"rowID", [](const Row& row) { return toQString(row.item.id()); }},
        {"path", [](const Row& row) { return toQString(row.item.folder.path); }},
        {"name", [](const Row& row) { return text(row.item.folder.shownName()); }},
        {"location", [](const Row& row) { return text(row.location); }},
        {"place", [](const Row& row) { return QVariant::fromValue(row.place); }},
        {"tooltip",
         [](const Row& row) {
             return text("File into " + row.location + " / " + row.item.folder.shownName());
         }},
        {"neverSuggestTitle",
         [](const Row& row) {
             // neverSuggestRow makes the same test, so the title is empty exactly for the kinds of
             // row it would ignore. Keep the two in step.
             return row.item.kind == PaletteItem::Kind::guess
                        ? text("Never suggest " + row.item.folder.shownName())
                        : QString();
         }},
    };
    return roles;
}

}  // namespace

FolderPaletteModel::FolderPaletteModel(QObject* parent) : QObject(parent), rows_(rowRoles()) {}

void FolderPaletteModel::setServices(FolderIndex* index, CaptureQueue* queue,
                                     Suggestions* suggestions, Filing* filing,
                                     Preferences* preferences) {
    // Setting the same services again must not connect a second time, or each signal would run its
    // slot twice.
    if (index_ == index && queue_ == queue && suggestions_ == suggestions && filing_ == filing &&
        preferences_ == preferences)
        return;
    // This has to happen while the members still point to the old services. The preferences are
    // not in the list because none of their signals is connected below.
    if (ready()) {
        const std::initializer_list<QObject*> services{index_, queue_, suggestions_, filing_};
        for (QObject* service : services) disconnect(service, nullptr, this, nullptr);
    }
    index_ = index;
    queue_ = queue;
    suggestions_ = suggestions;
    filing_ = filing;
    preferences_ = preferences;
    if (ready()) {
        // The suggestions change with the document, the index, the recent folders, the
        // never-suggested folders and the places; their result list follows them all.
        for (auto changed : {&Suggestions::suggestionsChanged, &Suggestions::filingChoicesChanged,
                             &Suggestions::currentSourceDomainChanged, &Suggestions::resultsChanged})
            connect(suggestions_, changed, this, &FolderPaletteModel::listsChanged);
        for (auto changed : {&FolderIndex::foldersChanged, &FolderIndex::foldersAZChanged,
                             &FolderIndex::placesChanged})
            connect(index_, changed, this, &FolderPaletteModel::listsChanged);
        // What a search that finds nothing says follows the places the folder cap cuts short.
        connect(index_, &FolderIndex::placesWatchingChanged, this,
                &FolderPaletteModel::emptyTextChanged);
        connect(suggestions_, &Suggestions::everywhereMatchesChanged, this,
                &FolderPaletteModel::everywhereChanged);
        // Whether the first row is sure also follows how many files one Return files and what
        // was put back.
        connect(queue_, &CaptureQueue::queueChanged, this, &FolderPaletteModel::activeChanged);
        connect(filing_, &Filing::renameTextChanged, this, &FolderPaletteModel::activeChanged);
        connect(filing_, &Filing::historyChanged, this, &FolderPaletteModel::activeChanged);
    }
    // Also runs when a service is missing; the rows are then emptied.
    refresh();
}

void FolderPaletteModel::setQuery(const QString& query) {
    if (query_ == query) return;
    query_ = query;
    emit queryChanged();
    // Title and detail both depend on whether a search is on, so they are announced with the text.
    emit emptyTextChanged();
    if (ready()) suggestions_->searchEverywhere(query_);
    refresh();
    // Comes after refresh so that row 0 belongs to the new text. It also replaces any row the user
    // had moved to under the old text.
    highlightRow(searching() && !rows().empty() ? std::optional<int>(0) : std::nullopt);
}

void FolderPaletteModel::refresh() {
    std::vector<Row> made;
    if (ready()) {
        std::vector<PaletteItem> items;
        if (searching()) {
            // sure() reads these; while they are empty it answers false, so no suggestion counts
            // as sure during a search.
            shownSuggestions_.clear();
            items = PaletteRows::found(query_.toStdString(), index_->foldersAZ(),
                                       suggestions_->everywhereMatches());
        } else {
            shownSuggestions_ = suggestions_->displayResults();
            items = PaletteRows::suggested(shownSuggestions_,
                                           preferences_->get(Settings::recentFolderIDs));
        }
        const std::vector<CloudRoot>& places = index_->roots();
        for (PaletteItem& item : items) {
            // Location and place are worked out before the item is moved into the row, because
            // both read its folder.
            std::string where = suggestions_->location(item.folder);
            CloudPlace place = CloudPlace::of(item.folder.path, places);
            made.push_back({std::move(item), std::move(where), std::move(place)});
        }
    } else {
        shownSuggestions_.clear();
    }
    // Rows compare by item, location and place together, so a place that changes its icon counts
    // as a change even if the folders are the same.
    if (made != rows()) {
        // The view keeps its row items and only reads what changed: making them anew for every
        // change of the lists costs the most of a filing.
        rows_.replaceKeepingItems(std::move(made));
        emit rowsChanged();
    }
    // A highlight stays on its folder wherever the folder went.
    if (highlight_) {
        const auto& now = rows();
        const auto at = std::find_if(now.begin(), now.end(), [&](const Row& row) {
            return row.item.id() == highlight_->rowID;
        });
        // With the highlight on row 2 and its folder now in row 4, the index becomes 4. If the
        // folder is gone the index stays 2, so that step can go on from there, and targetIndex
        // refuses it by comparing ids.
        if (at != now.end()) highlight_->index = static_cast<int>(at - now.begin());
    }
    // Sent even when the rows are equal: the suggestions behind them may have become sure or
    // stopped being so, which no row shows.
    emit activeChanged();
}

int FolderPaletteModel::roomForRows() {
    return static_cast<int>(std::max(PaletteRows::mostFoundRows, PaletteRows::mostSuggestedRows));
}

void FolderPaletteModel::holdRows(bool held) {
    if (rowsHeld_ == held) return;
    rowsHeld_ = held;
    emit rowsHeldChanged();
    if (!held) {
        QMetaObject::invokeMethod(this, &FolderPaletteModel::applyHeldChanges,
                                  Qt::QueuedConnection);
    }
}

void FolderPaletteModel::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    // Applied now, not on the next turn: the view's first frame shows the rows of today.
    if (shown_) applyHeldChanges();
}

void FolderPaletteModel::applyHeldChanges() {
    // The call after a release is queued, so a new press may have begun, or the view gone, before
    // it runs. The noted change is then kept for the next attempt.
    if (waiting()) return;
    // The note is taken and cleared in one step. Several list changes during one press thus end in
    // a single refresh, and without any change the rows are not remade.
    switch (std::exchange(heldChange_, HeldChange::none)) {
    case HeldChange::none: break;
    case HeldChange::lists: refresh(); break;
    case HeldChange::everywhere: everywhereChanged(); break;
    }
}

void FolderPaletteModel::listsChanged() {
    if (waiting()) {
        // Taking the larger kind keeps a noted `everywhere` from being lowered to `lists`, which
        // would lose the highlighting of the first row that only everywhereChanged does.
        heldChange_ = std::max(heldChange_, HeldChange::lists);
        return;
    }
    refresh();
}

void FolderPaletteModel::everywhereChanged() {
    if (waiting()) {
        // Nothing ranks above this kind, so it can overwrite whatever was noted.
        heldChange_ = HeldChange::everywhere;
        return;
    }
    // The rows must be current before row 0 is looked at. A highlight whose folder has left the
    // rows still counts as one below, so late results do not take its place.
    refresh();
    // Results arriving from beyond the index make the first row active, unless one is already.
    if (searching() && !highlight_ && !rows().empty()) highlightRow(0);
}

void FolderPaletteModel::highlightRow(std::optional<int> index) {
    // An index outside the rows clears the highlight instead of being clamped. The id is stored
    // beside the index because refresh and targetIndex recognise the folder by it.
    if (index && rowAt(*index)) {
        highlight_ = Highlight{*index, rows()[static_cast<std::size_t>(*index)].item.id()};
    } else {
        highlight_.reset();
    }
    emit activeChanged();
}

const FolderPaletteModel::Row* FolderPaletteModel::rowAt(int index) const {
    // The pointer leads into the model's rows and holds only until they are next replaced.
    if (index < 0 || index >= rowCount()) return nullptr;
    return &rows()[static_cast<std::size_t>(index)];
}

bool FolderPaletteModel::sure() const {
    if (!ready() || shownSuggestions_.empty()) return false;
    // With three files waiting and no new name typed this is 3; once a name is typed it is 1,
    // because Return then files the current file alone.
    const int filedByReturn = filesAll(*queue_, *filing_) ? queue_->length() : 1;
    return Sureness::isSure(shownSuggestions_.front(), static_cast<std::size_t>(filedByReturn),
                            Sureness::putBackFolders(filing_->recentEvents()));
}

std::optional<int> FolderPaletteModel::activeIndex() const {
    // A highlight wins even when its index lies outside the rows, so callers must check the index
    // before they use it.
    if (highlight_) return highlight_->index;
    if (!searching() && !rows().empty() && sure()) return 0;
    return std::nullopt;
}

std::optional<int> FolderPaletteModel::targetIndex() const {
    const std::optional<int> active = activeIndex();
    if (!active) return std::nullopt;
    const Row* row = rowAt(*active);
    if (!row) return std::nullopt;
    // A highlight whose folder left the rows names no folder, whatever stands at its place now.
    if (highlight_ && row->item.id() != highlight_->rowID) return std::nullopt;
    return active;
}

std::optional<IndexedFolder> FolderPaletteModel::target() const {
    const std::optional<int> index = targetIndex();
    if (!index) return std::nullopt;
    // targetIndex has already found this row, so rowAt cannot return null here.
    return rowAt(*index)->item.folder;
}

QString FolderPaletteModel::targetID() const {
    const auto folder = target();
    return folder ? toQString(folder->id) : QString();
}

QString FolderPaletteModel::emptyTitle() const {
    return searching() ? QStringLiteral("No folder by that name.")
                       : QStringLiteral("Type any folder's name.");
}

QString FolderPaletteModel::emptyDetail() const {
    if (!searching()) {
        return QStringLiteral("Every folder on this computer, in your clouds and on your drives "
                              "is one search away.");
    }
    // A folder the cap left out of the index is found only by the search beyond it, if at all.
    if (index_) {
        // Empty when no place is cut short; the general advice below is given then.
        const QString capped =
            FolderCapTexts::searchDetail(index_->capCuts(), index_->roots(), IndexWork::folderCap);
        if (!capped.isEmpty()) return capped;
    }
    return QStringLiteral("Make a new one, or browse for it.");
}

bool FolderPaletteModel::step(int step) {
    const int count = rowCount();
    if (count == 0) return false;
    const std::optional<int> active = activeIndex();
    // With five rows, a step of 1 from row 4 stays on row 4. With none active, -1 goes to row 4
    // and 1 to row 0. The clamp also brings back a highlight left outside the rows: from index 6
    // with three rows, -1 gives row 2.
    const int next =
        active ? std::clamp(*active + step, 0, count - 1) : (step < 1 ? count - 1 : 0);
    highlightRow(next);
    return true;
}

void FolderPaletteModel::escape() {
    setQuery(QString());
    // Needed on its own: setQuery returns early when the text is already empty and would leave the
    // highlight standing.
    highlightRow(std::nullopt);
}

// On an empty field this does nothing, so unlike escape it leaves a highlight the user moved to.
void FolderPaletteModel::clear() { setQuery(QString()); }

void FolderPaletteModel::fileToTarget() {
    if (const auto folder = target()) fileInto(*folder);
}

void FolderPaletteModel::fileRow(int index) {
    // The folder is copied first, because filing can change the lists, and a refresh would replace
    // the row this pointer leads into.
    if (const Row* row = rowAt(index)) fileInto(IndexedFolder(row->item.folder));
}

void FolderPaletteModel::neverSuggestRow(int index) {
    const Row* row = rowAt(index);
    // Recent folders and search hits are ignored here, as is an index outside the rows.
    if (!ready() || !row || row->item.kind != PaletteItem::Kind::guess) return;
    suggestions_->neverSuggest(toQString(row->item.folder.path));
}

void FolderPaletteModel::resetForNewFile() {
    setQuery(QString());
    highlightRow(std::nullopt);
}

bool FolderPaletteModel::filesAll(const CaptureQueue& queue, const Filing& filing) {
    return queue.length() >= 2 && filing.renameText().isEmpty();
}

void FolderPaletteModel::fileInto(const IndexedFolder& folder) {
    if (!ready()) return;
    // Asked anew for each filing and by the same test as in sure(), so the number of files the
    // sureness was judged for matches what is filed.
    if (filesAll(*queue_, *filing_)) {
        filing_->fileAllRemaining(folder);
    } else {
        filing_->fileCurrent(folder);
    }
}

}  // namespace qv
