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
    // The folder's shared-words signal minus the highest of any other candidate; negative when
    // behind.
    double wordsLead = 0.0;
    // How alike the folder and its closest rival on content are: the cosine of their vectors
    // (0 when either has none). The rival is the best-fitting other candidate.
    double rivalCloseness = 0.0;
    // How like the document is to the documents filed into the folder within the batch window:
    // the highest cosine of their vectors, 0 when none was filed there lately.
    double likeness = 0.0;
    // The likeness minus the highest cosine of the document with any other remembered filing,
    // into any other folder; equal to `likeness` when none is remembered.
    double likenessLead = 0.0;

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
