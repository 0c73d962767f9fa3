#pragma once
// Typed access to the application's preferences: one key per setting, the default given by the
// getter. Getters read the store on every call; setters write it at once. Nothing is cached,
// registered or announced.
//
// Reading rules, per property:
// - strict Boolean / integer: the stored value when it has that kind, else the default;
// - lenient ("store") Boolean / integer: the store's own conversion (absent is false / 0), with
//   0 replaced by the default where one is named;
// - strings: the stored string (numbers as text), else the default;
// - string lists: the stored list of strings, else empty.
//
// Thread safety: any thread. The read-modify-write operations (adding a local folder, recording a
// recent folder, pinning, hiding a place, custom places, source rules, counting a hosted call) run
// under one mutex, so concurrent callers do not lose each other's changes.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "storage/Preferences.h"
#include "support/Clock.h"

namespace qv {

class Settings final {
public:
    // A place the user added by hand, with its provider kind text (a CloudProviderKind raw
    // value, not checked here).
    struct CustomCloudRoot {
        std::string path;
        std::string kind;
        bool operator==(const CustomCloudRoot&) const = default;
    };

    // Most folders that can be pinned.
    static constexpr std::int64_t pinLimit = 3;

    // Settings kept in the preferences file at `filePath`; "today" for the hosted budget is the
    // local date of `clock`'s now.
    explicit Settings(const std::string& filePath,
                      std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    // $XDG_CONFIG_HOME (else ~/.config), then "Quorvantel/settings.json". Never throws.
    static std::string defaultSettingsPath();

    // The underlying store, for reading or editing raw values.
    Preferences& defaults() { return *defaults_; }

    bool closeInboxWindow() const;  // strict; true
    void setCloseInboxWindow(bool value);
    std::string appearance() const;  // "dusk"
    void setAppearance(const std::string& value);
    bool followSystemAppearance() const;  // strict; false
    void setFollowSystemAppearance(bool value);
    bool showMenuBarItem() const;  // strict; true
    void setShowMenuBarItem(bool value);
    std::optional<std::string> defaultRootID() const;                // absent by default
    void setDefaultRootID(const std::optional<std::string>& value);  // absent removes the key
    bool revealAfterFiling() const;                                  // strict; true
    void setRevealAfterFiling(bool value);
    bool reduceSizeByDefault() const;  // lenient; false
    void setReduceSizeByDefault(bool value);
    std::int64_t reduceTargetMB() const;  // strict; 10 (a stored 0 stays 0)
    void setReduceTargetMB(std::int64_t value);
    std::vector<std::string> localFolderPaths() const;
    void setLocalFolderPaths(const std::vector<std::string>& value);
    std::vector<std::string> neverSuggestPaths() const;
    void setNeverSuggestPaths(const std::vector<std::string>& value);
    std::vector<std::string> watchFolderPaths() const;
    void setWatchFolderPaths(const std::vector<std::string>& value);
    std::vector<std::string> recentFolderIDs() const;
    void setRecentFolderIDs(const std::vector<std::string>& value);
    std::vector<std::string> pendingQueuePaths() const;
    void setPendingQueuePaths(const std::vector<std::string>& value);
    // Per place id, the sub-folder paths to index instead of the whole place. Empty unless the
    // stored value is a dictionary whose every value is a list of strings.
    std::map<std::string, std::vector<std::string>> cloudScopes() const;
    void setCloudScopes(const std::map<std::string, std::vector<std::string>>& value);
    std::optional<TimePoint> learningSince() const;                // the stored date, else absent
    void setLearningSince(const std::optional<TimePoint>& value);  // absent removes the key
    std::vector<std::string> declinedProposals() const;
    void setDeclinedProposals(const std::vector<std::string>& value);
    std::int64_t indexFormat() const;  // lenient; 0
    void setIndexFormat(std::int64_t value);
    std::vector<std::string> pinnedFolderIDs() const;
    void setPinnedFolderIDs(const std::vector<std::string>& value);  // keeps the first 3
    std::set<std::string> hiddenRootIDs() const;                     // key "enabledRootIDs"
    void setHiddenRootIDs(const std::set<std::string>& value);
    std::vector<CustomCloudRoot> customCloudRoots() const;  // stored as kind + "|" + path
    void setCustomCloudRoots(const std::vector<CustomCloudRoot>& value);
    bool watchDownloads() const;  // strict; true
    void setWatchDownloads(bool value);
    bool useHostedLLM() const;  // lenient; false
    void setUseHostedLLM(bool value);
    std::int64_t maxIndexDepth() const;  // lenient; 0 reads as 6
    void setMaxIndexDepth(std::int64_t value);
    bool onboardingDone() const;  // lenient; false
    void setOnboardingDone(bool value);
    bool renameEnabled() const;  // strict; true
    void setRenameEnabled(bool value);
    // Per download domain, the folder id files from it go to first; stored as JSON data.
    // Unreadable data reads as empty.
    std::map<std::string, std::string> sourceRules() const;
    void setSourceRules(const std::map<std::string, std::string>& value);
    bool hasOnboarded() const;  // lenient; false
    void setHasOnboarded(bool value);
    std::string hostedModel() const;  // "claude-opus-4-8"
    void setHostedModel(const std::string& value);
    std::int64_t maxHostedCallsPerDay() const;  // key "maxHostedPerDay"; lenient; 0 reads as 100
    void setMaxHostedCallsPerDay(std::int64_t value);
    // The crash-report collection service's base address; "" (none) by default, and then nobody
    // is asked about crash reports.
    std::string crashServiceBaseURL() const;
    void setCrashServiceBaseURL(const std::string& value);

    // Appends the path unless an equal one is listed.
    void addLocalFolder(const std::string& path);
    // Removes every entry equal to the path.
    void removeLocalFolder(const std::string& path);
    // True when an entry equals the path or the path begins with an entry followed by "/".
    bool isNeverSuggested(const std::string& path) const;
    // Moves the id to the front of the recent folders, keeping at most `max` (not negative).
    void recordRecentFolder(const std::string& id, std::int64_t max);
    // Unpinning always succeeds. Pinning appends at the end (moving an already pinned id there);
    // it is refused, returning false and storing nothing, when the other pins reach the limit.
    bool setPinned(const std::string& id, bool pinned);
    void setRootHidden(const std::string& id, bool hidden);
    bool isRootEnabled(const std::string& id) const;
    // Appends the place unless one with an equal path is listed (whatever its kind).
    void addCustomCloudRoot(const std::string& path, const std::string& kind);
    void removeCustomCloudRoot(const std::string& path);
    void setSourceRule(const std::string& domain, const std::string& folderID);
    void removeSourceRule(const std::string& domain);

    // Hosted calls made today (local date of the clock); 0 when the stored day is another one.
    std::int64_t hostedCallsToday() const;
    // True while today's calls are below the daily limit (a negative limit allows none).
    bool canUseHostedToday() const;
    // Counts one hosted call for today, starting the count anew on a new day.
    void recordHostedCall();

private:
    std::string today() const;
    bool strictBool(const char* key, bool fallback) const;
    std::vector<std::string> stringList(const char* key) const;
    void setStrings(const char* key, const std::vector<std::string>& value);

    std::shared_ptr<Preferences> defaults_;
    std::shared_ptr<const Clock> clock_;
    mutable std::mutex updateMutex_;
};

}  // namespace qv
