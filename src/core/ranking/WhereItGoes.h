#pragma once
// The rules that judge and present ranked folder suggestions: whether a suggestion carries
// evidence, the two palette groups, where a folder lives in words, short phrases and sentences
// made from reason texts. Whether the first row is sure is the rule of ranking/Sureness.h. The one
// ranking of folders by how well their names match a typed query, `WhereItGoes::search`, is
// declared with folder search (places/FolderNameRanking.h) and comes with this header.
//
// Reason texts are read by exact equality or prefix against ranking/ReasonTexts.h.
// Stateless and pure (no disk, no throw); safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/IndexedFolder.h"
#include "model/Suggestion.h"
#include "places/FolderNameRanking.h"
#include "places/PlatformLayout.h"
#include "support/Clock.h"

namespace qv::WhereItGoes {

// The size of each palette group.
inline constexpr std::size_t groupLimit = 3;

struct Groups {
    std::vector<Suggestion> mightFit;  // suggestions with evidence, best first
    std::vector<Suggestion> recent;    // recently used folders not in mightFit, most recent first
    bool operator==(const Groups&) const = default;
};

// True when a reason quotes a matched word or a user keyword, is the shared-words reason, names
// a source domain, or is the hosted model's choice mark.
bool hasEvidence(const Suggestion& suggestion);

// The palette's two groups: up to three suggestions with evidence, and up to three suggestions of
// recent folders not already among them, ordered by first position in `recentIDs`. Suggestions
// of pinned folders appear in neither.
Groups groups(const std::vector<Suggestion>& suggestions,
              const std::unordered_set<std::string>& pinnedIDs,
              const std::vector<std::string>& recentIDs);

// Where the folder lives, in words: "Drive" for a drive's top folder, "Home" or "Top level" for
// places' own folders and top-level folders, else the place name and the folders above it joined
// with " / ". `placeName` and `placePath` describe the folder's place, absent when it has none.
std::string location(const IndexedFolder& folder, const std::optional<std::string>& placeName,
                     const std::optional<std::string>& placePath, std::string_view home,
                     const PlatformLayout& layout = PlatformLayout::current());

// A short phrase for the first reason that gives one: a quoted term in lower case, "filed here
// often" or "shares words". Absent when no reason gives a phrase.
std::optional<std::string> shortReason(const Suggestion& suggestion);

// The reasons as one sentence ("You filed here just now, and matches “Invoices”."); one time
// part at most, repeated parts once; empty when there are no reasons.
std::string reasonSentence(const Suggestion& suggestion, TimePoint now);

// The text after "You filed here " for a last filing at `filedAt`: "just now" below 60 seconds
// (or in the future), otherwise the named relative time (RelativeTime::phrase) such as
// "2 hours ago", "yesterday" or "last week".
std::string filedAgo(TimePoint filedAt, TimePoint now);

}  // namespace qv::WhereItGoes
