/*
 * Keeps the folder list and breadcrumb in step with three inputs: the typed query, the open
 * folder, and the index with its suggestions. Whatever changes, refresh() builds the whole list
 * again and hands it to rows_, then does the same for the crumbs and announces listChanged. A
 * query with text in it takes precedence over the open folder, which stays open underneath and
 * shows again once the query is cleared. Actions on a row look it up by ID in the current rows and
 * work on a copy.
 */
#include "models/FolderBrowserModel.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "bridge/PathText.h"
#include "models/ListChanges.h"
#include "models/ServiceWiring.h"
#include "places/FolderSearch.h"
#include "places/FolderTree.h"
#include "support/Counted.h"
#include "support/Text.h"

namespace qv {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// The folders of the first results the Inbox offers: the rows that show as suggested.
std::unordered_set<std::string> suggestedIDs(const Suggestions& suggestions) {
    std::unordered_set<std::string> ids;
    for (const Suggestion& result : suggestions.displayResults()) {
        // The set's size counts distinct folders, so a folder suggested twice uses up only one
        // place of the limit.
        if (ids.size() == Suggestions::suggestionLimit) break;
        ids.insert(result.folder.id);
    }
    return ids;
}

// Gives a pointer into the list behind `folders`, good only while that list stays unchanged; null
// when no path is equal.
const IndexedFolder* withPath(FolderList folders, const std::string& path) {
    const auto found =
        std::find_if(folders.begin(), folders.end(),
                     [&](const IndexedFolder& folder) { return folder.path == path; });
    return found == folders.end() ? nullptr : &*found;
}

}  // namespace

FolderBrowserModel::FolderBrowserModel(QObject* parent)
    : QObject(parent),
      crumbs_({{"folderID", [](const Crumb& crumb) { return QVariant(crumb.folderID); }},
               {"name", [](const Crumb& crumb) { return QVariant(crumb.name); }},
               {"isOpen", [](const Crumb& crumb) { return QVariant(crumb.isOpen); }}}) {}

void FolderBrowserModel::setFiling(Filing* filing) {
    ServiceWiring::replace(filing_, filing, *this);
}

void FolderBrowserModel::setFolderIndex(FolderIndex* index) {
    ServiceWiring::replace(index_, index, *this);
}

void FolderBrowserModel::setSuggestions(Suggestions* suggestions) {
    ServiceWiring::replace(suggestions_, suggestions, *this);
}

void FolderBrowserModel::unwire() {
    if (ready()) stopFollowingFolderLists(*index_, *suggestions_, this);
}

void FolderBrowserModel::wire() {
    // This is also how search results that arrive after setQuery() has returned get into the list.
    if (ready()) followFolderLists(*index_, *suggestions_, this, [this] { refresh(); });
    emit servicesChanged();
    refresh();
}

void FolderBrowserModel::setQuery(const QString& query) {
    if (query_ == query) return;
    query_ = query;
    // The search is asked for before refresh(), which reads its matches.
    if (ready()) suggestions_->searchEverywhere(query_);
    emit queryChanged();
    refresh();
}

bool FolderBrowserModel::searching() const {
    return !Text::trimmedBlanks(query_.toStdString()).empty();
}

QString FolderBrowserModel::openFolderID() const {
    return open_ ? toQString(open_->id) : QString();
}

QString FolderBrowserModel::openFolderPath() const {
    return open_ ? toQString(open_->path) : QString();
}

QString FolderBrowserModel::openFolderTitle() const {
    return open_ ? text(open_->shownName()) : QString();
}

CloudPlace FolderBrowserModel::openFolderPlace() const {
    if (!open_ || !ready()) return {};
    return CloudPlace::of(open_->path, index_->roots());
}

QString FolderBrowserModel::newFolderTitle() const {
    return open_ ? QStringLiteral("New folder in ") + openFolderTitle()
                 : QStringLiteral("New folder\u2026");
}

bool FolderBrowserModel::showsThisFolder() const {
    return open_ && !searching();
}

QString FolderBrowserModel::countLine() const {
    if (!searching()) return {};
    // Counts the listed rows, so it never exceeds the search's limit. One row reads "1 folder
    // matches", three read "3 folders match".
    const std::int64_t count = rows_.count();
    return QString::fromStdString(Counted::phrase(count, "folder", "folders")) + QLatin1Char(' ') +
           QString::fromUtf8(Counted::form(count, "matches", "match")) + QStringLiteral(" \u201C") +
           query_ + QStringLiteral("\u201D");
}

QString FolderBrowserModel::insideCaption() const {
    if (!showsThisFolder() || rows_.count() == 0) return {};
    return QStringLiteral("Inside ") + openFolderTitle();
}

QString FolderBrowserModel::emptyText() const {
    if (rows_.count() > 0) return {};
    return query_.isEmpty() ? QStringLiteral("Nothing inside this one.")
                            : QStringLiteral("No folder by that name.");
}

void FolderBrowserModel::start(const QString& startIn, bool nearGuess) {
    if (open_ || !ready()) return;
    const FolderIndex& index = *index_;
    if (!startIn.isEmpty()) {
        // A name the index does not know falls through to the guess below.
        if (const IndexedFolder* named = index.folder(toPath(startIn))) {
            setOpenFolder(*named);
            return;
        }
    }
    if (!nearGuess) return;
    const std::vector<Suggestion> results = suggestions_->displayResults();
    if (results.empty()) return;
    // If the first result is /docs/tax/2023, /docs/tax opens. When that parent is not indexed
    // itself, the browser stays at the top level.
    if (const IndexedFolder* holder =
            withPath(index.folders().list(), FolderTree::parentPath(results.front().folder)))
        setOpenFolder(*holder);
}

void FolderBrowserModel::openRow(const QString& folderID) {
    if (!ready()) return;
    const IndexedFolder* listed = rows_.folder(folderID);
    if (!listed) return;
    // Adopting may change the index, and with it the rows.
    const IndexedFolder row = *listed;
    std::optional<IndexedFolder> adopted = filing_->adopt(row);
    // Without an adopted folder the row's copy is opened, so the click still leads somewhere.
    setOpenFolder(adopted ? std::move(adopted) : row);
}

void FolderBrowserModel::goToTop() {
    setOpenFolder(std::nullopt);
}

void FolderBrowserModel::openCrumb(int index) {
    if (!open_ || !ready() || index < 0) return;
    // The trail is worked out from the same inputs as in refreshCrumbs(), so a crumb's row number
    // is its position here. The index may have changed since the click, hence the upper bound
    // check below.
    const std::vector<IndexedFolder> trail =
        FolderTree::trail(*open_, index_->folders().list());
    if (index < static_cast<int>(trail.size()))
        setOpenFolder(trail[static_cast<std::size_t>(index)]);
}

void FolderBrowserModel::fileIntoRow(const QString& folderID) {
    if (!ready()) return;
    const IndexedFolder* listed = rows_.folder(folderID);
    if (!listed) return;
    // `listed` points into the rows, which a refresh during the call would replace, so filing gets
    // a copy.
    const IndexedFolder row = *listed;
    filing_->fileCurrent(row);
}

void FolderBrowserModel::fileIntoOpenFolder() {
    if (!ready() || !open_) return;
    // Copied for the same reason: open_ could be replaced while filing works.
    const IndexedFolder open = *open_;
    filing_->fileCurrent(open);
}

void FolderBrowserModel::setOpenFolder(std::optional<IndexedFolder> folder) {
    open_ = std::move(folder);
    emit openFolderChanged();
    // Must come after open_ is set, since the rows and crumbs are built from it. It also raises
    // listChanged, which openFolderPlace and showsThisFolder are bound to.
    refresh();
}

void FolderBrowserModel::refresh() {
    std::vector<FolderListRow> next;
    if (ready()) {
        const FolderList az = index_->foldersAZ();
        std::vector<IndexedFolder> listed;
        if (searching()) {
            listed =
                FolderSearch::results(std::string(Text::trimmedBlanks(query_.toStdString())), az,
                                      suggestions_->everywhereMatches(), mostMatches);
        } else if (!open_) {
            // A folder belongs to the top level when its parent is not indexed: of /a, /a/b and
            // /x/y, the list shows /a and /x/y. Parents are looked up in the whole index rather
            // than in `az`, the list being filtered.
            std::unordered_set<std::string> indexedPaths;
            for (const IndexedFolder& folder : index_->folders())
                indexedPaths.insert(folder.path);
            std::copy_if(az.begin(), az.end(), std::back_inserter(listed),
                         [&](const IndexedFolder& f) {
                             return !indexedPaths.contains(FolderTree::parentPath(f));
                         });
        } else {
            std::copy_if(
                az.begin(), az.end(), std::back_inserter(listed),
                [&](const IndexedFolder& f) { return FolderTree::parentPath(f) == open_->path; });
        }
        // Collecting the parents of all listed folders once lets each row below find out by one
        // lookup whether it has children, instead of a scan per row.
        std::unordered_set<std::string> holders;
        for (const IndexedFolder& folder : az) holders.insert(FolderTree::parentPath(folder));
        const std::unordered_set<std::string> suggested = suggestedIDs(*suggestions_);
        const std::vector<CloudRoot>& places = index_->roots();
        for (IndexedFolder& folder : listed) {
            // Both flags and the place are read from the folder before it is moved into its row.
            const bool isSuggested = suggested.contains(folder.id);
            const bool hasChildren = holders.contains(folder.path);
            CloudPlace place = CloudPlace::of(folder.path, places);
            next.push_back({std::move(folder), isSuggested, hasChildren, std::move(place)});
        }
    }
    // Without all services `next` is empty and this clears the list. The rows must be in place
    // before listChanged, because countLine, insideCaption and emptyText read their count.
    rows_.update(std::move(next));
    refreshCrumbs();
    emit listChanged();
}

void FolderBrowserModel::refreshCrumbs() {
    std::vector<Crumb> next;
    if (open_ && ready()) {
        const std::vector<IndexedFolder> trail =
            FolderTree::trail(*open_, index_->folders().list());
        // Only the last step is marked open: in a trail of three, that is the one at 2.
        for (std::size_t at = 0; at < trail.size(); ++at)
            next.push_back({toQString(trail[at].id), text(trail[at].name), at + 1 == trail.size()});
    }
    crumbs_.update(std::move(next));
}

}  // namespace qv
