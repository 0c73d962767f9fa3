/*
 * Ranks folders by how well a document's words match those of the documents already learned for
 * each. Learning and ranking share the step that turns a document into term weights. Learning adds
 * those weights to the folder's sum and updates the counts, while ranking only reads them, so a
 * document must be ranked before it is learned or it would count towards its own result.
 */
#include "ranking_accuracy/CentroidBaseline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text/Embedder.h"
#include "text/Tokenizer.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::Accuracy {

CentroidBaseline::TermVector CentroidBaseline::termVector(const Document& document) const {
    std::string text = Path::removingExtension(document.name) + "\n";
    text += readChars_ == 0 ? document.text : Embedder::normalize(document.text, readChars_);
    TermVector counts;
    for (const std::string& word : Tokenizer::split(text)) {
        std::string term = Text::lowercased(word);
        if (Text::graphemeCount(term) < 2 || Tokenizer::stopwords().contains(term)) continue;
        counts[std::move(term)] += 1.0;
    }
    // With no terms left the norm stays 0, but the dividing loop then has nothing to visit.
    // Otherwise each weight is at least 1, so the norm is too.
    double norm = 0.0;
    for (auto& [term, weight] : counts) {
        weight = 1.0 + std::log(weight);
        norm += weight * weight;
    }
    norm = std::sqrt(norm);
    for (auto& [term, weight] : counts) weight /= norm;
    return counts;
}

double CentroidBaseline::idf(const std::string& term) const {
    const auto found = documentFrequency_.find(term);
    const double df = found == documentFrequency_.end() ? 0.0 : static_cast<double>(found->second);
    // A term never seen still gets a finite value: with 9 documents, df 0 gives ln(10) + 1, about
    // 3.30, and df 9 gives exactly 1.
    return std::log((static_cast<double>(documents_) + 1.0) / (df + 1.0)) + 1.0;
}

void CentroidBaseline::learn(const Document& document) {
    TermVector& centroid = centroids_[document.folder];
    for (const auto& [term, weight] : termVector(document)) {
        centroid[term] += weight;
        ++documentFrequency_[term];
    }
    ++documents_;
}

std::vector<std::string> CentroidBaseline::rank(const Document& document, std::size_t limit) const {
    TermVector query = termVector(document);
    double queryNorm = 0.0;
    for (auto& [term, weight] : query) {
        // The idf is applied here, not stored in the centroids, because every learned document
        // changes it.
        weight *= idf(term);
        queryNorm += weight * weight;
    }
    queryNorm = std::sqrt(queryNorm);

    std::vector<std::pair<double, std::string>> scored;
    for (const auto& [folder, centroid] : centroids_) {
        double dot = 0.0;
        double norm = 0.0;
        for (const auto& [term, weight] : centroid) {
            const double weighted = weight * idf(term);
            norm += weighted * weighted;
            if (const auto found = query.find(term); found != query.end())
                dot += weighted * found->second;
        }
        // A side without terms scores 0 instead of 0/0, whose NaN would break the sort's ordering.
        const double cosine = norm > 0 && queryNorm > 0 ? dot / (std::sqrt(norm) * queryNorm) : 0;
        scored.emplace_back(cosine, folder);
    }
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> ranked;
    for (std::size_t i = 0; i < scored.size() && i < limit; ++i) ranked.push_back(scored[i].second);
    return ranked;
}

}  // namespace qv::Accuracy
