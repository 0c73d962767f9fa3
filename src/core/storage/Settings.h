#pragma once
// The application's settings: one table of typed keys over the preferences file, read and written
// through `get` and `set`. Each key names its entry in the file, carries its default, and by its
// kind fixes its type and reading rule (strict or lenient, see storage/SettingKeys.h):
//   settings.get(Settings::reduceTargetMB)          // 10 when nothing usable is stored
//   settings.set(Settings::appearance, "light");
// `get` reads the store on every call and `set` writes it at once. Nothing is cached, registered
// or announced.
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
#include <string_view>
#include <tuple>
#include <vector>

#include "storage/PreferencesFile.h"
#include "storage/SettingKeys.h"
#include "support/Clock.h"

namespace qv {

class Settings final {
public:
    using CustomCloudRoot = qv::CustomCloudRoot;

    // Most folders that can be pinned.
    static constexpr std::int64_t pinLimit = 3;

    // --- The keys: name in the file, default ---
    static constexpr SettingKey::StrictBool closeInboxWindow{"closeInboxWindow", true};
    static constexpr SettingKey::String appearance{"appearance", "dusk"};
    static constexpr SettingKey::StrictBool followSystemAppearance{"followSystemAppearance", false};
    static constexpr SettingKey::StrictBool showMenuBarItem{"showMenuBarItem", true};
    static constexpr SettingKey::OptionalString defaultRootID{"defaultRootID"};
    static constexpr SettingKey::StrictBool revealAfterFiling{"revealAfterFiling", true};
    static constexpr SettingKey::LenientBool reduceSizeByDefault{"reduceSizeByDefault"};
    static constexpr SettingKey::StrictInteger reduceTargetMB{"reduceTargetMB", 10};
    static constexpr SettingKey::StringList localFolderPaths{"localFolderPaths"};
    static constexpr SettingKey::StringList neverSuggestPaths{"neverSuggestPaths"};
    static constexpr SettingKey::StringList watchFolderPaths{"watchFolderPaths"};
    static constexpr SettingKey::StringList recentFolderIDs{"recentFolderIDs"};
    static constexpr SettingKey::StringList pendingQueuePaths{"pendingQueuePaths"};
    // The waiting files of `pendingQueuePaths` the user handed over directly.
    static constexpr SettingKey::StringList handedOverQueuePaths{"handedOverQueuePaths"};
    // Per place id, the sub-folder paths to index instead of the whole place.
    static constexpr SettingKey::StringListsByID cloudScopes{"cloudScopes"};
    static constexpr SettingKey::OptionalDate learningSince{"learningSince"};
    static constexpr SettingKey::StringList declinedProposals{"declinedProposals"};
    static constexpr SettingKey::LenientInteger indexFormat{"indexFormat", 0};
    static constexpr SettingKey::StringList pinnedFolderIDs{"pinnedFolderIDs", pinLimit};
    // Holds the hidden places, despite its name.
    static constexpr SettingKey::StringSet hiddenRootIDs{"enabledRootIDs"};
    static constexpr SettingKey::CustomCloudRoots customCloudRoots{"customCloudRoots"};
    static constexpr SettingKey::StrictBool watchDownloads{"watchDownloads", true};
    // Whether a caught file brings the main window up; watching does not depend on it.
    static constexpr SettingKey::StrictBool openWindowOnLanding{"openWindowOnLanding", true};
    static constexpr SettingKey::LenientBool useHostedLLM{"useHostedLLM"};
    static constexpr SettingKey::LenientInteger maxIndexDepth{"maxIndexDepth", 6};
    static constexpr SettingKey::LenientBool onboardingDone{"onboardingDone"};
    static constexpr SettingKey::StrictBool renameEnabled{"renameEnabled", true};
    // Per download domain, the folder id files from it go to first.
    static constexpr SettingKey::JsonStringMap sourceRules{"sourceRules"};
    static constexpr SettingKey::LenientBool hasOnboarded{"hasOnboarded"};
    static constexpr SettingKey::String hostedModel{"hostedModel", "claude-opus-4-8"};
    static constexpr SettingKey::LenientInteger maxHostedCallsPerDay{"maxHostedPerDay", 100};
    // The crash-report collection service's base address; none by default, and then nobody is
    // asked about crash reports.
    static constexpr SettingKey::String crashServiceBaseURL{"crashServiceBaseURL", ""};
    // The update checker's feed, whether it checks on its own once a day, and when a check last
    // reached the feed.
    static constexpr SettingKey::String updateFeedURL{"updateFeedURL",
                                                      "https://updates.wendix.app/linux/feed.json"};
    static constexpr SettingKey::StrictBool automaticallyChecksForUpdates{
        "automaticallyChecksForUpdates", true};
    static constexpr SettingKey::OptionalDate lastUpdateCheck{"lastUpdateCheck"};

    // Every key above, for code that walks them all.
    static constexpr std::tuple keys{
        &closeInboxWindow,    &appearance,        &followSystemAppearance, &showMenuBarItem,
        &defaultRootID,       &revealAfterFiling, &reduceSizeByDefault,    &reduceTargetMB,
        &localFolderPaths,    &neverSuggestPaths, &watchFolderPaths,       &recentFolderIDs,
        &pendingQueuePaths,   &cloudScopes,       &learningSince,          &declinedProposals,
        &indexFormat,         &pinnedFolderIDs,   &hiddenRootIDs,          &customCloudRoots,
        &watchDownloads,      &useHostedLLM,      &maxIndexDepth,          &onboardingDone,
        &renameEnabled,       &sourceRules,       &hasOnboarded,           &hostedModel,
        &maxHostedCallsPerDay, &crashServiceBaseURL, &updateFeedURL,
        &automaticallyChecksForUpdates, &lastUpdateCheck, &openWindowOnLanding,
        &handedOverQueuePaths};

    // Settings kept in the preferences file at `filePath`; "today" for the hosted budget is the
    // local date of `clock`'s now.
    explicit Settings(const std::string& filePath,
                      std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    // $XDG_CONFIG_HOME (else ~/.config), then "Quorvantel/settings.json". Never throws.
    static std::string defaultSettingsPath();

    // The underlying store, for reading or editing raw values.
    PreferencesFile& defaults() { return *defaults_; }

    // The value of `key` by its reading rule.
    template <typename Key>
    typename Key::Value get(const Key& key) const {
        return key.read(*defaults_);
    }
    // Stores `value` under `key` and writes the file.
    template <typename Key>
    void set(const Key& key, const typename Key::Value& value) {
        key.write(*defaults_, value);
    }

    // Removes the stored value of every key above except those named in `kept`, so each reads as
    // its default again; the hosted budget's own entries stay. Values the program does not know
    // stay too.
    void restoreDefaults(const std::set<std::string_view>& kept);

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
    // The hosted budget's own entries: the local date counted, and the calls made on it.
    static constexpr SettingKey::OptionalString hostedCallDay{"hostedCallDay"};
    static constexpr SettingKey::LenientInteger hostedCallCount{"hostedCallCount", 0};

    std::string today() const;

    std::shared_ptr<PreferencesFile> defaults_;
    std::shared_ptr<const Clock> clock_;
    mutable std::mutex updateMutex_;  // serialises the read-modify-write operations
};

}  // namespace qv
