// Suggestions for the current file: construction, reading and ranking it on the work queue, its
// source domain, the image title offered as the new name, the folders never to suggest, the
// source rule after a filing, and where a folder lives.

#include "services/Suggestions.h"

#include <algorithm>

#include "bridge/PathText.h"
#include "capture/FeatureExtractor.h"
#include "places/DiskAccess.h"
#include "ranking/RankingEngine.h"
#include "ranking/WhereItGoes.h"
#include "services/TimingLog.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {
namespace {

// Image types whose title line is offered as the file's new name.
bool wantsTitle(const std::string& path) {
    // The extension is lowercased before the lookup, so the set needs lowercase entries only.
    static const std::unordered_set<std::string> images{"png", "jpg",  "jpeg", "gif", "bmp",
                                                        "tif", "tiff", "webp", "heic"};
    return images.contains(Text::lowercased(Path::extension(path)));
}

struct Ranked {
    FileFeatures features;  // the current file's own
    RankingEngine::Result result;
};

}  // namespace

// The file index and the spotlight are built from `environment_`, because the parameter has
// already been moved from. This relies on the declaration order in the class: `environment_`
// first, then `fileIndex_`, whose address `spotlight_` takes.
Suggestions::Suggestions(Environment environment, Preferences& preferences, FolderIndex& index,
                         Watching& watching, CaptureQueue& queue, WorkQueue& work, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      preferences_(preferences),
      index_(index),
      watching_(watching),
      queue_(queue),
      work_(work),
      fileIndex_(environment_.scheduler),
      spotlight_(FolderSpotlight::Setup{
          environment_.scheduler, &fileIndex_, [] { return DiskAccess::hasFullDiskAccess(); },
          &environment_.mounts, environment_.folders.home, environment_.layout}) {
    // The result list follows everything it is made of.
    for (auto changed : {&Suggestions::suggestionsChanged, &Suggestions::currentSourceDomainChanged,
                         &Suggestions::filingChoicesChanged})
        connect(this, changed, this, &Suggestions::scheduleDisplayResultsRefresh);
    connect(&index_, &FolderIndex::foldersChanged, this,
            &Suggestions::scheduleDisplayResultsRefresh);
    connect(&index_, &FolderIndex::placesChanged, this,
            &Suggestions::scheduleDisplayResultsRefresh);
    // A waiting file is ranked again over what the index holds now.
    for (auto changed : {&FolderIndex::indexRead, &FolderIndex::placesRefreshed})
        connect(&index_, changed, this, &Suggestions::rankAgain);
}

Suggestions::~Suggestions() = default;

void Suggestions::connectFileIndex() {
    if (!environment_.connectFileIndex) return;
    // The connecting function is copied into the job, so the pool thread does not touch this
    // object. `isSettled` stays false until the result is back on the main thread.
    poolTasks_.run(
        this,
        [connect = environment_.connectFileIndex]() -> std::shared_ptr<FolderNameQuery> {
            return connect();
        },
        [this](std::shared_ptr<FolderNameQuery> service) {
            fileIndex_.attach(std::move(service));
        });
}

void Suggestions::startFile(const std::optional<std::string>& file) {
    // Starting the same file afresh keeps the mark, so its title is not offered a second time.
    if (file != titleOfferedFor_) titleOfferedFor_.reset();
    // This comes before `rankAgain`, which takes its ticket from the renewed subject; work queued
    // under the earlier revision is stale from here on. No file is represented by an empty path.
    renewFile(file.value_or(std::string()));
    // Features belong to their file: learning must never take another file's.
    lastFeatures_.reset();
    lastVector_.reset();
    setRanking({});
    setCurrentSourceDomain(file ? FeatureExtractor::sourceDomain(*file) : std::nullopt);
    refreshRememberSourceRule();
    if (!currentSourceDomain_ && file) retrySourceDomain(*file, 0);
    if (file) rankAgain();
}

// Unlike `startFile`, this leaves the old ranking in place until the new one arrives, and a known
// source domain is kept.
void Suggestions::rereadFile() {
    const auto current = queue_.currentFile();
    if (!current) return;
    // What was read from the earlier content must not be published.
    renewFile(*current);
    lastFeatures_.reset();
    lastVector_.reset();
    if (!currentSourceDomain_) setCurrentSourceDomain(FeatureExtractor::sourceDomain(*current));
    refreshRememberSourceRule();
    rankAgain();
}

// The revision is copied into a shared atomic because jobs on the work queue compare it there,
// while `currentFile_` itself is used on the main thread.
void Suggestions::renewFile(std::string path) {
    currentFile_.renew(std::move(path));
    currentRevision_->store(currentFile_.ticket().revision);
}

// Going from empty to empty is silent; any other call announces a change, even when the new
// ranking equals the old one.
void Suggestions::setRanking(std::vector<Suggestion> ranking) {
    if (ranking.empty() && ranking_.empty()) return;
    ranking_ = std::move(ranking);
    emit suggestionsChanged();
}

void Suggestions::retrySourceDomain(const std::string& path, int attempt) {
    if (attempt >= sourceDomainRetries) return;
    environment_.scheduler.schedule(
        sourceDomainRetryDelay, [guard = QPointer<Suggestions>(this), path, attempt] {
            // The delayed task is not cancelled when the file changes, so it checks for itself
            // that this object exists, that the file is still current and that no domain was found
            // meanwhile.
            if (!guard || guard->queue_.currentFile() != path || guard->currentSourceDomain_)
                return;
            if (auto domain = FeatureExtractor::sourceDomain(path)) {
                guard->setCurrentSourceDomain(std::move(domain));
                guard->refreshRememberSourceRule();
            } else {
                guard->retrySourceDomain(path, attempt + 1);
            }
        });
}

void Suggestions::setCurrentSourceDomain(std::optional<std::string> domain) {
    if (currentSourceDomain_ == domain) return;
    currentSourceDomain_ = std::move(domain);
    emit currentSourceDomainChanged();
}

QString Suggestions::currentSourceDomainText() const {
    return currentSourceDomain_ ? QString::fromStdString(*currentSourceDomain_) : QString();
}

// This depends on `currentSourceDomain_`, so it must run after the domain is set. Without a domain
// the answer is false.
void Suggestions::refreshRememberSourceRule() {
    const bool on = currentSourceDomain_ &&
                    preferences_.get(Settings::sourceRules).contains(*currentSourceDomain_);
    if (rememberSourceRule_ == on) return;
    rememberSourceRule_ = on;
}

// There are two levels of reuse. With the same filter and index revision the previous list is
// returned as it is. If only the revision moved, as when a filing changes a folder's counter, the
// stored positions still hold and just the folder pointers are collected again. A changed filter
// or a different set of folders makes every folder be tested anew.
std::shared_ptr<const SharedFolders> Suggestions::candidates() {
    CandidateFilter filter{index_.enabledRootIDs(), preferences_.get(Settings::neverSuggestPaths),
                           watching_.watchedPaths()};
    const bool sameFilter = candidateFilter_ == filter;
    if (sameFilter && candidatesRevision_ == index_.foldersRevision()) return candidates_;
    const FolderIndexSnapshot& snapshot = index_.folders();
    const std::shared_ptr<const void> ids = snapshot.idsKey().lock();
    // An expired key locks to null, so `!ids` is tested too: two nulls would otherwise compare
    // equal and let stale positions through.
    if (!sameFilter || !ids || ids != candidateIDs_.lock()) {
        candidatePositions_.clear();
        for (std::size_t position = 0; position < snapshot.size(); ++position) {
            const IndexedFolder& folder = snapshot[position];
            const auto neverSuggested = [&](const std::string& listed) {
                return Path::isInside(folder.path, listed);
            };
            // A watched folder is left out by its exact path, while a never-suggested entry also
            // excludes the folders beneath it.
            if (!filter.enabled.contains(folder.rootID) || filter.watched.contains(folder.path) ||
                std::any_of(filter.neverSuggested.begin(), filter.neverSuggested.end(),
                            neverSuggested))
                continue;
            candidatePositions_.push_back(position);
        }
        // Moved only after the loop, which still reads the filter.
        candidateFilter_ = std::move(filter);
        candidateIDs_ = ids;
    }
    // A new list is made instead of changing the old one, because a ranking already queued may
    // still be reading that on another thread.
    auto candidates = std::make_shared<SharedFolders>();
    candidates->reserve(candidatePositions_.size());
    for (const std::size_t position : candidatePositions_)
        candidates->push_back(snapshot.shared()[position]);
    candidatesRevision_ = index_.foldersRevision();
    candidates_ = std::move(candidates);
    return candidates_;
}

void Suggestions::rememberFiling(const std::string& file, const std::string& folderID,
                                 TimePoint at) {
    // The stored vector may belong to another file, or be missing if the ranking has not arrived,
    // so the path must match before the filing is remembered.
    if (!lastFeatures_ || lastFeatures_->path != file || !lastVector_) return;
    RecentFilings::remember(recentFilings_, {folderID, *lastVector_, at});
}

void Suggestions::rankAgain() {
    const auto current = queue_.currentFile();
    // A part of a file would be read and ranked as if it were all of it; the file is read once
    // its writer has finished it (`rereadFile`).
    if (!current || queue_.currentBeingWritten()) return;
    const FileTicket ticket = currentFile_.ticket();
    const std::vector<std::string>& queue = queue_.files();
    // Only the front of the queue is taken, and files still being written are then dropped without
    // replacement. With six files waiting, the current one first and the third unfinished, the
    // current file is ranked together with two others.
    std::vector<std::string> waiting(queue.begin(),
                                     queue.begin() + std::min(queue.size(), mergedQueuePrefix));
    std::erase_if(waiting, [&](const std::string& file) {
        return file != *current && queue_.stillBeingWritten(file);
    });
    // Everything the job needs is captured by value or shared pointer here on the main thread,
    // including the candidates, so the job never reaches into this object. Changes made after this
    // point take effect with the next ranking.
    work_.run(
        [path = *current, waiting, candidates = candidates(), engine = environment_.engine,
         filings = recentFilings_, now = environment_.clock->now(), revision = currentRevision_,
         asked = ticket.revision]() -> std::optional<Ranked> {
            // The user left the file before its turn came: nothing would be published.
            if (revision->load() != asked) return std::nullopt;
            Ranked ranked{FeatureExtractor::features(path, maxTextChars), {}};
            std::vector<FileFeatures> others;
            for (const std::string& file : waiting) {
                if (file != path) others.push_back(FeatureExtractor::features(file, maxTextChars));
            }
            ranked.result =
                engine->suggestTogether(ranked.features, others, *candidates, suggestionLimit);
            // This needs the file vector that `suggestTogether` has just produced, and adjusts the
            // suggestions before they are published.
            RecentFilings::judgeLikeness(ranked.result.suggestions, ranked.result.fileVector,
                                         filings, now);
            return ranked;
        },
        [this, ticket](std::optional<Ranked> read) {
            // The check at the start of the job is not enough, since the file can change while it
            // is being read; the ticket is tested again before anything is published.
            if (!read || !currentFile_.holds(ticket)) return;
            Ranked& ranked = *read;
            // Counted before the suggestions are moved away on the next line.
            const std::size_t rows = ranked.result.suggestions.size();
            setRanking(std::move(ranked.result.suggestions));
            TimingLog::suggestionsPublished(rows);
            lastFeatures_ = std::move(ranked.features);
            lastVector_ = std::move(ranked.result.fileVector);
        });
    // Queued after the ranking on the same serial queue, so the suggestions do not wait for the
    // title.
    if (preferences_.get(Settings::renameEnabled) && wantsTitle(*current) &&
        titleOfferedFor_ != *current)
        readImageTitle(ticket);
}

// The two optionals mean different things: an empty outer one says the job was skipped because the
// file had changed, an empty inner one says the image was read and gave no title.
void Suggestions::readImageTitle(const FileTicket& ticket) {
    // Recognising the title takes long; it comes after the suggestions, not before them.
    work_.run(
        [path = ticket.key, revision = currentRevision_,
         asked = ticket.revision]() -> std::optional<std::optional<std::string>> {
            if (revision->load() != asked) return std::nullopt;
            return FeatureExtractor::imageTitle(path);
        },
        [this, ticket](std::optional<std::optional<std::string>> title) {
            if (!title || !currentFile_.holds(ticket)) return;
            // Offered once: a title the user took out again does not come back.
            titleOfferedFor_ = ticket.key;
            if (*title) emit titleFound(QString::fromStdString(**title));
        });
}

void Suggestions::setNeverSuggestPaths(const std::vector<std::string>& paths) {
    // Stored before ranking, because `candidates` reads the list back from the preferences.
    preferences_.set(Settings::neverSuggestPaths, paths);
    emit filingChoicesChanged();
    if (queue_.currentFile()) rankAgain();
}

void Suggestions::neverSuggest(const QString& path) {
    std::vector<std::string> paths = preferences_.get(Settings::neverSuggestPaths);
    const std::string folder = toPath(path);
    // Returning here avoids a needless write and a new ranking when the folder is already listed.
    if (std::find(paths.begin(), paths.end(), folder) != paths.end()) return;
    paths.push_back(folder);
    setNeverSuggestPaths(paths);
}

void Suggestions::suggestAgain(const QString& path) {
    std::vector<std::string> paths = preferences_.get(Settings::neverSuggestPaths);
    std::erase(paths, toPath(path));
    setNeverSuggestPaths(paths);
}

void Suggestions::chooseFolderToNeverSuggest() {
    const std::vector<std::string> chosen = environment_.picker.chooseFolders(
        QStringLiteral("Choose folders Wendix should never suggest. Search still finds them."),
        QStringLiteral("Never suggest"));
    if (chosen.empty()) return;
    std::vector<std::string> paths = preferences_.get(Settings::neverSuggestPaths);
    for (const std::string& folder : chosen) {
        // Tested against the growing list, so a folder that occurs twice in the choice is added
        // once.
        if (std::find(paths.begin(), paths.end(), folder) == paths.end()) paths.push_back(folder);
    }
    setNeverSuggestPaths(paths);
}

// The decision rests on the cached `rememberSourceRule_`, not on a new look at the preferences, so
// `refreshRememberSourceRule` must have run since the stored rules last changed.
void Suggestions::applySourceRule(const IndexedFolder& folder) {
    if (!currentSourceDomain_) return;
    if (rememberSourceRule_) {
        preferences_.setSourceRule(*currentSourceDomain_, folder.id);
    } else {
        preferences_.removeSourceRule(*currentSourceDomain_);
    }
    emit filingChoicesChanged();
}

void Suggestions::noteFilingChoicesChanged() {
    emit filingChoicesChanged();
}

std::string Suggestions::location(const IndexedFolder& folder) const {
    const auto place =
        std::find_if(index_.roots().begin(), index_.roots().end(),
                     [&](const CloudRoot& root) { return root.id == folder.rootID; });
    // The place may be dereferenced only when it was found. A folder whose root is not among the
    // places passes on neither name nor path, and the wording is then made without them.
    const bool known = place != index_.roots().end();
    return WhereItGoes::location(
        folder, known ? std::optional<std::string>(place->displayName) : std::nullopt,
        known ? std::optional<std::string>(place->path) : std::nullopt, environment_.folders.home,
        environment_.layout);
}

}  // namespace qv
