#pragma once
// When the Inbox's first row is sure: sure enough to start preselected, so that one Return files
// the waiting files there, and to be counted as a sure guess in the record of guesses.
//
// Only what the document says makes a row sure, in one of two ways:
//  - on content: the folder fits the document's meaning and the words it shares with the folder
//    well, and clearly better than every other candidate on meaning (by a margin that grows the
//    closer the runner-up folder is to it) and better on shared words;
//  - by likeness: one file waits, and it is like a document the user filed into that folder
//    within the batch window, clearly more than like any document filed elsewhere lately.
// A folder's name or a rare word in its path, a keyword, a source rule, how recently or how
// often the user filed there, and where the recent-folder arrangement puts a row decide the order
// of the rows but never their sureness. With several files waiting, one Return files them all,
// so the row must fit each of them best on content. A folder whose latest filing was put back is
// not sure: what that filing taught it is what the user took back.
//
// Stateless and pure; safe from any thread; nothing throws.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/FilingEvent.h"
#include "model/Suggestion.h"
#include "ranking/RankingWeights.h"

namespace qv::Sureness {

// What a sure row's evidence must reach. The defaults were chosen on labelled collections of
// documents, each collection's sureness checked with thresholds chosen on the others
// (bench/ranking_thresholds.py).
struct Thresholds {
    double leastFit = 0.29;          // the least content fit
    double leastLead = 0.02;         // the least lead of its content fit over every other's...
    double leadPerCloseness = 0.05;  // ...raised by this much per unit of the rival's closeness
    double leastWordsLead = 0.01;    // the least lead of its shared words over every other's
    double leastLikeness = 0.7;      // the least likeness to a document just filed there
    double leastLikenessLead = 0.1;  // the least lead of that likeness over filings elsewhere
};

// How well a folder fits a document on content alone: its meaning and shared-words signals,
// weighed as the ranking weighs them; 0 to 1.
double contentFit(double semantic, double lexical, const RankingWeights& weights);

// True when the content evidence alone makes its folder sure for one file: it reaches the
// least fit, leads every other candidate on content by the least lead plus the closeness
// margin, and leads on shared words.
bool isSureOnContent(const ContentEvidence& content, const Thresholds& thresholds = {});

// The folders whose newest event in `history` (newest first) is a put-back.
std::unordered_set<std::string> putBackFolders(const std::vector<FilingEvent>& history);

// True when `first`, the first row the Inbox shows, is sure while one Return files
// `filedByReturn` files (the first ones of the queue): the folder is not among `putBack`, and
// either the row is sure on content (`isSureOnContent`) and each of those files fits the folder
// best on content (ContentEvidence::filesFitBest), or one file is filed and it is like what was
// just filed there (likeness and its lead reach the thresholds). False for no row. The
// application uses the default thresholds; others serve only to measure the rule.
bool isSure(const std::optional<Suggestion>& first, std::size_t filedByReturn,
            const std::unordered_set<std::string>& putBack, const Thresholds& thresholds = {});

}  // namespace qv::Sureness
