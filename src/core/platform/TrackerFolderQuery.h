#pragma once
// FolderNameQuery over the desktop's file indexer (Tracker 3's file miner, reached through
// libtracker-sparql on the session bus). The typed words are always bound to statement
// parameters, never written into the query text, so no name a user types can change the query.
//
// Thread rules as FolderNameQuery: each query runs on a thread of its own and its answer is
// handed to the owner's thread through the Scheduler. `covers` blocks for one small query.

#include <memory>
#include <string>
#include <string_view>

#include "platform/FolderNameQuery.h"
#include "platform/Scheduler.h"

typedef struct _TrackerSparqlConnection TrackerSparqlConnection;

namespace qv {

class TrackerFolderQuery final : public FolderNameQuery {
public:
    // The file index of this session, or null when its file miner does not answer on the
    // session bus (not installed, not running, no session bus). Blocks for the bus round trips
    // (a service being started can take seconds): call it off the main thread.
    static std::unique_ptr<TrackerFolderQuery> connectToFileIndex(Scheduler& scheduler);

    // A query over `connection` (a reference is taken); any store with the Nepomuk ontology and
    // the file miner's layout of files and folders serves.
    TrackerFolderQuery(TrackerSparqlConnection* connection, Scheduler& scheduler);
    ~TrackerFolderQuery() override;
    TrackerFolderQuery(const TrackerFolderQuery&) = delete;
    TrackerFolderQuery& operator=(const TrackerFolderQuery&) = delete;

    std::unique_ptr<FolderQueryRun> start(const FolderNameCriteria& criteria,
                                          std::size_t maxResults, Finished finished) override;
    bool covers(std::string_view folderPath) override;

    // The query text for `criteria`: its shape depends only on the number of words, whose texts
    // go in as the parameters ~word0, ~word1, ... (or ~exact).
    static std::string queryText(const FolderNameCriteria& criteria, std::size_t maxResults);

private:
    TrackerSparqlConnection* connection_;
    Scheduler& scheduler_;
};

}  // namespace qv
