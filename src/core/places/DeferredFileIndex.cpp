/*
 * Passes folder-name queries on to a service that can be attached later, and answers them with an
 * empty result while there is none. The mutex guards only the pointer: callers copy it through
 * service() and use the copy unlocked, so a slow covers call holds up neither attach nor start.
 */
#include "places/DeferredFileIndex.h"

#include <utility>

namespace qv {
namespace {

// A query that finds nothing; its answer comes at the next turn of the owner's loop, unless the
// run is destroyed first.
class EmptyRun final : public FolderQueryRun {
public:
    EmptyRun(Scheduler& scheduler, FolderNameQuery::Finished finished) : scheduler_(scheduler) {
        task_ = scheduler_.schedule(std::chrono::milliseconds(0),
                                    [finished = std::move(finished)] { finished({}); });
    }
    ~EmptyRun() override { scheduler_.cancel(task_); }

private:
    Scheduler& scheduler_;
    Scheduler::TaskID task_ = 0;
};

}  // namespace

void DeferredFileIndex::attach(std::shared_ptr<FolderNameQuery> service) {
    std::lock_guard lock(mutex_);
    service_ = std::move(service);
}

std::shared_ptr<FolderNameQuery> DeferredFileIndex::service() const {
    std::lock_guard lock(mutex_);
    return service_;
}

std::unique_ptr<FolderQueryRun> DeferredFileIndex::start(const FolderNameCriteria& criteria,
                                                         std::size_t maxResults,
                                                         Finished finished) {
    // Chosen once per query: a run started before attach still ends empty, even if a service
    // arrives meanwhile.
    if (const auto connected = service())
        return connected->start(criteria, maxResults, std::move(finished));
    return std::make_unique<EmptyRun>(scheduler_, std::move(finished));
}

bool DeferredFileIndex::covers(std::string_view folderPath) {
    // This copy keeps the service alive through the call, even if attach replaces it.
    const auto connected = service();
    return connected && connected->covers(folderPath);
}

}  // namespace qv
