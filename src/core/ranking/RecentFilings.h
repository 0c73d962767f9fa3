#pragma once
// The documents filed lately, remembered by their vectors, and how like them a new document is:
// the evidence that lets the folder of a run of like documents be sure (Sureness::isSure) while
// the run goes on, and never for a document unlike what was filed there.
//
// Plain values and pure functions; safe from any thread; nothing throws.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/Suggestion.h"
#include "support/Clock.h"

namespace qv {

// One filing as remembered: the folder filed into, the filed document's vector and when.
struct RecentFiling {
    std::string folderID;
    std::vector<float> vector;
    TimePoint filedAt;

    bool operator==(const RecentFiling&) const = default;
};

namespace RecentFilings {

// How many filings are remembered.
inline constexpr std::size_t limit = 24;

// `filing` added as the newest of `filings` (newest first), the oldest dropped beyond `limit`.
void remember(std::vector<RecentFiling>& filings, RecentFiling filing);

// Sets the likeness evidence of every suggestion that carries content evidence, for a document
// of vector `vector` at `now`: its likeness is the highest cosine with the filings into its
// folder no longer ago than the batch window (RecentFolders::batchWindow), its lead that minus
// the highest cosine with any filing into another folder. Without a vector, or without such
// filings, the likeness is 0. Leaves every other field alone.
void judgeLikeness(std::vector<Suggestion>& suggestions,
                   const std::optional<std::vector<float>>& vector,
                   const std::vector<RecentFiling>& filings, TimePoint now);

}  // namespace RecentFilings
}  // namespace qv
