#include "places/FolderWalk.h"

#include <deque>
#include <filesystem>
#include <system_error>
#include <utility>

namespace qv::FolderWalk {
namespace fs = std::filesystem;

std::vector<Found> walk(const std::vector<std::string>& roots, const Limits& limits,
                        const Clock& clock, const Decide& decide) {
    std::vector<Found> found;
    const TimePoint deadline = clock.now() + limits.time;
    std::size_t listed = 0;
    for (std::size_t root = 0; root < roots.size(); ++root) {
        std::deque<std::pair<std::string, int>> waiting{{roots[root], 0}};
        while (!waiting.empty()) {
            if (found.size() >= limits.found || listed >= limits.listed ||
                clock.now() >= deadline) {
                return found;
            }
            auto [folder, depth] = std::move(waiting.front());
            waiting.pop_front();
            if (depth >= limits.depth) continue;
            std::error_code error;
            fs::directory_iterator entries(fs::path(folder), error);
            if (error) continue;
            for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
                if (error) break;
                const std::string name = it->path().filename().string();
                if (name.starts_with('.')) continue;
                std::error_code statusError;
                if (!it->is_directory(statusError) || it->is_symlink(statusError)) continue;
                std::string path = it->path().string();
                const Step step = decide(path, name);
                if (step == Step::pass) continue;
                if (step == Step::take) {
                    found.push_back({path, root, depth + 1});
                    if (found.size() >= limits.found) break;
                }
                waiting.emplace_back(std::move(path), depth + 1);
            }
            ++listed;
        }
    }
    return found;
}

}  // namespace qv::FolderWalk
