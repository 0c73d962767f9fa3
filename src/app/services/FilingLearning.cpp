// Learning from a filing: the filing's words are counted here, weighed against the whole index on
// the work queue, and the rare ones are stored in the folder's profile through the one step that
// stores learned terms.

#include "ranking/FilingLearning.h"

#include "capture/FeatureExtractor.h"
#include "services/Filing.h"
#include "support/Text.h"

namespace qv {

void Filing::learnFromFiling(const std::string& folderID, std::optional<FileFeatures> features,
                             const std::string& name, std::vector<std::string> extraTerms,
                             std::optional<std::string> unreadFile) {
    const IndexedFolder* folder = index_.folder(folderID);
    if (!folder) return;
    std::vector<FilingLearning::TermCount> counted;
    if (features || !unreadFile) {
        counted = FilingLearning::countedTerms(name, features ? &*features : nullptr, extraTerms);
        if (counted.empty()) return;
    }
    index_.storeLearnedTerms(
        folderID,
        [counted = std::move(counted), name, extraTerms = std::move(extraTerms),
         unreadFile = features ? std::nullopt : std::move(unreadFile), profile = folder->profile,
         index = index_.snapshot(),
         embedder = services_.embedder]() mutable -> std::optional<std::string> {
            if (unreadFile) {
                const FileFeatures read =
                    FeatureExtractor::features(*unreadFile, Suggestions::maxTextChars);
                counted = FilingLearning::countedTerms(name, &read, extraTerms);
            }
            const auto lesson = FilingLearning::lesson(counted, profile, index->list(), *embedder);
            if (!lesson) return std::nullopt;
            return Text::joined(lesson->terms, " ");
        });
}

}  // namespace qv
