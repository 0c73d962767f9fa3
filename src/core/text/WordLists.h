#pragma once
// Fixed word lists shared by ranking, learning and the readers of a document's text. Built once
// on first use; read-only after, so safe from any thread.

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv::WordLists {

// 165 words that say nothing about where a document belongs; the local ranker removes them from
// the file's words, its entity words and folder-name words before matching.
const std::unordered_set<std::string>& routingStopwords();

// 268 general, marketing and form words that learning and keyword proposals leave out.
const std::unordered_set<std::string>& fillerWords();

// The English month names, lower-case, in calendar order.
inline constexpr std::array<std::string_view, 12> monthNames{
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// Every way a month is written in the lists: its name, the name's first three letters ("may"
// once) and "sept"; lower-case, longest first.
const std::vector<std::string>& monthWords();

}  // namespace qv::WordLists
