#include "storage/Settings.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "support/PathString.h"
#include "support/XdgFolders.h"

namespace qv {
namespace {

constexpr const char* kCloseInboxWindow = "closeInboxWindow";
constexpr const char* kAppearance = "appearance";
constexpr const char* kFollowSystemAppearance = "followSystemAppearance";
constexpr const char* kShowMenuBarItem = "showMenuBarItem";
constexpr const char* kDefaultRootID = "defaultRootID";
constexpr const char* kRevealAfterFiling = "revealAfterFiling";
constexpr const char* kReduceSizeByDefault = "reduceSizeByDefault";
constexpr const char* kReduceTargetMB = "reduceTargetMB";
constexpr const char* kLocalFolderPaths = "localFolderPaths";
constexpr const char* kNeverSuggestPaths = "neverSuggestPaths";
constexpr const char* kWatchFolderPaths = "watchFolderPaths";
constexpr const char* kRecentFolderIDs = "recentFolderIDs";
constexpr const char* kPendingQueuePaths = "pendingQueuePaths";
constexpr const char* kCloudScopes = "cloudScopes";
constexpr const char* kLearningSince = "learningSince";
constexpr const char* kDeclinedProposals = "declinedProposals";
constexpr const char* kIndexFormat = "indexFormat";
constexpr const char* kPinnedFolderIDs = "pinnedFolderIDs";
// Holds the hidden places, despite its name.
constexpr const char* kHiddenRootIDs = "enabledRootIDs";
constexpr const char* kCustomCloudRoots = "customCloudRoots";
constexpr const char* kWatchDownloads = "watchDownloads";
constexpr const char* kUseHostedLLM = "useHostedLLM";
constexpr const char* kMaxIndexDepth = "maxIndexDepth";
constexpr const char* kOnboardingDone = "onboardingDone";
constexpr const char* kRenameEnabled = "renameEnabled";
constexpr const char* kSourceRules = "sourceRules";
constexpr const char* kHasOnboarded = "hasOnboarded";
constexpr const char* kHostedModel = "hostedModel";
constexpr const char* kMaxHostedPerDay = "maxHostedPerDay";
constexpr const char* kCrashServiceBaseURL = "crashServiceBaseURL";
constexpr const char* kHostedCallDay = "hostedCallDay";
constexpr const char* kHostedCallCount = "hostedCallCount";

constexpr std::int64_t kDefaultReduceTargetMB = 10;
constexpr std::int64_t kDefaultMaxIndexDepth = 6;
constexpr std::int64_t kDefaultMaxHostedPerDay = 100;

std::int64_t orDefault(std::int64_t value, std::int64_t fallback) {
    return value == 0 ? fallback : value;
}

std::vector<std::string> without(std::vector<std::string> list, const std::string& entry) {
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    return list;
}

}  // namespace

Settings::Settings(const std::string& filePath, std::shared_ptr<const Clock> clock)
    : defaults_(std::make_shared<Preferences>(filePath)), clock_(std::move(clock)) {}

std::string Settings::defaultSettingsPath() {
    return path::appending(path::appending(xdg::configHome(), "Quorvantel"), "settings.json");
}

// --- Reading rules ---

bool Settings::strictBool(const char* key, bool fallback) const {
    const auto stored = defaults_->object(key);
    if (stored) {
        if (const auto* flag = std::get_if<bool>(&stored->value)) return *flag;
    }
    return fallback;
}

std::vector<std::string> Settings::stringList(const char* key) const {
    return defaults_->strings(key).value_or(std::vector<std::string>{});
}

void Settings::setStrings(const char* key, const std::vector<std::string>& value) {
    defaults_->set(key, PreferenceValue{value});
}

// --- Properties ---

bool Settings::closeInboxWindow() const {
    return strictBool(kCloseInboxWindow, true);
}
void Settings::setCloseInboxWindow(bool value) {
    defaults_->set(kCloseInboxWindow, PreferenceValue{value});
}

std::string Settings::appearance() const {
    return defaults_->string(kAppearance).value_or("dusk");
}
void Settings::setAppearance(const std::string& value) {
    defaults_->set(kAppearance, PreferenceValue{value});
}

bool Settings::followSystemAppearance() const {
    return strictBool(kFollowSystemAppearance, false);
}
void Settings::setFollowSystemAppearance(bool value) {
    defaults_->set(kFollowSystemAppearance, PreferenceValue{value});
}

bool Settings::showMenuBarItem() const {
    return strictBool(kShowMenuBarItem, true);
}
void Settings::setShowMenuBarItem(bool value) {
    defaults_->set(kShowMenuBarItem, PreferenceValue{value});
}

std::optional<std::string> Settings::defaultRootID() const {
    return defaults_->string(kDefaultRootID);
}
void Settings::setDefaultRootID(const std::optional<std::string>& value) {
    if (value) {
        defaults_->set(kDefaultRootID, PreferenceValue{*value});
    } else {
        defaults_->remove(kDefaultRootID);
    }
}

bool Settings::revealAfterFiling() const {
    return strictBool(kRevealAfterFiling, true);
}
void Settings::setRevealAfterFiling(bool value) {
    defaults_->set(kRevealAfterFiling, PreferenceValue{value});
}

bool Settings::reduceSizeByDefault() const {
    return defaults_->boolean(kReduceSizeByDefault);
}
void Settings::setReduceSizeByDefault(bool value) {
    defaults_->set(kReduceSizeByDefault, PreferenceValue{value});
}

std::int64_t Settings::reduceTargetMB() const {
    const auto stored = defaults_->object(kReduceTargetMB);
    if (stored) {
        if (const auto* number = std::get_if<std::int64_t>(&stored->value)) return *number;
    }
    return kDefaultReduceTargetMB;
}
void Settings::setReduceTargetMB(std::int64_t value) {
    defaults_->set(kReduceTargetMB, PreferenceValue{value});
}

std::vector<std::string> Settings::localFolderPaths() const {
    return stringList(kLocalFolderPaths);
}
void Settings::setLocalFolderPaths(const std::vector<std::string>& value) {
    setStrings(kLocalFolderPaths, value);
}

std::vector<std::string> Settings::neverSuggestPaths() const {
    return stringList(kNeverSuggestPaths);
}
void Settings::setNeverSuggestPaths(const std::vector<std::string>& value) {
    setStrings(kNeverSuggestPaths, value);
}

std::vector<std::string> Settings::watchFolderPaths() const {
    return stringList(kWatchFolderPaths);
}
void Settings::setWatchFolderPaths(const std::vector<std::string>& value) {
    setStrings(kWatchFolderPaths, value);
}

std::vector<std::string> Settings::recentFolderIDs() const {
    return stringList(kRecentFolderIDs);
}
void Settings::setRecentFolderIDs(const std::vector<std::string>& value) {
    setStrings(kRecentFolderIDs, value);
}

std::vector<std::string> Settings::pendingQueuePaths() const {
    return stringList(kPendingQueuePaths);
}
void Settings::setPendingQueuePaths(const std::vector<std::string>& value) {
    setStrings(kPendingQueuePaths, value);
}

std::map<std::string, std::vector<std::string>> Settings::cloudScopes() const {
    std::map<std::string, std::vector<std::string>> scopes;
    const auto stored = defaults_->object(kCloudScopes);
    if (!stored) return scopes;
    const auto* dictionary = std::get_if<PreferenceDictionary>(&stored->value);
    if (!dictionary) return scopes;
    for (const auto& [rootID, value] : *dictionary) {
        const auto* paths = std::get_if<std::vector<std::string>>(&value.value);
        // One malformed entry makes the whole dictionary unreadable.
        if (!paths) return {};
        scopes.emplace(rootID, *paths);
    }
    return scopes;
}
void Settings::setCloudScopes(const std::map<std::string, std::vector<std::string>>& value) {
    PreferenceDictionary dictionary;
    for (const auto& [rootID, paths] : value) dictionary.emplace(rootID, PreferenceValue{paths});
    defaults_->set(kCloudScopes, PreferenceValue{std::move(dictionary)});
}

std::optional<TimePoint> Settings::learningSince() const {
    const auto stored = defaults_->object(kLearningSince);
    if (stored) {
        if (const auto* date = std::get_if<TimePoint>(&stored->value)) return *date;
    }
    return std::nullopt;
}
void Settings::setLearningSince(const std::optional<TimePoint>& value) {
    if (value) {
        defaults_->set(kLearningSince, PreferenceValue{*value});
    } else {
        defaults_->remove(kLearningSince);
    }
}

std::vector<std::string> Settings::declinedProposals() const {
    return stringList(kDeclinedProposals);
}
void Settings::setDeclinedProposals(const std::vector<std::string>& value) {
    setStrings(kDeclinedProposals, value);
}

std::int64_t Settings::indexFormat() const {
    return defaults_->integer(kIndexFormat);
}
void Settings::setIndexFormat(std::int64_t value) {
    defaults_->set(kIndexFormat, PreferenceValue{value});
}

std::vector<std::string> Settings::pinnedFolderIDs() const {
    return stringList(kPinnedFolderIDs);
}
void Settings::setPinnedFolderIDs(const std::vector<std::string>& value) {
    const auto limit = static_cast<std::size_t>(pinLimit);
    setStrings(kPinnedFolderIDs,
               value.size() > limit ? std::vector<std::string>(value.begin(), value.begin() + limit)
                                    : value);
}

std::set<std::string> Settings::hiddenRootIDs() const {
    const auto list = stringList(kHiddenRootIDs);
    return {list.begin(), list.end()};
}
void Settings::setHiddenRootIDs(const std::set<std::string>& value) {
    setStrings(kHiddenRootIDs, {value.begin(), value.end()});
}

std::vector<Settings::CustomCloudRoot> Settings::customCloudRoots() const {
    std::vector<CustomCloudRoot> roots;
    for (const std::string& entry : stringList(kCustomCloudRoots)) {
        // The kind never holds "|"; the path may.
        const std::size_t bar = entry.find('|');
        if (bar == std::string::npos) continue;
        roots.push_back({entry.substr(bar + 1), entry.substr(0, bar)});
    }
    return roots;
}
void Settings::setCustomCloudRoots(const std::vector<CustomCloudRoot>& value) {
    std::vector<std::string> entries;
    entries.reserve(value.size());
    for (const CustomCloudRoot& root : value) entries.push_back(root.kind + "|" + root.path);
    setStrings(kCustomCloudRoots, entries);
}

bool Settings::watchDownloads() const {
    return strictBool(kWatchDownloads, true);
}
void Settings::setWatchDownloads(bool value) {
    defaults_->set(kWatchDownloads, PreferenceValue{value});
}

bool Settings::useHostedLLM() const {
    return defaults_->boolean(kUseHostedLLM);
}
void Settings::setUseHostedLLM(bool value) {
    defaults_->set(kUseHostedLLM, PreferenceValue{value});
}

std::int64_t Settings::maxIndexDepth() const {
    return orDefault(defaults_->integer(kMaxIndexDepth), kDefaultMaxIndexDepth);
}
void Settings::setMaxIndexDepth(std::int64_t value) {
    defaults_->set(kMaxIndexDepth, PreferenceValue{value});
}

bool Settings::onboardingDone() const {
    return defaults_->boolean(kOnboardingDone);
}
void Settings::setOnboardingDone(bool value) {
    defaults_->set(kOnboardingDone, PreferenceValue{value});
}

bool Settings::renameEnabled() const {
    return strictBool(kRenameEnabled, true);
}
void Settings::setRenameEnabled(bool value) {
    defaults_->set(kRenameEnabled, PreferenceValue{value});
}

std::map<std::string, std::string> Settings::sourceRules() const {
    const auto stored = defaults_->object(kSourceRules);
    if (!stored) return {};
    const auto* data = std::get_if<PreferenceData>(&stored->value);
    if (!data) return {};
    const auto json = nlohmann::json::parse(data->begin(), data->end(), nullptr,
                                            /*allow_exceptions=*/false);
    if (!json.is_object()) return {};
    std::map<std::string, std::string> rules;
    for (const auto& [domain, folderID] : json.items()) {
        if (!folderID.is_string()) return {};
        rules.emplace(domain, folderID.get<std::string>());
    }
    return rules;
}
void Settings::setSourceRules(const std::map<std::string, std::string>& value) {
    std::string text;
    try {
        text = nlohmann::json(value).dump();
    } catch (const nlohmann::json::exception&) {
        // Text that is not valid UTF-8 cannot be written as JSON.
        defaults_->remove(kSourceRules);
        return;
    }
    defaults_->set(kSourceRules, PreferenceValue{PreferenceData(text.begin(), text.end())});
}

bool Settings::hasOnboarded() const {
    return defaults_->boolean(kHasOnboarded);
}
void Settings::setHasOnboarded(bool value) {
    defaults_->set(kHasOnboarded, PreferenceValue{value});
}

std::string Settings::hostedModel() const {
    return defaults_->string(kHostedModel).value_or("claude-opus-4-8");
}
void Settings::setHostedModel(const std::string& value) {
    defaults_->set(kHostedModel, PreferenceValue{value});
}

std::int64_t Settings::maxHostedCallsPerDay() const {
    return orDefault(defaults_->integer(kMaxHostedPerDay), kDefaultMaxHostedPerDay);
}
void Settings::setMaxHostedCallsPerDay(std::int64_t value) {
    defaults_->set(kMaxHostedPerDay, PreferenceValue{value});
}

std::string Settings::crashServiceBaseURL() const {
    return defaults_->string(kCrashServiceBaseURL).value_or("");
}
void Settings::setCrashServiceBaseURL(const std::string& value) {
    defaults_->set(kCrashServiceBaseURL, PreferenceValue{value});
}

// --- List operations ---

void Settings::addLocalFolder(const std::string& path) {
    const std::lock_guard guard(updateMutex_);
    auto paths = localFolderPaths();
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    setLocalFolderPaths(paths);
}

void Settings::removeLocalFolder(const std::string& path) {
    const std::lock_guard guard(updateMutex_);
    setLocalFolderPaths(without(localFolderPaths(), path));
}

bool Settings::isNeverSuggested(const std::string& path) const {
    for (const std::string& entry : neverSuggestPaths()) {
        if (path == entry) return true;
        if (path.size() > entry.size() && path.starts_with(entry) && path[entry.size()] == '/') {
            return true;
        }
    }
    return false;
}

void Settings::recordRecentFolder(const std::string& id, std::int64_t max) {
    const std::lock_guard guard(updateMutex_);
    auto ids = without(recentFolderIDs(), id);
    ids.insert(ids.begin(), id);
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(max, 0));
    if (ids.size() > keep) ids.resize(keep);
    setRecentFolderIDs(ids);
}

bool Settings::setPinned(const std::string& id, bool pinned) {
    const std::lock_guard guard(updateMutex_);
    auto ids = without(pinnedFolderIDs(), id);
    if (pinned) {
        if (static_cast<std::int64_t>(ids.size()) >= pinLimit) return false;
        ids.push_back(id);
    }
    setPinnedFolderIDs(ids);
    return true;
}

void Settings::setRootHidden(const std::string& id, bool hidden) {
    const std::lock_guard guard(updateMutex_);
    auto ids = hiddenRootIDs();
    if (hidden) {
        ids.insert(id);
    } else {
        ids.erase(id);
    }
    setHiddenRootIDs(ids);
}

bool Settings::isRootEnabled(const std::string& id) const {
    return !hiddenRootIDs().contains(id);
}

void Settings::addCustomCloudRoot(const std::string& path, const std::string& kind) {
    const std::lock_guard guard(updateMutex_);
    auto roots = customCloudRoots();
    const bool known = std::any_of(roots.begin(), roots.end(),
                                   [&](const CustomCloudRoot& root) { return root.path == path; });
    if (known) return;
    roots.push_back({path, kind});
    setCustomCloudRoots(roots);
}

void Settings::removeCustomCloudRoot(const std::string& path) {
    const std::lock_guard guard(updateMutex_);
    auto roots = customCloudRoots();
    std::erase_if(roots, [&](const CustomCloudRoot& root) { return root.path == path; });
    setCustomCloudRoots(roots);
}

void Settings::setSourceRule(const std::string& domain, const std::string& folderID) {
    const std::lock_guard guard(updateMutex_);
    auto rules = sourceRules();
    rules.insert_or_assign(domain, folderID);
    setSourceRules(rules);
}

void Settings::removeSourceRule(const std::string& domain) {
    const std::lock_guard guard(updateMutex_);
    auto rules = sourceRules();
    rules.erase(domain);
    setSourceRules(rules);
}

// --- Hosted daily budget ---

std::string Settings::today() const {
    const std::time_t now = std::chrono::system_clock::to_time_t(clock_->now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return stamp;
}

std::int64_t Settings::hostedCallsToday() const {
    const auto day = defaults_->string(kHostedCallDay);
    if (!day || *day != today()) return 0;
    return defaults_->integer(kHostedCallCount);
}

bool Settings::canUseHostedToday() const {
    return hostedCallsToday() < maxHostedCallsPerDay();
}

void Settings::recordHostedCall() {
    const std::lock_guard guard(updateMutex_);
    const std::string stamp = today();
    const auto day = defaults_->string(kHostedCallDay);
    if (!day || *day != stamp) {
        defaults_->set(kHostedCallDay, PreferenceValue{stamp});
        defaults_->set(kHostedCallCount, PreferenceValue{std::int64_t{0}});
    }
    defaults_->set(kHostedCallCount, PreferenceValue{defaults_->integer(kHostedCallCount) + 1});
}

}  // namespace qv
