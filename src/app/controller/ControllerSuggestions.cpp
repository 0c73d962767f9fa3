// Suggestions for the current file: the candidates, reading and ranking on the work queue, the
// image title offered as the new name, the folders never to suggest, the source rule after a
// filing, and where a folder lives.

#include <algorithm>

#include "capture/FeatureExtractor.h"
#include "controller/AppController.h"
#include "controller/PathText.h"
#include "controller/TimingLog.h"
#include "ranking/RankingEngine.h"
#include "ranking/WhereItGoes.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {
namespace {

// Image types whose title line is offered as the file's new name.
bool wantsTitle(const std::string& path) {
    static const std::unordered_set<std::string> images{"png", "jpg",  "jpeg", "gif", "bmp",
                                                        "tif", "tiff", "webp", "heic"};
    // The set holds lowercase extensions, so the file's own is lowercased first: "Scan.PNG"
    // matches "png".
    return images.contains(Text::lowercased(Path::extension(path)));
}

// What one ranking carries from the work queue back to the controller, so that the suggestions and
// the features they came from are published together.
struct Ranked {
    FileFeatures features;  // the current file's own
    RankingEngine::Result result;
};

}  // namespace

std::shared_ptr<const SharedFolders> AppController::suggestionCandidates() {
    // The inputs the list is built from. While all four equal those of the last build, the same
    // shared list is handed out; a change in one of them builds it anew.
    CandidateSource source{index_.foldersRevision(), index_.enabledRootIDs(),
                           settings().get(Settings::neverSuggestPaths), watching_.watchedPaths()};
    if (candidateSource_ == source) return candidates_;
    // A new list is built instead of editing the old one, because a ranking still running on the
    // work queue may hold the old one through its shared pointer.
    auto candidates = std::make_shared<SharedFolders>();
    candidates->reserve(index_.folders().size());
    for (const SharedFolder& folder : index_.folders().shared()) {
        const auto neverSuggested = [&](const std::string& listed) {
            return Path::isInside(folder->path, listed);
        };
        // A watched folder is left out by its exact path only, so its subfolders can still be
        // suggested. A never-suggest entry takes out the folders inside it as well.
        if (!source.enabled.contains(folder->rootID) || source.watched.contains(folder->path) ||
            std::any_of(source.neverSuggested.begin(), source.neverSuggested.end(), neverSuggested))
            continue;
        candidates->push_back(folder);
    }
    // Moved only after the loop, which still reads the source's sets.
    candidateSource_ = std::move(source);
    candidates_ = std::move(candidates);
    return candidates_;
}

// Clears the suggestions when there is no current file. Otherwise it reads and ranks on the work
// queue and publishes only if the same file is still current when the result arrives.
void AppController::computeSuggestions() {
    const auto current = currentFile();
    if (!current) {
        setSuggestions({});
        return;
    }
    const FileTicket ticket = currentFile_.ticket();
    // Copied, because the queue may change while the work waits its turn. The min keeps a queue
    // shorter than the prefix from being read past its end.
    const std::vector<std::string> waiting(
        queue().begin(), queue().begin() + std::min(queue().size(), mergedQueuePrefix));
    // The capture calls `suggestionCandidates()` here, before the work is queued, so the worker
    // sees a fixed list and never touches the cache members.
    work_.run(
        [path = *current, waiting, candidates = suggestionCandidates(), engine = services_.engine,
         revision = currentRevision_, asked = ticket.revision]() -> std::optional<Ranked> {
            // The user left the file before its turn came: nothing would be published.
            if (revision->load() != asked) return std::nullopt;
            Ranked ranked{FeatureExtractor::features(path, maxTextChars), {}};
            std::vector<FileFeatures> others;
            for (const std::string& file : waiting) {
                // The current file may itself be among the waiting ones; its features are read
                // already and must not count twice.
                if (file != path) others.push_back(FeatureExtractor::features(file, maxTextChars));
            }
            ranked.result =
                engine->suggestTogether(ranked.features, others, *candidates, suggestionLimit);
            return ranked;
        },
        [this, ticket](std::optional<Ranked> read) {
            // The second check: the user may have moved on while the file was being read, after
            // the worker's own check had passed.
            if (!read || !currentFile_.holds(ticket)) return;
            Ranked& ranked = *read;
            // Counted before the move below, which leaves the vector's contents unspecified.
            const std::size_t rows = ranked.result.suggestions.size();
            setSuggestions(std::move(ranked.result.suggestions));
            TimingLog::suggestionsPublished(rows);
            lastFeatures_ = std::move(ranked.features);
            emit lastFeaturesChanged();
        });
    // Queued after the ranking above. An image whose title was already handled is skipped, so
    // ranking again, as after a change to the never-suggest list, does not read it again.
    if (settings().get(Settings::renameEnabled) && wantsTitle(*current) &&
        titleOfferedFor_ != *current)
        readImageTitle(ticket);
}

// The result is doubly optional: an empty outer value means the file was left before its turn, an
// empty inner one that no title was found.
void AppController::readImageTitle(const FileTicket& ticket) {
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
            // The file is marked as handled even without a title. A title fills only an empty name
            // field, so a name typed meanwhile is kept.
            if (*title && renameText_.isEmpty()) setRenameText(QString::fromStdString(**title));
        });
}

// The one way the list is changed here. The stored list is part of the candidates' source, so it
// must be set before ranking again, or the old candidates would be reused.
void AppController::setNeverSuggestPaths(const std::vector<std::string>& paths) {
    settings().set(Settings::neverSuggestPaths, paths);
    emit filingChoicesChanged();
    if (currentFile()) computeSuggestions();
}

void AppController::neverSuggest(const QString& path) {
    std::vector<std::string> paths = settings().get(Settings::neverSuggestPaths);
    const std::string folder = toPath(path);
    // A folder already listed changes nothing, so no signal is sent and nothing is ranked again.
    if (std::find(paths.begin(), paths.end(), folder) != paths.end()) return;
    paths.push_back(folder);
    setNeverSuggestPaths(paths);
}

// Removes only an entry equal to the path; a folder inside another listed one stays excluded
// through that one.
void AppController::suggestAgain(const QString& path) {
    std::vector<std::string> paths = settings().get(Settings::neverSuggestPaths);
    std::erase(paths, toPath(path));
    setNeverSuggestPaths(paths);
}

void AppController::chooseFolderToNeverSuggest() {
    const std::vector<std::string> chosen = desktop_.picker.chooseFolders(
        QStringLiteral("Choose folders Wendix should never suggest. Search still finds them."),
        QStringLiteral("Never suggest"));
    if (chosen.empty()) return;
    std::vector<std::string> paths = settings().get(Settings::neverSuggestPaths);
    for (const std::string& folder : chosen) {
        // Checked against the growing list, so a folder repeated within the choice is also added
        // once.
        if (std::find(paths.begin(), paths.end(), folder) == paths.end()) paths.push_back(folder);
    }
    setNeverSuggestPaths(paths);
}

// Without a source domain there is nothing to remember. With one, leaving the choice off removes a
// rule stored earlier instead of keeping it.
void AppController::applySourceRule(const IndexedFolder& folder) {
    if (!currentSourceDomain_) return;
    if (rememberSourceRule_) {
        settings().setSourceRule(*currentSourceDomain_, folder.id);
    } else {
        settings().removeSourceRule(*currentSourceDomain_);
    }
    emit filingChoicesChanged();
}

std::string AppController::location(const IndexedFolder& folder) const {
    const auto place =
        std::find_if(index_.roots().begin(), index_.roots().end(),
                     [&](const CloudRoot& root) { return root.id == folder.rootID; });
    // The iterator may be read only when the place was found; a folder of an unlisted place is
    // located without the place's name and path.
    const bool known = place != index_.roots().end();
    return WhereItGoes::location(
        folder, known ? std::optional<std::string>(place->displayName) : std::nullopt,
        known ? std::optional<std::string>(place->path) : std::nullopt, environment_.folders.home,
        environment_.layout);
}

}  // namespace qv
