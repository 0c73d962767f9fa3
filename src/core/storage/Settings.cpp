/*
 * Implements the settings operations that need more than one get or set: editing stored lists and
 * maps, restoring defaults, and counting hosted calls per local day. An edit holds updateMutex_,
 * reads the current value from the store, changes a copy and stores that copy whole. The mutex is
 * not recursive and get and set do not take it, so edits may call those two but not one another.
 * The hosted budget is a day and a count that belong together: the count applies only while the
 * stored day equals today's.
 */
#include "storage/Settings.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "support/Path.h"
#include "support/ProductNames.h"
#include "support/XdgFolders.h"

namespace qv {
namespace {

// Drops all entries equal to `entry` and keeps the order of the rest; the list is taken by value,
// so the caller's copy stays as it was.
std::vector<std::string> without(std::vector<std::string> list, const std::string& entry) {
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    return list;
}

}  // namespace

Settings::Settings(const std::string& filePath, std::shared_ptr<const Clock> clock)
    : defaults_(std::make_shared<PreferencesFile>(filePath)), clock_(std::move(clock)) {}

std::string Settings::defaultSettingsPath() {
    return Path::appending(Path::appending(XdgFolders::configHome(), ProductNames::onDisk),
                           "settings.json");
}

// --- List operations ---

void Settings::restoreDefaults(const std::set<std::string_view>& kept) {
    const std::lock_guard guard(updateMutex_);
    std::apply(
        [&](const auto*... key) {
            ((kept.contains(key->name) ? void() : defaults_->remove(std::string(key->name))), ...);
        },
        keys);
}

void Settings::addLocalFolder(const std::string& path) {
    const std::lock_guard guard(updateMutex_);
    auto paths = get(localFolderPaths);
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    set(localFolderPaths, paths);
}

void Settings::removeLocalFolder(const std::string& path) {
    const std::lock_guard guard(updateMutex_);
    set(localFolderPaths, without(get(localFolderPaths), path));
}

bool Settings::isNeverSuggested(const std::string& path) const {
    for (const std::string& entry : get(neverSuggestPaths)) {
        if (path == entry) return true;
        // The size test keeps the index in range, and the "/" test stops matches in the middle of
        // a name: the entry "/home/a" covers "/home/a/x" but not "/home/ab".
        if (path.size() > entry.size() && path.starts_with(entry) && path[entry.size()] == '/') {
            return true;
        }
    }
    return false;
}

void Settings::recordRecentFolder(const std::string& id, std::int64_t max) {
    const std::lock_guard guard(updateMutex_);
    // Removing the id before inserting it keeps it from appearing twice: recording c on a, b, c
    // gives c, a, b.
    auto ids = without(get(recentFolderIDs), id);
    ids.insert(ids.begin(), id);
    // Without the clamp a negative `max` would turn into a huge unsigned number and nothing would
    // be cut; as 0 it empties the list.
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(max, 0));
    if (ids.size() > keep) ids.resize(keep);
    set(recentFolderIDs, ids);
}

bool Settings::setPinned(const std::string& id, bool pinned) {
    const std::lock_guard guard(updateMutex_);
    // The id is taken out before counting, so pinning a again on a full a, b, c leaves two others
    // and gives b, c, a, while pinning d meets three and is refused before anything is stored.
    auto ids = without(get(pinnedFolderIDs), id);
    if (pinned) {
        if (static_cast<std::int64_t>(ids.size()) >= pinLimit) return false;
        ids.push_back(id);
    }
    set(pinnedFolderIDs, ids);
    return true;
}

void Settings::setRootHidden(const std::string& id, bool hidden) {
    const std::lock_guard guard(updateMutex_);
    auto ids = get(hiddenRootIDs);
    if (hidden) {
        ids.insert(id);
    } else {
        ids.erase(id);
    }
    set(hiddenRootIDs, ids);
}

bool Settings::isRootEnabled(const std::string& id) const {
    // The stored set lists hidden places, so an id it has never seen counts as enabled.
    return !get(hiddenRootIDs).contains(id);
}

void Settings::addCustomCloudRoot(const std::string& path, const std::string& kind) {
    const std::lock_guard guard(updateMutex_);
    auto roots = get(customCloudRoots);
    const bool known = std::any_of(roots.begin(), roots.end(),
                                   [&](const CustomCloudRoot& root) { return root.path == path; });
    if (known) return;
    roots.push_back({path, kind});
    set(customCloudRoots, roots);
}

void Settings::removeCustomCloudRoot(const std::string& path) {
    const std::lock_guard guard(updateMutex_);
    auto roots = get(customCloudRoots);
    std::erase_if(roots, [&](const CustomCloudRoot& root) { return root.path == path; });
    set(customCloudRoots, roots);
}

void Settings::setSourceRule(const std::string& domain, const std::string& folderID) {
    const std::lock_guard guard(updateMutex_);
    auto rules = get(sourceRules);
    rules.insert_or_assign(domain, folderID);
    set(sourceRules, rules);
}

void Settings::removeSourceRule(const std::string& domain) {
    const std::lock_guard guard(updateMutex_);
    auto rules = get(sourceRules);
    rules.erase(domain);
    set(sourceRules, rules);
}

// --- Hosted daily budget ---

std::string Settings::today() const {
    const std::time_t now = std::chrono::system_clock::to_time_t(clock_->now());
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one between threads.
    // Years count from 1900 and months from 0, hence the additions below: tm_year 100 and tm_mon 0
    // print as 2000 and 01.
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return stamp;
}

std::int64_t Settings::hostedCallsToday() const {
    const auto day = get(hostedCallDay);
    // Days are compared for equality, not order, so a clock set back to an earlier date also reads
    // as 0.
    if (!day || *day != today()) return 0;
    return get(hostedCallCount);
}

bool Settings::canUseHostedToday() const {
    // Reserves nothing; the count moves only in recordHostedCall. With a limit of 100, a count of
    // 99 still allows a call and 100 does not.
    return hostedCallsToday() < get(maxHostedCallsPerDay);
}

void Settings::recordHostedCall() {
    const std::lock_guard guard(updateMutex_);
    // Taken once, so the day compared and the day stored agree even if midnight passes in between.
    const std::string stamp = today();
    const auto day = get(hostedCallDay);
    if (!day || *day != stamp) {
        set(hostedCallDay, stamp);
        set(hostedCallCount, 0);
    }
    set(hostedCallCount, get(hostedCallCount) + 1);
}

}  // namespace qv
