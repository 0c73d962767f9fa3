#pragma once
// The computer's file index service, asked for folders by name. Behind this interface so that
// the folder search can run on the desktop's indexer or, in tests, on a fake.
//
// Thread rules: `start` and the destruction of a run are called on the owner's thread; the
// finished callback runs on that thread too (through the Scheduler the service was given).
// `covers` may be called from any thread and may block on the service (a session-bus round
// trip), so an application never calls it on its main thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Which folder names a query asks for, ignoring case and diacritics: exactly `exactName` when it
// is set, otherwise names holding every one of `words` (none: every folder).
struct FolderNameCriteria {
    std::optional<std::string> exactName;
    std::vector<std::string> words;
    bool operator==(const FolderNameCriteria&) const = default;
};

// One running query. Destroying it stops the query: its callback does not run afterwards.
class FolderQueryRun {
public:
    virtual ~FolderQueryRun() = default;
};

class FolderNameQuery {
public:
    using Finished = std::function<void(std::vector<std::string> folderPaths)>;

    virtual ~FolderNameQuery() = default;

    // Starts a query for folders matching `criteria` over the whole computer; `finished` runs
    // once with at most `maxResults` absolute folder paths, in the service's order, unless the
    // run is destroyed first. A failed query finishes with no paths. Runs must be destroyed
    // before the service.
    virtual std::unique_ptr<FolderQueryRun> start(const FolderNameCriteria& criteria,
                                                  std::size_t maxResults, Finished finished) = 0;

    // True when the service indexes the folder (a drive's top folder, the home folder), so that
    // its sub-folders are found by `start`. Any thread; blocks until the service answers.
    virtual bool covers(std::string_view folderPath) = 0;
};

}  // namespace qv
