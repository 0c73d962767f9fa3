#include "ranking_accuracy/EngineRun.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <sstream>
#include <stdexcept>

#include "capture/FeatureExtractor.h"
#include "capture/FileMover.h"
#include "fakes/FixedClock.h"
#include "places/FolderIndexer.h"
#include "ranking/FilingLearning.h"
#include "ranking/MergedFeatures.h"
#include "ranking/RankingEngine.h"
#include "ranking/RecentFilings.h"
#include "ranking/RecentFolders.h"
#include "ranking/Sureness.h"
#include "ranking_accuracy/DocumentFiles.h"
#include "storage/Store.h"
#include "support/Path.h"
#include "text/Vector.h"

namespace qv::Accuracy {
namespace {

using namespace std::chrono_literals;

// The application's limits: text read per file, suggestions asked for, index depth and caps.
constexpr std::size_t kMaxTextChars = 2000;
constexpr std::size_t kSuggestions = 4;
constexpr double kAmbiguityMargin = 0.06;
constexpr auto kBetweenFilings = 3h;
// How long after a filing the next document arrives, in a run of downloads.
constexpr auto kAfterFiling = 5min;
// How many of the first waiting files the application ranks together
// (Suggestions::mergedQueuePrefix).
constexpr std::size_t kMergedFiles = 4;

// A Monday morning, so that every run starts at the same time.
const TimePoint kStart = std::chrono::sys_days{std::chrono::year{2026} / 1 / 5} + 9h;

class Home {
public:
    Home(const std::filesystem::path& workFolder, const std::string& label) {
        root_ = workFolder / label;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(documents());
        std::filesystem::create_directories(downloads());
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    ~Home() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path documents() const { return root_ / "Documents"; }
    std::filesystem::path downloads() const { return root_ / "Downloads"; }
    std::filesystem::path database() const { return root_ / "index.sqlite"; }
    // Where documents that have not arrived yet are written to be read ahead of time.
    std::filesystem::path ahead() const { return root_ / "Ahead"; }

    // The folder's id in the index (its absolute path) for a collection folder.
    std::string idOf(const std::string& folder) const { return (documents() / folder).string(); }
    // The collection folder of an indexed folder's id ("" for the place's own folder).
    std::string folderOf(const std::string& id) const {
        const std::string top = documents().string();
        return id.size() > top.size() ? id.substr(top.size() + 1) : "";
    }

private:
    std::filesystem::path root_;
};

std::size_t indexOf(const std::vector<IndexedFolder>& folders, const std::string& id) {
    const auto found = std::find_if(folders.begin(), folders.end(),
                                    [&](const IndexedFolder& f) { return f.id == id; });
    if (found == folders.end()) throw std::runtime_error("not in the index: " + id);
    return static_cast<std::size_t>(found - folders.begin());
}

// A folder's signals in the order of the diagnostics' signals.
std::array<double, 5> signals(const LocalSuggester::Breakdown& b) {
    return {b.semantic, b.lexical, std::max(b.entity, b.name), b.recency, b.frequency};
}

// Each signal's weighted lead of `first` over `truth`, in the order of the diagnostics' signals.
std::array<double, 5> leads(const LocalSuggester::Breakdown& first,
                            const LocalSuggester::Breakdown& truth, const RankingWeights& w) {
    const double total = w.semantic + w.lexical + w.entity + w.recency + w.frequency;
    const std::array<double, 5> weight{w.semantic, w.lexical, w.entity, w.recency, w.frequency};
    const auto a = signals(first);
    const auto b = signals(truth);
    std::array<double, 5> lead{};
    for (std::size_t i = 0; i < lead.size(); ++i) lead[i] = weight[i] * (a[i] - b[i]) / total;
    return lead;
}

void diagnose(const std::vector<LocalSuggester::Explained>& explained, const std::string& trueID,
              const std::optional<std::vector<float>>& fileVector, const Home& home,
              const RankingWeights& weights, Diagnostics& d) {
    const auto truth = std::find_if(explained.begin(), explained.end(),
                                    [&](const auto& e) { return e.folder->id == trueID; });
    const auto& first = explained.front();
    for (std::size_t i = 0; i < d.aloneRight.size(); ++i) {
        const LocalSuggester::Explained* best = nullptr;
        for (const auto& entry : explained) {
            if (signals(entry.breakdown)[i] > (best ? signals(best->breakdown)[i] : 0.0))
                best = &entry;
        }
        if (best && best->folder->id == trueID) ++d.aloneRight[i];
    }
    ++d.rankedFirst[home.folderOf(first.folder->id)];
    ++d.wasTrue[home.folderOf(trueID)];
    if (first.folder->id != trueID && truth != explained.end()) {
        ++d.wrongFirst;
        const auto lead = leads(first.breakdown, truth->breakdown, weights);
        for (std::size_t i = 0; i < lead.size(); ++i) d.lead[i] += lead[i];
        if (first.score - lead[0] <= truth->score) ++d.meaningDecided;
    }
    if (!fileVector) return;
    for (const auto& entry : explained) {
        if (!entry.folder->embedding) continue;
        const double c = Vector::cosine(*fileVector, *entry.folder->embedding);
        if (entry.folder->id == trueID) {
            d.trueCosine += c;
            ++d.trueCosines;
        } else {
            d.otherCosine += c;
            ++d.otherCosines;
            if (c >= 0.5) ++d.otherCosinesAboveHalf;
        }
    }
}

// The folder ids the application keeps as recent after a filing into `id`: that folder first,
// then the others as they were, at most `RecentFolders::limit`.
void recordRecent(std::vector<std::string>& recentIDs, const std::string& id) {
    std::erase(recentIDs, id);
    recentIDs.insert(recentIDs.begin(), id);
    if (recentIDs.size() > RecentFolders::limit) recentIDs.resize(RecentFolders::limit);
}

// The recent folders as the index holds them now, most recent first.
std::vector<IndexedFolder> recentFolders(const std::vector<std::string>& recentIDs,
                                         const std::vector<IndexedFolder>& folders) {
    std::vector<IndexedFolder> recent;
    for (const std::string& id : recentIDs) recent.push_back(folders[indexOf(folders, id)]);
    return recent;
}

// What a ranking of `suggestions` (best first) shows: its own first folders and sureness, and
// the Inbox's first row (of `shown`, the suggestions arranged with the recent folders) and its
// sureness.
template <typename IsSure>
Ranked judged(const std::vector<Suggestion>& suggestions, const std::vector<Suggestion>& shown,
              const Home& home, const IsSure& isSure) {
    Ranked ranked;
    for (const Suggestion& s : suggestions) ranked.folders.push_back(home.folderOf(s.folder.id));
    ranked.sure = !suggestions.empty() && isSure(suggestions.front());
    ranked.shownFirst = shown.empty() ? std::string() : home.folderOf(shown.front().folder.id);
    ranked.shownSure = !shown.empty() && isSure(shown.front());
    return ranked;
}

// The features of online documents read before their turn, each read once, from a copy written
// where nothing watches.
class ReadAhead {
public:
    ReadAhead(const Collection& collection, const Home& home)
        : collection_(collection), home_(home) {}

    const FileFeatures& at(std::size_t index) {
        auto found = read_.find(index);
        if (found != read_.end()) return found->second;
        const Document& document = collection_.online.at(index);
        const auto folder = home_.ahead() / std::to_string(index);
        std::filesystem::create_directories(folder);
        const std::string path = (folder / document.name).string();
        if (!writeDocument(path, document, collection_.format))
            throw std::runtime_error("cannot write " + path);
        found = read_.emplace(index, FeatureExtractor::features(path, kMaxTextChars)).first;
        std::filesystem::remove_all(folder);
        return found->second;
    }

private:
    const Collection& collection_;
    const Home& home_;
    std::map<std::size_t, FileFeatures> read_;
};

// The Inbox with the online documents `waiting` (indices, the current one first, whose features
// are `current`) in the queue: their merged features ranked as the application ranks them,
// arranged with the recent folders, the first row judged.
template <typename IsSure>
Batch judgedBatch(const std::vector<std::size_t>& waiting, const FileFeatures& current,
                  ReadAhead& ahead, const RankingEngine& engine,
                  const std::vector<IndexedFolder>& folders,
                  const std::vector<IndexedFolder>& recent, TimePoint now,
                  const Collection& collection, const Home& home, const IsSure& isSure) {
    std::vector<FileFeatures> others;
    for (std::size_t k = 1; k < waiting.size() && k < kMergedFiles; ++k)
        others.push_back(ahead.at(waiting[k]));
    const RankingEngine::Result ranking =
        engine.suggestTogether(current, others, folders, kSuggestions);
    const std::vector<Suggestion> shown = RecentFolders::arrange(recent, ranking.suggestions, now);
    Batch batch;
    if (shown.empty()) return batch;
    batch.sure = isSure(shown.front(), waiting.size());
    const std::string first = home.folderOf(shown.front().folder.id);
    batch.right = std::all_of(waiting.begin(), waiting.end(), [&](std::size_t index) {
        return collection.online[index].folder == first;
    });
    return batch;
}

// One document arriving alone at `now`, ranked as the application ranks it (with the likeness
// to the remembered filings), arranged with the recent folders and the first row judged.
template <typename IsSure>
Batch judgedAlone(const FileFeatures& features, const std::string& truth,
                  const RankingEngine& engine, const std::vector<IndexedFolder>& folders,
                  const std::vector<IndexedFolder>& recent,
                  const std::vector<RecentFiling>& filings, TimePoint now, const Home& home,
                  const IsSure& isSure) {
    RankingEngine::Result ranking = engine.suggest(features, folders, kSuggestions);
    RecentFilings::judgeLikeness(ranking.suggestions, ranking.fileVector, filings, now);
    const std::vector<Suggestion> shown = RecentFolders::arrange(recent, ranking.suggestions, now);
    Batch batch;
    if (shown.empty()) return batch;
    batch.sure = isSure(shown.front(), 1);
    batch.right = home.folderOf(shown.front().folder.id) == truth;
    return batch;
}

// The documents after `index` that belong in its folder, at most `kMergedFiles`.
std::vector<std::size_t> nextOfSameFolder(const Collection& collection, std::size_t index) {
    std::vector<std::size_t> run;
    for (std::size_t j = index + 1; j < collection.online.size() && run.size() < kMergedFiles;
         ++j) {
        if (collection.online[j].folder == collection.online[index].folder) run.push_back(j);
    }
    return run;
}

// How many filed documents the signals' closeness looks back on.
constexpr std::size_t kRememberedFilings = 24;

struct Filed {
    std::string folder;
    std::optional<std::vector<float>> vector;
};

std::string evidenceText(const std::optional<ContentEvidence>& content) {
    const ContentEvidence e = content.value_or(ContentEvidence{});
    std::ostringstream out;
    out << e.fit << '\t' << e.lead << '\t' << e.wordsLead << '\t' << e.rivalCloseness;
    return out.str();
}

// The `doc` line of the signals for one online document.
std::string documentSignals(std::size_t index, const std::string& truth,
                            const std::vector<Suggestion>& suggestions,
                            const std::vector<Suggestion>& shown, const Home& home) {
    std::ostringstream out;
    out << "doc\t" << index << '\t' << truth << '\t'
        << (shown.empty() ? "" : home.folderOf(shown.front().folder.id)) << '\t'
        << (!shown.empty() && shown.front().content) << '\t'
        << evidenceText(shown.empty() ? std::nullopt : shown.front().content);
    for (const Suggestion& s : suggestions)
        out << '\t' << home.folderOf(s.folder.id) << '\t' << s.score << '\t'
            << evidenceText(s.content);
    out << '\n';
    return out.str();
}

// The highest cosine of `vector` with the remembered filings that `take` accepts; 0 for none.
template <typename Take>
double closest(const std::optional<std::vector<float>>& vector, const std::deque<Filed>& filed,
               const Take& take) {
    double best = 0.0;
    if (!vector) return best;
    for (const Filed& f : filed) {
        if (take(f) && f.vector) best = std::max(best, Vector::cosine(*vector, *f.vector));
    }
    return best;
}

// The `next` line of the signals: the document `features` arriving just after a filing into
// `lastUsed` (the newest of `filed`).
std::string nextSignals(const char* kind, const std::string& truth, const std::string& lastUsed,
                        const FileFeatures& features, const LocalSuggester& local,
                        const std::vector<IndexedFolder>& folders, const std::deque<Filed>& filed,
                        const Home& home) {
    const auto vector = local.fileVector(features);
    std::optional<ContentEvidence> evidence;
    for (const auto& entry : local.explain(features, vector, folders)) {
        if (home.folderOf(entry.folder->id) == lastUsed) evidence = entry.content;
    }
    const Filed* just = &filed.front();
    std::ostringstream out;
    out << "next\t" << kind << '\t' << truth << '\t' << lastUsed << '\t' << evidenceText(evidence)
        << '\t' << closest(vector, filed, [&](const Filed& f) { return &f == just; }) << '\t'
        << closest(vector, filed, [&](const Filed& f) { return f.folder == lastUsed; }) << '\t'
        << closest(vector, filed, [&](const Filed& f) { return f.folder != lastUsed; }) << '\n';
    return out.str();
}

// The ranking and sureness of a variant, from the signals of every candidate.
Ranked rankedBy(const ScoringVariant& variant,
                const std::vector<LocalSuggester::Explained>& explained,
                const std::vector<IndexedFolder>& recent, TimePoint now, const Home& home) {
    const RankingWeights& w = variant.weights;
    const double total = w.semantic + w.lexical + w.entity + w.recency + w.frequency;
    std::vector<std::pair<double, const LocalSuggester::Explained*>> scored;
    for (const auto& entry : explained) {
        const auto& b = entry.breakdown;
        const double score = std::min((w.semantic * b.semantic + w.lexical * b.lexical +
                                       w.entity * std::max(b.entity, b.name) +
                                       w.recency * b.recency + w.frequency * b.frequency) /
                                          total,
                                      1.0);
        scored.emplace_back(score, &entry);
    }
    // Equal scores keep the candidates' order, as the ranker's own do.
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->folder < b.second->folder;
    });
    std::vector<Suggestion> suggestions;
    for (std::size_t i = 0; i < scored.size() && i < kSuggestions; ++i) {
        const LocalSuggester::Explained& entry = *scored[i].second;
        suggestions.push_back({*entry.folder, scored[i].first, entry.reasons(), entry.content});
    }
    return judged(
        suggestions, RecentFolders::arrange(recent, suggestions, now), home,
        [&](const Suggestion& s) { return Sureness::isSure(s, 1, {}, variant.sureness); });
}

}  // namespace

EngineResult runEngine(const Collection& collection, const EngineOptions& options,
                       const std::shared_ptr<const Embedder>& embedder,
                       const std::filesystem::path& workFolder) {
    const Home home(workFolder, collection.name + "-" + options.label);
    for (const std::string& folder : collection.folders)
        std::filesystem::create_directories(home.documents() / folder);
    for (const Document& document : collection.seed) {
        const auto path = home.documents() / document.folder / document.name;
        if (!writeDocument(path.string(), document, collection.format))
            throw std::runtime_error("cannot write " + path.string());
    }

    auto clock = std::make_shared<FixedClock>(kStart);
    auto store = std::make_shared<Store>(std::make_shared<Database>(home.database().string()));
    FileMover mover(
        store,
        std::make_shared<FilingJournal>(FilingJournal::folderBeside(home.database().string())),
        clock);
    auto local = std::make_shared<LocalSuggester>(embedder, RankingWeights{}, clock);
    const RankingEngine engine(
        local, nullptr, [] { return false; }, [] {}, kAmbiguityMargin);

    // A local place: its own row first, then the folders below it, as the application reads it.
    const CloudRoot place =
        CloudRoot::make(CloudProviderKind::local, "Documents", home.documents().string());
    const FolderIndexer indexer(*embedder, 6, FolderIndexer::sampleSize, 20000);
    std::vector<IndexedFolder> folders = indexer.index({place}, {}).folders;
    folders.insert(folders.begin(), indexer.placeFolder(place));
    store->upsertFolders(folders);

    EngineResult result;
    result.candidates = folders.size();
    std::vector<std::string> recentIDs;  // most recent first, as the application keeps them
    std::deque<Filed> filed;             // the newest first, at most kRememberedFilings
    std::vector<RecentFiling> filings;   // as the application remembers them
    ReadAhead ahead(collection, home);
    // The application's rule; nothing is put back in this run.
    const auto isSure = [](const Suggestion& s, std::size_t filedByReturn = 1) {
        return Sureness::isSure(s, filedByReturn, {});
    };
    for (std::size_t index = 0; index < collection.online.size(); ++index) {
        const Document& document = collection.online[index];
        const std::string download = Path::appending(home.downloads().string(), document.name);
        if (!writeDocument(download, document, collection.format))
            throw std::runtime_error("cannot write " + download);

        const FileFeatures features = FeatureExtractor::features(download, kMaxTextChars);
        if (features.textSnippet.empty()) ++result.diagnostics.unread;
        RankingEngine::Result ranking = engine.suggest(features, folders, kSuggestions);
        const TimePoint now = clock->now();
        const std::optional<std::vector<float>>& fileVector = ranking.fileVector;
        RecentFilings::judgeLikeness(ranking.suggestions, fileVector, filings, now);
        const std::vector<IndexedFolder> recent = recentFolders(recentIDs, folders);
        const std::vector<Suggestion> shown =
            RecentFolders::arrange(recent, ranking.suggestions, now);
        result.rankings.push_back(judged(ranking.suggestions, shown, home, isSure));
        if (options.signals)
            result.signals +=
                documentSignals(index, document.folder, ranking.suggestions, shown, home);

        const std::string trueID = home.idOf(document.folder);
        const auto explained = local->explain(features, fileVector, folders);
        diagnose(explained, trueID, fileVector, home, local->weights(), result.diagnostics);
        result.variantRankings.resize(options.variants.size());
        for (std::size_t v = 0; v < options.variants.size(); ++v) {
            result.variantRankings[v].push_back(
                rankedBy(options.variants[v], explained, recent, now, home));
        }
        if (options.batches && index + kMergedFiles <= collection.online.size()) {
            std::vector<std::size_t> waiting(kMergedFiles);
            for (std::size_t k = 0; k < waiting.size(); ++k) waiting[k] = index + k;
            result.batches.unrelated.push_back(judgedBatch(
                waiting, features, ahead, engine, folders, recent, now, collection, home, isSure));
        }
        // The guess the application records is the Inbox's first row, with its sureness.
        const std::size_t target = indexOf(folders, trueID);
        const FilingEvent event = mover.file(download, folders[target]);
        if (!shown.empty())
            store->recordGuess(event.id, shown.front().folder.id, result.rankings.back().shownSure);
        folders[target].lastFiledAt = event.timestamp;
        ++folders[target].filedCount;
        recordRecent(recentIDs, trueID);
        if (options.learning) {
            const auto lesson = FilingLearning::learnFromFiling(
                folders[target], &features, document.name, {}, folders, *embedder);
            if (lesson) {
                ++result.diagnostics.lessons;
                if (lesson->embedding == folders[target].embedding)
                    ++result.diagnostics.unchangedVectors;
                folders[target] = lesson->appliedTo(folders[target]);
                store->upsertFolder(folders[target]);
            }
        }
        if (fileVector) RecentFilings::remember(filings, {trueID, *fileVector, event.timestamp});
        if (options.batches) {
            const TimePoint later = clock->now() + kAfterFiling;
            const auto recentNow = recentFolders(recentIDs, folders);
            if (const auto run = nextOfSameFolder(collection, index); !run.empty()) {
                result.batches.likeNext.push_back(
                    judgedAlone(ahead.at(run.front()), collection.online[run.front()].folder,
                                engine, folders, recentNow, filings, later, home, isSure));
            }
            if (index + 1 < collection.online.size() &&
                collection.online[index + 1].folder != document.folder) {
                result.batches.unlikeNext.push_back(
                    judgedAlone(ahead.at(index + 1), collection.online[index + 1].folder, engine,
                                folders, recentNow, filings, later, home, isSure));
            }
        }
        if (options.signals) {
            filed.push_front({document.folder, fileVector});
            if (filed.size() > kRememberedFilings) filed.pop_back();
            if (const auto run = nextOfSameFolder(collection, index); !run.empty()) {
                result.signals += nextSignals("like", document.folder, document.folder,
                                              ahead.at(run.front()), *local, folders, filed, home);
            }
            if (index + 1 < collection.online.size() &&
                collection.online[index + 1].folder != document.folder) {
                result.signals +=
                    nextSignals("unlike", collection.online[index + 1].folder, document.folder,
                                ahead.at(index + 1), *local, folders, filed, home);
            }
        }
        if (options.batches) {
            if (const auto run = nextOfSameFolder(collection, index); run.size() >= 2) {
                result.batches.similar.push_back(judgedBatch(
                    run, ahead.at(run.front()), ahead, engine, folders,
                    recentFolders(recentIDs, folders), clock->now(), collection, home, isSure));
            }
        }
        clock->advance(kBetweenFilings);
    }
    return result;
}

}  // namespace qv::Accuracy
