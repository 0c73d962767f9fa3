#pragma once
// One ranked destination folder with its score and reason texts. Identity is `folder.id`.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/IndexedFolder.h"

namespace qv {

// What a document's content (its meaning and the words it shares with the folder) says about a
// suggested folder, beside every other candidate of the same ranking. The sureness rule reads it.
struct ContentEvidence {
    double fit = 0.0;   // how well the folder fits on content alone, 0 to 1
    double lead = 0.0;  // the fit minus the best fit of any other candidate; negative when behind
    // How many of the ranked files, counted in queue order from the current one up to the first
    // that does not, fit this folder best on content in a ranking of their own (some fit, and no
    // other folder's higher): 1 or 0 for one file; up to the number of waiting files ranked
    // together.
    std::size_t filesFitBest = 1;

    bool operator==(const ContentEvidence&) const = default;
};

struct Suggestion {
    IndexedFolder folder;
    double score = 0.0;
    std::vector<std::string> reasons;
    // Absent for a row no content ranking made: a source rule's folder, a search match, a folder
    // found on disk, a recent folder that matched nothing.
    std::optional<ContentEvidence> content = std::nullopt;

    const std::string& id() const { return folder.id; }
};

}  // namespace qv
