#include "ranking_accuracy/EngineRun.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "capture/FeatureExtractor.h"
#include "capture/FileMover.h"
#include "fakes/FixedClock.h"
#include "places/FolderIndexer.h"
#include "ranking/FilingLearning.h"
#include "ranking/RankingEngine.h"
#include "ranking/WhereItGoes.h"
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

// The ranking and sureness of a variant, from the signals of every candidate.
Ranked rankedBy(const ScoringVariant& variant,
                const std::vector<LocalSuggester::Explained>& explained, const Home& home) {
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
    Ranked ranked;
    ranked.sure = !scored.empty() && scored.front().first >= variant.sureScore;
    for (std::size_t i = 0; i < scored.size() && i < kSuggestions; ++i)
        ranked.folders.push_back(home.folderOf(scored[i].second->folder->id));
    return ranked;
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
    for (const Document& document : collection.online) {
        const std::string download = Path::appending(home.downloads().string(), document.name);
        if (!writeDocument(download, document, collection.format))
            throw std::runtime_error("cannot write " + download);

        const FileFeatures features = FeatureExtractor::features(download, kMaxTextChars);
        if (features.textSnippet.empty()) ++result.diagnostics.unread;
        const RankingEngine::Result ranking = engine.suggest(features, folders, kSuggestions);
        const std::optional<Suggestion> guess =
            ranking.suggestions.empty() ? std::nullopt
                                        : std::optional<Suggestion>(ranking.suggestions.front());
        Ranked ranked;
        ranked.sure = WhereItGoes::isSure(guess, clock->now());
        for (const Suggestion& s : ranking.suggestions)
            ranked.folders.push_back(home.folderOf(s.folder.id));
        result.rankings.push_back(std::move(ranked));

        const std::string trueID = home.idOf(document.folder);
        const auto fileVector = local->fileVector(features);
        const auto explained = local->explain(features, fileVector, folders);
        diagnose(explained, trueID, fileVector, home, local->weights(), result.diagnostics);
        result.variantRankings.resize(options.variants.size());
        for (std::size_t v = 0; v < options.variants.size(); ++v)
            result.variantRankings[v].push_back(rankedBy(options.variants[v], explained, home));

        const std::size_t target = indexOf(folders, trueID);
        const FilingEvent event = mover.file(download, folders[target]);
        if (guess) store->recordGuess(event.id, guess->folder.id, result.rankings.back().sure);
        folders[target].lastFiledAt = event.timestamp;
        ++folders[target].filedCount;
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
        clock->advance(kBetweenFilings);
    }
    return result;
}

}  // namespace qv::Accuracy
