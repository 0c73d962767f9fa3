#pragma once
// The interface every folder ranker implements: the on-device `LocalSuggester` and the hosted
// `HostedLLMSuggester`. The ranking engine holds the local one and, optionally, a hosted one.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/FileFeatures.h"
#include "model/FolderList.h"
#include "model/IndexedFolder.h"
#include "model/Suggestion.h"

namespace qv {

class SuggestionProvider {
public:
    virtual ~SuggestionProvider() = default;

    // The ranker's name, reported as the provider of a result ("On-device", "Claude").
    virtual std::string name() const = 0;

    // At most `limit` suggestions for the file among the folders, best first. `fileVector` is the
    // file's embedding when the caller already has it. Never throws.
    virtual std::vector<Suggestion> suggest(const FileFeatures& features,
                                            const std::optional<std::vector<float>>& fileVector,
                                            FolderList among, std::size_t limit) const = 0;

    // Whether the ranker holds what it needs to answer at all (the hosted one: a key). The
    // ranking engine neither asks nor counts a call to a ranker that is not configured.
    virtual bool isConfigured() const { return true; }
};

}  // namespace qv
