#pragma once
// Fixed word lists shared by ranking and learning. Built once on first use; read-only after, so
// safe from any thread.

#include <string>
#include <unordered_set>

namespace qv::WordLists {

// 165 words that say nothing about where a document belongs; the local ranker removes them from
// the file's words, its entity words and folder-name words before matching.
const std::unordered_set<std::string>& routingStopwords();

// 268 general, marketing and form words that learning and keyword proposals leave out.
const std::unordered_set<std::string>& fillerWords();

}  // namespace qv::WordLists
