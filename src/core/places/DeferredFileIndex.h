#pragma once
// The desktop's file index as the folder search sees it from launch on, although connecting to it
// blocks on the session bus and so happens on the work queue: until `attach` hands over the
// connected service (or if none answers), queries find nothing and no folder counts as covered.
//
// Threads: `start`, `attach` and destruction on the owner's (main) thread; `covers` from any
// thread, and it blocks on the service, so it is asked on the work queue only.

#include <memory>
#include <mutex>

#include "platform/FolderNameQuery.h"
#include "platform/Scheduler.h"

namespace qv {

class DeferredFileIndex final : public FolderNameQuery {
public:
    explicit DeferredFileIndex(Scheduler& scheduler) : scheduler_(scheduler) {}

    // From now on every call goes to `service` (null: none answers).
    void attach(std::shared_ptr<FolderNameQuery> service);

    std::unique_ptr<FolderQueryRun> start(const FolderNameCriteria& criteria,
                                          std::size_t maxResults, Finished finished) override;
    bool covers(std::string_view folderPath) override;

private:
    std::shared_ptr<FolderNameQuery> service() const;

    Scheduler& scheduler_;
    mutable std::mutex mutex_;
    std::shared_ptr<FolderNameQuery> service_;
};

}  // namespace qv
