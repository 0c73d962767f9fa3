// Settings over a real preferences file in a private temporary folder, with a fixed clock.

#include "storage/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/TempTree.h"
#include "storage/Preferences.h"
#include "support/PathString.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// The moment of the given local date and time.
TimePoint localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
        : clock(std::make_shared<FixedClock>(localTime(2026, 3, 14, 12, 0, 0))),
          settings(file(), clock) {}
    std::string file() const { return tree.path("config/Quorvantel/settings.json"); }
    void put(const std::string& key, PreferenceValue::Kind value) {
        settings.defaults().set(key, PreferenceValue{std::move(value)});
    }

    testing::TempTree tree;
    std::shared_ptr<FixedClock> clock;
    Settings settings;
};

TEST_F(SettingsTest, AnEmptyStoreReadsAsEveryDefault) {
    EXPECT_TRUE(settings.closeInboxWindow());
    EXPECT_TRUE(settings.showMenuBarItem());
    EXPECT_TRUE(settings.revealAfterFiling());
    EXPECT_TRUE(settings.watchDownloads());
    EXPECT_TRUE(settings.renameEnabled());
    EXPECT_FALSE(settings.followSystemAppearance());
    EXPECT_FALSE(settings.reduceSizeByDefault());
    EXPECT_FALSE(settings.useHostedLLM());
    EXPECT_FALSE(settings.onboardingDone());
    EXPECT_FALSE(settings.hasOnboarded());
    EXPECT_EQ(settings.appearance(), "dusk");
    EXPECT_EQ(settings.reduceTargetMB(), 10);
    EXPECT_EQ(settings.maxIndexDepth(), 6);
    EXPECT_EQ(settings.indexFormat(), 0);
    EXPECT_EQ(settings.hostedModel(), "claude-opus-4-8");
    EXPECT_EQ(settings.maxHostedCallsPerDay(), 100);
    EXPECT_EQ(settings.crashServiceBaseURL(), "");
    EXPECT_TRUE(settings.localFolderPaths().empty());
    EXPECT_TRUE(settings.neverSuggestPaths().empty());
    EXPECT_TRUE(settings.watchFolderPaths().empty());
    EXPECT_TRUE(settings.recentFolderIDs().empty());
    EXPECT_TRUE(settings.pendingQueuePaths().empty());
    EXPECT_TRUE(settings.declinedProposals().empty());
    EXPECT_TRUE(settings.pinnedFolderIDs().empty());
    EXPECT_TRUE(settings.hiddenRootIDs().empty());
    EXPECT_TRUE(settings.customCloudRoots().empty());
    EXPECT_TRUE(settings.cloudScopes().empty());
    EXPECT_TRUE(settings.sourceRules().empty());
    EXPECT_EQ(settings.defaultRootID(), std::nullopt);
    EXPECT_EQ(settings.learningSince(), std::nullopt);
    EXPECT_EQ(settings.hostedCallsToday(), 0);
    EXPECT_TRUE(settings.canUseHostedToday());
    EXPECT_FALSE(std::filesystem::exists(file()));  // reading writes nothing
}

TEST_F(SettingsTest, StrictKeysTakeOnlyTheirOwnKindAndLenientKeysConvert) {
    put("closeInboxWindow", std::string("false"));
    put("renameEnabled", std::int64_t{0});
    put("showMenuBarItem", false);
    put("reduceTargetMB", std::int64_t{0});
    put("maxIndexDepth", std::int64_t{0});
    put("maxHostedPerDay", std::int64_t{0});
    put("revealAfterFiling", std::vector<std::string>{"no"});
    EXPECT_TRUE(settings.closeInboxWindow());  // a string under a strict Boolean key
    EXPECT_TRUE(settings.renameEnabled());
    EXPECT_FALSE(settings.showMenuBarItem());
    EXPECT_TRUE(settings.revealAfterFiling());
    EXPECT_EQ(settings.reduceTargetMB(), 0);  // a stored 0 stays 0
    EXPECT_EQ(settings.maxIndexDepth(), 6);
    EXPECT_EQ(settings.maxHostedCallsPerDay(), 100);

    put("reduceTargetMB", 25.0);
    EXPECT_EQ(settings.reduceTargetMB(), 10);  // a double is not an integer

    struct Lenient {
        PreferenceValue::Kind stored;
        bool asBool;
        std::int64_t asInt;
    };
    const std::vector<Lenient> cases = {
        {true, true, 1},
        {std::int64_t{2}, true, 2},
        {std::int64_t{0}, false, 0},
        {std::string("YES"), true, 0},
        {std::string("true"), true, 0},
        {std::string("12abc"), true, 12},
        {std::string("no"), false, 0},
        {3.9, true, 3},
        {std::vector<std::string>{"1"}, false, 0},
    };
    for (const Lenient& c : cases) {
        put("useHostedLLM", c.stored);
        put("indexFormat", c.stored);
        EXPECT_EQ(settings.useHostedLLM(), c.asBool);
        EXPECT_EQ(settings.indexFormat(), c.asInt);
    }

    put("appearance", std::int64_t{5});
    EXPECT_EQ(settings.appearance(), "5");
    put("appearance", true);
    EXPECT_EQ(settings.appearance(), "dusk");
    put("localFolderPaths", std::string("/a"));
    EXPECT_TRUE(settings.localFolderPaths().empty());
}

TEST_F(SettingsTest, ValuesSurviveAReopenWithTheirKinds) {
    settings.setCloseInboxWindow(false);
    settings.setReduceTargetMB(0);
    settings.setAppearance("light");
    settings.setDefaultRootID("root-1");
    settings.setLearningSince(TimePoint(1700000000s));
    settings.setCloudScopes({{"gdrive", {"/g/Work", "/g/Home"}}});
    settings.setHiddenRootIDs({"b", "a"});
    settings.setSourceRule("bank.example", "/home/u/Bank");
    settings.setPinnedFolderIDs({"1", "2", "3", "4"});
    settings.setCrashServiceBaseURL("https://crash.example/api/");

    Settings reopened(file(), clock);
    EXPECT_EQ(reopened.crashServiceBaseURL(), "https://crash.example/api/");
    EXPECT_FALSE(reopened.closeInboxWindow());
    EXPECT_EQ(reopened.reduceTargetMB(), 0);
    EXPECT_EQ(reopened.appearance(), "light");
    EXPECT_EQ(reopened.defaultRootID(), std::optional<std::string>("root-1"));
    EXPECT_EQ(reopened.learningSince(), TimePoint(1700000000s));
    EXPECT_EQ(
        reopened.cloudScopes(),
        (std::map<std::string, std::vector<std::string>>{{"gdrive", {"/g/Work", "/g/Home"}}}));
    EXPECT_EQ(reopened.hiddenRootIDs(), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(reopened.sourceRules(),
              (std::map<std::string, std::string>{{"bank.example", "/home/u/Bank"}}));
    EXPECT_THAT(reopened.pinnedFolderIDs(), ElementsAre("1", "2", "3"));

    // The file is JSON naming each value's kind, under the keys the system has always used.
    const auto json = nlohmann::json::parse(testing::readFile(file()));
    EXPECT_EQ(json["closeInboxWindow"], nlohmann::json({{"bool", false}}));
    EXPECT_EQ(json["reduceTargetMB"], nlohmann::json({{"int", 0}}));
    EXPECT_EQ(json["enabledRootIDs"]["strings"].size(), 2u);
    EXPECT_TRUE(json["sourceRules"].contains("data"));
    EXPECT_TRUE(json["learningSince"].contains("date"));
    EXPECT_TRUE(json["cloudScopes"].contains("dictionary"));

    settings.setDefaultRootID(std::nullopt);
    settings.setLearningSince(std::nullopt);
    Settings cleared(file(), clock);
    EXPECT_EQ(cleared.defaultRootID(), std::nullopt);
    EXPECT_EQ(cleared.learningSince(), std::nullopt);
    EXPECT_FALSE(nlohmann::json::parse(testing::readFile(file())).contains("defaultRootID"));
}

TEST_F(SettingsTest, WritesReplaceTheFileWholeAndLeaveNoTemporaryFile) {
    for (int i = 0; i < 20; ++i) settings.addLocalFolder("/home/u/F" + std::to_string(i));
    const auto folder = std::filesystem::path(file()).parent_path();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ElementsAre("settings.json"));
    EXPECT_EQ(Settings(file(), clock).localFolderPaths().size(), 20u);
}

TEST_F(SettingsTest, AMalformedFileReadsAsDefaultsAndBadEntriesAsAbsent) {
    tree.file("config/Quorvantel/settings.json", "{ not json");
    Settings broken(file(), clock);
    EXPECT_TRUE(broken.closeInboxWindow());
    // The first write sets the unreadable text aside instead of replacing it.
    broken.setAppearance("light");
    EXPECT_EQ(testing::readFile(file() + ".unreadable"), "{ not json");
    EXPECT_EQ(Settings(file(), clock).appearance(), "light");
    broken.setAppearance("dark");
    EXPECT_EQ(testing::readFile(file() + ".unreadable"), "{ not json");

    tree.file("config/Quorvantel/settings.json",
              R"({"closeInboxWindow": {"bool": false}, "revealAfterFiling": false,
                  "reduceTargetMB": {"int": "7"}, "localFolderPaths": {"strings": ["/a", 3]},
                  "learningSince": {"date": 1.5}, "sourceRules": {"data": "!!"}})");
    Settings partly(file(), clock);
    EXPECT_FALSE(partly.closeInboxWindow());
    EXPECT_TRUE(partly.revealAfterFiling());
    EXPECT_EQ(partly.reduceTargetMB(), 10);
    EXPECT_TRUE(partly.localFolderPaths().empty());
    EXPECT_EQ(partly.learningSince(), TimePoint(1500ms));
    EXPECT_TRUE(partly.sourceRules().empty());

    // Entries written by hand in a form the reader does not take are kept as written, until
    // their own key is set.
    partly.setRenameEnabled(false);
    partly.setReduceTargetMB(7);
    const auto json = nlohmann::json::parse(testing::readFile(file()));
    EXPECT_EQ(json["revealAfterFiling"], nlohmann::json(false));
    EXPECT_EQ(json["localFolderPaths"], nlohmann::json::parse(R"({"strings": ["/a", 3]})"));
    EXPECT_EQ(json["sourceRules"], nlohmann::json::parse(R"({"data": "!!"})"));
    EXPECT_EQ(json["reduceTargetMB"], nlohmann::json::parse(R"({"int": 7})"));
    EXPECT_EQ(json["renameEnabled"], nlohmann::json::parse(R"({"bool": false})"));
    EXPECT_EQ(Settings(file(), clock).reduceTargetMB(), 7);
}

TEST_F(SettingsTest, AnOutsideEditWhileRunningIsSeenAndKept) {
    settings.setAppearance("dark");
    EXPECT_FALSE(settings.useHostedLLM());
    // Another program replaces the file, as an editor does.
    const std::string edited =
        tree.file("config/Quorvantel/edited.json",
                  R"({"appearance": {"string": "dark"}, "useHostedLLM": {"bool": true}})");
    std::filesystem::rename(edited, file());
    EXPECT_TRUE(settings.useHostedLLM());

    settings.setRenameEnabled(false);
    Settings reopened(file(), clock);
    EXPECT_TRUE(reopened.useHostedLLM());
    EXPECT_FALSE(reopened.renameEnabled());
    EXPECT_EQ(reopened.appearance(), "dark");
}

TEST_F(SettingsTest, CloudScopesWithOneMalformedPlaceReadAsEmpty) {
    PreferenceDictionary scopes;
    scopes.emplace("good", PreferenceValue{std::vector<std::string>{"/a"}});
    scopes.emplace("bad", PreferenceValue{std::string("/b")});
    put("cloudScopes", scopes);
    EXPECT_TRUE(settings.cloudScopes().empty());
    put("cloudScopes", std::string("nope"));
    EXPECT_TRUE(settings.cloudScopes().empty());
}

TEST_F(SettingsTest, CustomPlacesSplitAtTheFirstBar) {
    put("customCloudRoots", std::vector<std::string>{"local|/a|b", "nokind", "|/empty-kind"});
    EXPECT_THAT(settings.customCloudRoots(),
                ElementsAre(Settings::CustomCloudRoot{"/a|b", "local"},
                            Settings::CustomCloudRoot{"/empty-kind", ""}));

    settings.addCustomCloudRoot("/a|b", "dropbox");  // same path: nothing changes
    settings.addCustomCloudRoot("/c", "other");
    EXPECT_EQ(*settings.defaults().strings("customCloudRoots"),
              (std::vector<std::string>{"local|/a|b", "|/empty-kind", "other|/c"}));
    settings.removeCustomCloudRoot("/a|b");
    EXPECT_THAT(settings.customCloudRoots(),
                ElementsAre(Settings::CustomCloudRoot{"/empty-kind", ""},
                            Settings::CustomCloudRoot{"/c", "other"}));
}

TEST_F(SettingsTest, NeverSuggestedCoversAFolderAndEverythingBelowIt) {
    settings.setNeverSuggestPaths({"/Users/x/Tax", "/Users/x/Old/"});
    struct Case {
        std::string path;
        bool expected;
    };
    for (const Case& c : std::vector<Case>{{"/Users/x/Tax", true},
                                           {"/Users/x/Tax/2024", true},
                                           {"/Users/x/Taxes", false},
                                           {"/Users/x/tax", false},
                                           {"/Users/x/Old/", true},
                                           {"/Users/x/Old", false},
                                           {"/Users/x/Old/a", false}}) {
        EXPECT_EQ(settings.isNeverSuggested(c.path), c.expected) << c.path;
    }
    settings.setNeverSuggestPaths({});
    EXPECT_FALSE(settings.isNeverSuggested("/Users/x/Tax"));
}

TEST_F(SettingsTest, ListOperationsKeepTheirOrderAndLimits) {
    settings.setRecentFolderIDs({"a", "b", "c"});
    settings.recordRecentFolder("b", 3);
    EXPECT_THAT(settings.recentFolderIDs(), ElementsAre("b", "a", "c"));
    settings.setRecentFolderIDs({"a", "c", "d"});
    settings.recordRecentFolder("b", 3);
    EXPECT_THAT(settings.recentFolderIDs(), ElementsAre("b", "a", "c"));
    settings.recordRecentFolder("z", 0);
    EXPECT_TRUE(settings.recentFolderIDs().empty());

    settings.addLocalFolder("/a");
    settings.addLocalFolder("/b");
    settings.addLocalFolder("/a");
    EXPECT_THAT(settings.localFolderPaths(), ElementsAre("/a", "/b"));
    settings.setLocalFolderPaths({"/a", "/b", "/a"});
    settings.removeLocalFolder("/a");
    EXPECT_THAT(settings.localFolderPaths(), ElementsAre("/b"));

    settings.setRootHidden("r1", true);
    settings.setRootHidden("r2", true);
    settings.setRootHidden("r1", false);
    EXPECT_FALSE(settings.isRootEnabled("r2"));
    EXPECT_TRUE(settings.isRootEnabled("r1"));
    EXPECT_EQ(*settings.defaults().strings("enabledRootIDs"), std::vector<std::string>{"r2"});

    settings.setSourceRule("a.example", "/1");
    settings.setSourceRule("a.example", "/2");
    settings.setSourceRule("b.example", "/3");
    settings.removeSourceRule("b.example");
    settings.removeSourceRule("never.example");
    EXPECT_EQ(settings.sourceRules(), (std::map<std::string, std::string>{{"a.example", "/2"}}));
}

TEST_F(SettingsTest, PinningIsLimitedToThreeAndRepinningMovesToTheEnd) {
    EXPECT_TRUE(settings.setPinned("a", true));
    EXPECT_TRUE(settings.setPinned("b", true));
    EXPECT_TRUE(settings.setPinned("c", true));
    EXPECT_FALSE(settings.setPinned("d", true));
    EXPECT_THAT(settings.pinnedFolderIDs(), ElementsAre("a", "b", "c"));
    EXPECT_TRUE(settings.setPinned("a", true));
    EXPECT_THAT(settings.pinnedFolderIDs(), ElementsAre("b", "c", "a"));
    EXPECT_TRUE(settings.setPinned("zzz", false));
    EXPECT_THAT(settings.pinnedFolderIDs(), ElementsAre("b", "c", "a"));
    EXPECT_TRUE(settings.setPinned("c", false));
    EXPECT_THAT(settings.pinnedFolderIDs(), ElementsAre("b", "a"));
}

TEST_F(SettingsTest, SourceRulesThatCannotBeReadOrWrittenAreEmpty) {
    const std::string text = R"({"a.example": 5})";
    put("sourceRules", PreferenceData(text.begin(), text.end()));
    EXPECT_TRUE(settings.sourceRules().empty());
    put("sourceRules", std::string(R"({"a.example": "/x"})"));  // a string, not data
    EXPECT_TRUE(settings.sourceRules().empty());

    settings.setSourceRule("ok.example", "/x");
    settings.setSourceRule("\xff\xfe", "/y");  // not UTF-8: cannot be written as JSON
    EXPECT_FALSE(settings.defaults().object("sourceRules").has_value());
    EXPECT_TRUE(settings.sourceRules().empty());
}

// --- Hosted daily budget ---------------------------------------------------------------------

TEST_F(SettingsTest, AnEarlierDaysCountReadsZeroAndStartsOverAtTheNextCall) {
    put("hostedCallDay", std::string("2026-03-13"));
    put("hostedCallCount", std::int64_t{57});
    EXPECT_EQ(settings.hostedCallsToday(), 0);
    settings.recordHostedCall();
    EXPECT_EQ(settings.defaults().string("hostedCallDay"),
              std::optional<std::string>("2026-03-14"));
    EXPECT_EQ(settings.defaults().integer("hostedCallCount"), 1);
    EXPECT_EQ(settings.hostedCallsToday(), 1);

    settings.defaults().remove("hostedCallDay");
    put("hostedCallCount", std::int64_t{80});
    EXPECT_EQ(settings.hostedCallsToday(), 0);
    settings.recordHostedCall();
    EXPECT_EQ(settings.defaults().integer("hostedCallCount"), 1);
}

TEST_F(SettingsTest, TheHundredthCallIsTheLastOfTheDay) {
    for (int i = 0; i < 99; ++i) settings.recordHostedCall();
    EXPECT_TRUE(settings.canUseHostedToday());
    settings.recordHostedCall();
    EXPECT_EQ(settings.hostedCallsToday(), 100);
    EXPECT_FALSE(settings.canUseHostedToday());

    put("maxHostedPerDay", std::int64_t{101});
    EXPECT_TRUE(settings.canUseHostedToday());
    put("maxHostedPerDay", std::int64_t{-1});
    settings.defaults().remove("hostedCallDay");
    EXPECT_FALSE(settings.canUseHostedToday());  // a negative limit allows no call
}

TEST_F(SettingsTest, TheBudgetStartsAgainAtLocalMidnight) {
    clock->set(localTime(2026, 12, 31, 23, 59, 30));
    put("maxHostedPerDay", std::int64_t{2});
    settings.recordHostedCall();
    settings.recordHostedCall();
    EXPECT_FALSE(settings.canUseHostedToday());
    EXPECT_EQ(settings.defaults().string("hostedCallDay"),
              std::optional<std::string>("2026-12-31"));

    clock->advance(45s);  // 00:00:15 on the next day
    EXPECT_EQ(settings.hostedCallsToday(), 0);
    EXPECT_TRUE(settings.canUseHostedToday());
    settings.recordHostedCall();
    EXPECT_EQ(settings.defaults().string("hostedCallDay"),
              std::optional<std::string>("2027-01-01"));
    EXPECT_EQ(settings.hostedCallsToday(), 1);

    clock->set(localTime(2026, 12, 31, 23, 59, 59));  // a clock set back is a new day too
    EXPECT_EQ(settings.hostedCallsToday(), 0);
}

TEST_F(SettingsTest, CallsCountedFromSeveralThreadsAreAllKept) {
    put("maxHostedPerDay", std::int64_t{1000});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) settings.recordHostedCall();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(settings.hostedCallsToday(), 100);
    EXPECT_EQ(Settings(file(), clock).hostedCallsToday(), 100);
}

TEST(SettingsLocation, TheFileLiesInTheConfigFolder) {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(Settings::defaultSettingsPath(), "/cfg/Quorvantel/settings.json");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(Settings::defaultSettingsPath(),
              path::homeDirectory() + "/.config/Quorvantel/settings.json");
    if (previous) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace qv
