#pragma once
// The one way text becomes words and tokens. Indexing, feature extraction, ranking and learning
// compare tokens made at different times, so all of them go through these rules.
//
// Words are runs of letters and numbers (user-perceived characters, classified by their first
// scalar). A word also ends between a lower-case and an upper-case letter, and between a letter
// and a number. Tokens are words lower-cased (default Unicode mapping), at least two characters
// long, not stop words, each kept once. Pure functions, safe from any thread; nothing fails.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv::Tokenizer {

// The words of the text in order, case kept, repeats kept, never an empty word.
std::vector<std::string> split(std::string_view text);

// Calls `visit` with each maximal run of letters and numbers, in order: characters classified
// as `split` classifies them, but without its breaks at case changes and between letters and
// numbers. The view is valid during the call only.
void forEachRun(std::string_view text, const std::function<void(std::string_view)>& visit);

// Calls `visit` with each word of the text lower-cased, in order, repeats included, those shorter
// than two characters left out: the tokens with the stop words still in. The view is valid during
// the call only.
void forEachLowerWord(std::string_view text, const std::function<void(std::string_view)>& visit);

// Calls `visit` with each token of the text in order, repeats included: the words lower-cased,
// those shorter than two characters and the stop words left out. The view is valid during the
// call only.
void forEachToken(std::string_view text, const std::function<void(std::string_view)>& visit);

// The tokens of the text in order of first appearance, each at most once.
std::vector<std::string> tokens(std::string_view text);

// The words of the text joined by single spaces; empty when there are none.
std::string humanize(std::string_view text);

// The 23 lower-case stop words that `tokens` drops.
const std::unordered_set<std::string>& stopwords();
// True when the word is one of `stopwords`.
bool isStopword(std::string_view word);

}  // namespace qv::Tokenizer
