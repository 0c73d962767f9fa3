#pragma once
// A FolderNameQuery for tests: it records each query started and answers only when the test
// calls `finish`, on the test's thread.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/FolderNameQuery.h"

namespace qv {

class FakeFolderNameQuery final : public FolderNameQuery {
public:
    struct Started {
        FolderNameCriteria criteria;
        std::size_t maxResults = 0;
    };

    std::unique_ptr<FolderQueryRun> start(const FolderNameCriteria& criteria,
                                          std::size_t maxResults, Finished finished) override {
        started.push_back({criteria, maxResults});
        auto state = std::make_shared<State>();
        state->finished = std::move(finished);
        latest_ = state;
        return std::make_unique<Run>(state);
    }

    bool covers(std::string_view folderPath) override {
        return coveredFolders.contains(std::string(folderPath));
    }

    // Answers the latest query with `paths` (at most its maxResults of them). False when that
    // query was stopped or already answered, or none was started.
    bool finish(std::vector<std::string> paths) {
        const auto state = latest_.lock();
        if (!state || state->done) return false;
        state->done = true;
        if (!started.empty() && paths.size() > started.back().maxResults) {
            paths.resize(started.back().maxResults);
        }
        state->finished(std::move(paths));
        return true;
    }

    // True while the latest query runs (started, not stopped, not answered).
    bool running() const {
        const auto state = latest_.lock();
        return state && !state->done;
    }

    std::vector<Started> started;
    std::set<std::string> coveredFolders;

private:
    struct State {
        Finished finished;
        bool done = false;
    };
    class Run final : public FolderQueryRun {
    public:
        explicit Run(std::shared_ptr<State> state) : state_(std::move(state)) {}

    private:
        std::shared_ptr<State> state_;
    };

    std::weak_ptr<State> latest_;
};

}  // namespace qv
