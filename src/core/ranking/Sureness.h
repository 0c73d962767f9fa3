#pragma once
// When the Inbox's first row is sure: sure enough to start preselected, so that one Return files
// the waiting files there, and to be counted as a sure guess in the record of guesses.
//
// Only what the document says about its content makes a row sure: the folder must fit the
// document's meaning and the words it shares with the folder well, and clearly better than every
// other candidate does. A folder's name or a rare word in its path, a keyword, a source rule, how
// recently or how often the user filed there, and where the recent-folder arrangement puts a row
// decide the order of the rows but never their sureness. With several files waiting, one Return
// files them all, so the row must fit each of them on its own. A folder whose latest filing was
// put back is not sure: what that filing taught it is what the user took back.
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

// What a sure row's content evidence must reach.
struct Thresholds {
    double leastFit = 0.3;    // the least content fit
    double leastLead = 0.05;  // the least lead of its content fit over every other candidate's
};

// How well a folder fits a document on content alone: its meaning and shared-words signals,
// weighed as the ranking weighs them; 0 to 1.
double contentFit(double semantic, double lexical, const RankingWeights& weights);

// The folders whose newest event in `history` (newest first) is a put-back.
std::unordered_set<std::string> putBackFolders(const std::vector<FilingEvent>& history);

// True when `first`, the first row the Inbox shows, is sure while one Return files
// `filedByReturn` files (the first ones of the queue): the row carries content evidence that
// reaches the thresholds, each of those files fits the folder best on content
// (ContentEvidence::filesFitBest), and the folder is not among `putBack`. False for no row. The
// application uses the default thresholds; others serve only to measure the rule.
bool isSure(const std::optional<Suggestion>& first, std::size_t filedByReturn,
            const std::unordered_set<std::string>& putBack, const Thresholds& thresholds = {});

}  // namespace qv::Sureness
