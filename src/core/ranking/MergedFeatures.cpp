/*
 * Folds the features of several files into one record that starts from the primary's, dropping
 * repeated tokens and entities and capping the text snippet.
 */
#include "ranking/MergedFeatures.h"

#include <unordered_set>

#include "support/Text.h"

namespace qv::MergedFeatures {
namespace {

// `words` without repeats, in the order first met.
std::vector<std::string> distinct(const std::vector<std::string>& words) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> kept;
    for (const std::string& word : words) {
        // The insert reports true only on a word's first appearance, so b, a, b gives b, a.
        if (seen.insert(word).second) kept.push_back(word);
    }
    return kept;
}

}  // namespace

FileFeatures merged(const FileFeatures& primary, const std::vector<FileFeatures>& others) {
    FileFeatures result = primary;
    for (const FileFeatures& other : others) {
        result.tokens.insert(result.tokens.end(), other.tokens.begin(), other.tokens.end());
        result.entities.insert(result.entities.end(), other.entities.begin(), other.entities.end());
        result.filename += " " + other.filename;
        // Once the snippet is full, later files add no text, but their tokens, entities and
        // filenames still join.
        if (Text::graphemeCount(result.textSnippet) < mostSnippetChars)
            result.textSnippet += " . " + other.textSnippet;
    }
    result.tokens = distinct(result.tokens);
    result.entities = distinct(result.entities);
    // The loop tests the length before appending, so the last snippet added can overshoot the cap
    // and is trimmed here.
    result.textSnippet = Text::graphemePrefix(result.textSnippet, mostSnippetChars);
    return result;
}

}  // namespace qv::MergedFeatures
