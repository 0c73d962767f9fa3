/*
 * Walks the roots one after another with a fresh queue for each, while the found and listed counts
 * and the deadline carry over, so a large early root can use up what later ones would get.
 */
#include "places/FolderWalk.h"

#include <deque>
#include <utility>

#include "platform/FileSystem.h"
#include "support/Path.h"

namespace qv::FolderWalk {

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
            // With a depth limit of 2, the root and its children are listed; grandchildren can
            // still be taken but are not opened.
            if (depth >= limits.depth) continue;
            const auto entries = FileSystem::local()->list(folder, {.withHidden = false});
            // A folder that cannot be listed does not count towards `limits.listed`.
            if (!entries) continue;
            for (const DirectoryEntry& entry : *entries) {
                // Links are not followed: they could lead out of the root or round in a circle.
                if (entry.type != EntryType::folder) continue;
                std::string path = Path::appending(folder, entry.name);
                const Step step = decide(path, entry.name);
                if (step == Step::pass) continue;
                if (step == Step::take) {
                    found.push_back({path, root, depth + 1});
                    // Leaves only this listing; the check before the next one ends the whole walk.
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
