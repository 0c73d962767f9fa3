#pragma once
// One online run of the application's own ranking path over a collection: a temporary home whose
// Documents place holds the collection's folder tree with its seed documents, indexed as the
// application indexes a local place; then, for each online document in order, the document is
// written into Downloads as a real file, read by the feature extractor, ranked by the ranking
// engine (on-device ranker only), moved into its true folder by the file mover (which records
// the filing), its guess recorded, and, when learning is on, the filing's lesson applied to the
// folder and stored. A fixed clock advances three hours per document, so recency means what it
// would for a person filing a few documents a day.

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ranking/RankingWeights.h"
#include "ranking/Sureness.h"
#include "ranking_accuracy/Collection.h"
#include "text/Embedder.h"

namespace qv::Accuracy {

// A way of scoring that the application does not use, measured on the engine's own signals: the
// local score's formula with other weights, and sureness with other thresholds. Rankings do not
// change what is filed where, so every variant is judged in the engine's one run. Only for
// seeing which fixed rule stands in the way of a goal, and by how much.
struct ScoringVariant {
    std::string label;
    RankingWeights weights;
    Sureness::Thresholds sureness;
};

struct EngineOptions {
    std::string label;
    bool learning = true;
    std::vector<ScoringVariant> variants;
    bool batches = false;  // also judge the Inbox when several files wait (`EngineResult::batches`)
    bool signals = false;  // also write the sureness signals (`EngineResult::signals`)
};

// What a ranker made of one online document.
struct Ranked {
    std::vector<std::string> folders;  // the best folders, relative to the collection's top
    bool sure = false;                 // the first suggestion counted as sure
    // The Inbox's first row, as the application shows it: the suggestions arranged with the
    // recent folders (RecentFolders::arrange), and whether that row counted as sure. Empty for a
    // ranker the Inbox does not show.
    std::optional<std::string> shownFirst;
    bool shownSure = false;
};

// Where the engine goes wrong.
struct Diagnostics {
    // Signals in the order of `signalNames`; "name" is the larger of the entity and name signals.
    static constexpr std::array<const char*, 5> signalNames{"meaning", "shared words",
                                                            "entity/name", "recency", "frequency"};
    std::size_t unread = 0;          // documents whose text the feature extractor did not read
    std::size_t wrongFirst = 0;      // rankings whose first folder was not the true one
    std::size_t meaningDecided = 0;  // of those, the first would not lead without its meaning score
    std::array<double, 5> lead{};    // summed weighted lead of the wrong first over the true folder
    // Per signal: rankings in which the folder with the highest value of that signal alone (above
    // 0; the better-ranked one of equals) was the true folder.
    std::array<std::size_t, 5> aloneRight{};
    std::map<std::string, std::size_t> rankedFirst;  // per folder: times ranked first
    std::map<std::string, std::size_t> wasTrue;      // per folder: times it was the true folder
    std::size_t lessons = 0;                         // filings that taught their folder something
    std::size_t unchangedVectors = 0;  // of those, lessons that left the folder's vector as it was
    double trueCosine = 0.0;           // summed cosine of the document with its true folder
    double otherCosine = 0.0;          // summed cosine with every other folder that has a vector
    std::size_t trueCosines = 0;
    std::size_t otherCosines = 0;
    std::size_t otherCosinesAboveHalf = 0;
};

// What the Inbox made of several files waiting at once. The application ranks the merged features
// of the first waiting files (the current one first) and, while a row is preselected, one Return
// files every waiting file there.
struct Batch {
    bool sure = false;   // the Inbox's first row counted as sure
    bool right = false;  // every waiting file belongs in that row's folder
};

// Two kinds of waiting files, judged before each filing of the online run (the index, the recent
// folders and the time as they are then).
struct Batches {
    // The next four documents of the online order (as many as are ranked together), which mostly
    // belong in different folders: what lands after a filing or a put-back on an ordinary day.
    std::vector<Batch> unrelated;
    // Right after a filing, the next two to four documents that belong in the same folder: a run
    // of similar documents after the first of them was filed.
    std::vector<Batch> similar;
    // Five minutes after a filing, one document alone: the next one of the folder just filed
    // into (`likeNext`), or the next one of the online order when it belongs elsewhere
    // (`unlikeNext`).
    std::vector<Batch> likeNext;
    std::vector<Batch> unlikeNext;
};

struct EngineResult {
    // When the options ask for them, the signals the sureness rules read, one tab-separated line
    // per case, for choosing their thresholds outside the run (bench/ranking_thresholds.py):
    //   doc  index truth shown shownContent fit lead wordsLead closeness, then for each of the
    //        ranking's suggestions: folder score fit lead wordsLead closeness
    //        (the online document as the Inbox shows it)
    //   next kind truth lastUsed fit lead wordsLead closeness likeJust likeFolder likeOthers
    //        (minutes after a filing, the next document of the folder filed into, kind "like",
    //        or the next document when it belongs elsewhere, "unlike": the last-used folder's
    //        content evidence, and the document's closeness (cosine) to the document just filed,
    //        to the last 24 filed documents of that folder and to those of every other folder)
    std::string signals;
    std::vector<Ranked> rankings;                      // one per online document, in order
    std::vector<std::vector<Ranked>> variantRankings;  // per variant of the options, likewise
    Batches batches;                                   // when the options ask for them
    Diagnostics diagnostics;
    std::size_t candidates = 0;  // folders in the index
};

// Runs the collection online in a new home inside `workFolder` (removed afterwards).
// `embedder` is the application's embedder, or one without models for a run without vectors.
// Throws std::runtime_error when the home cannot be made or a filing fails.
EngineResult runEngine(const Collection& collection, const EngineOptions& options,
                       const std::shared_ptr<const Embedder>& embedder,
                       const std::filesystem::path& workFolder);

}  // namespace qv::Accuracy
