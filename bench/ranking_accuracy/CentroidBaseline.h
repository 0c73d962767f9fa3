#pragma once
// The yardstick: a plain TF-IDF folder-centroid ranker that learns online. Each document is the
// bag of its name's and text's words (lower-cased, stop words and one-letter words left out),
// weighted 1 + ln(tf) and scaled to unit length; a folder's centroid is the sum of its
// documents' vectors. A document is ranked by the cosine of its TF-IDF vector with each
// centroid's, with inverse document frequencies ln((N + 1) / (df + 1)) + 1 over every document
// seen so far; once filed it joins its folder's centroid and the counts.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "ranking_accuracy/Collection.h"

namespace qv::Accuracy {

class CentroidBaseline final {
public:
    // `readChars`: how much of each document's text is read (0 for all of it).
    explicit CentroidBaseline(std::size_t readChars) : readChars_(readChars) {}

    // Adds a document to its folder.
    void learn(const Document& document);

    // The folders that hold documents, best first, at most `limit`.
    std::vector<std::string> rank(const Document& document, std::size_t limit) const;

private:
    using TermVector = std::unordered_map<std::string, double>;

    TermVector termVector(const Document& document) const;
    double idf(const std::string& term) const;

    std::size_t readChars_;
    std::size_t documents_ = 0;
    std::unordered_map<std::string, std::size_t> documentFrequency_;
    std::unordered_map<std::string, TermVector> centroids_;
};

}  // namespace qv::Accuracy
