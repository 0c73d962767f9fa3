// Settings over a real preferences file in a private temporary folder, with a fixed clock.

#include "storage/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/TempTree.h"
#include "fakes/FaultyFileSystem.h"
#include "fakes/FixedClock.h"
#include "storage/PreferencesFile.h"
#include "support/Path.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// The moment of the given local date and time.
TimePoint localTime(int year, int month, int day, int hour, int minute, int second) {
    // `std::tm` counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A negative value lets `mktime` decide whether daylight saving time applies on that date. The
    // daily budget follows local days, so these moments must hold in whatever time zone the tests
    // run.
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

// Gives each test its own folder, a clock stopped at local noon on 14 March 2026, and settings
// over a file that does not exist yet. Tests that need to know what reached the disk open a second
// `Settings` on the same path.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
        : clock(std::make_shared<FixedClock>(localTime(2026, 3, 14, 12, 0, 0))),
          settings(file(), clock) {}
    std::string file() const { return tree.path("config/Quorvantel/settings.json"); }
    // Stores a raw value under a key name, going around the typed keys. Tests use it to plant
    // values of the wrong kind or under names the typed keys do not know.
    void put(const std::string& key, PreferenceValue::Kind value) {
        settings.defaults().set(key, PreferenceValue{std::move(value)});
    }

    // The order of these members matters: `settings` is built from `file()`, which reads `tree`,
    // and from `clock`, so both must be declared before it. It is also destroyed before the folder
    // it writes to.
    TestSupport::TempTree tree;
    std::shared_ptr<FixedClock> clock;
    Settings settings;
};

TEST_F(SettingsTest, AnEmptyStoreReadsAsEveryDefault) {
    EXPECT_TRUE(settings.get(Settings::closeInboxWindow));
    EXPECT_TRUE(settings.get(Settings::showMenuBarItem));
    EXPECT_TRUE(settings.get(Settings::revealAfterFiling));
    EXPECT_TRUE(settings.get(Settings::watchDownloads));
    EXPECT_TRUE(settings.get(Settings::openWindowOnLanding));
    EXPECT_TRUE(settings.get(Settings::renameEnabled));
    EXPECT_FALSE(settings.get(Settings::followSystemAppearance));
    EXPECT_FALSE(settings.get(Settings::reduceSizeByDefault));
    EXPECT_FALSE(settings.get(Settings::useHostedLLM));
    EXPECT_FALSE(settings.get(Settings::onboardingDone));
    EXPECT_FALSE(settings.get(Settings::hasOnboarded));
    EXPECT_EQ(settings.get(Settings::appearance), "dusk");
    EXPECT_EQ(settings.get(Settings::reduceTargetMB), 10);
    EXPECT_EQ(settings.get(Settings::maxIndexDepth), 6);
    EXPECT_EQ(settings.get(Settings::indexFormat), 0);
    EXPECT_EQ(settings.get(Settings::hostedModel), "claude-opus-4-8");
    EXPECT_EQ(settings.get(Settings::maxHostedCallsPerDay), 100);
    EXPECT_TRUE(settings.get(Settings::localFolderPaths).empty());
    EXPECT_TRUE(settings.get(Settings::neverSuggestPaths).empty());
    EXPECT_TRUE(settings.get(Settings::watchFolderPaths).empty());
    EXPECT_TRUE(settings.get(Settings::recentFolderIDs).empty());
    EXPECT_TRUE(settings.get(Settings::pendingQueuePaths).empty());
    EXPECT_TRUE(settings.get(Settings::declinedProposals).empty());
    EXPECT_TRUE(settings.get(Settings::pinnedFolderIDs).empty());
    EXPECT_TRUE(settings.get(Settings::hiddenRootIDs).empty());
    EXPECT_TRUE(settings.get(Settings::customCloudRoots).empty());
    EXPECT_TRUE(settings.get(Settings::cloudScopes).empty());
    EXPECT_TRUE(settings.get(Settings::sourceRules).empty());
    EXPECT_EQ(settings.get(Settings::defaultRootID), std::nullopt);
    EXPECT_EQ(settings.get(Settings::learningSince), std::nullopt);
    EXPECT_EQ(settings.hostedCallsToday(), 0);
    EXPECT_TRUE(settings.canUseHostedToday());
    EXPECT_FALSE(std::filesystem::exists(file()));  // reading writes nothing
}

// One key of the table: the name it has always had in the file, what it reads as when nothing is
// stored, a value it keeps, and the kind the file names for that value.
struct KeyRow {
    // The values of the keys have different types, so each row hides its own type inside three
    // functions. That lets one vector hold every key and one loop run over them.
    std::string name;
    std::string fileKind;
    std::function<void(Settings&)> expectDefault;
    std::function<void(Settings&)> store;
    std::function<void(const Settings&)> expectStored;
};

// Only the first parameter decides `Key`; the type of the two values follows from it. This is why
// the table can pass `{}`, `std::nullopt` or nested braces and still get the right value type.
template <typename Key>
KeyRow row(const Key& key, std::string name, typename Key::Value empty, typename Key::Value sample,
           std::string fileKind) {
    // The name is checked against the key here, before it is moved into the row below.
    EXPECT_EQ(key.name, name);
    // The functions keep a pointer to the key and run long after this call returns. It stays valid
    // because the keys passed in are static members of `Settings`.
    const Key* k = &key;
    return KeyRow{std::move(name), std::move(fileKind),
                  [k, empty](Settings& s) { EXPECT_EQ(s.get(*k), empty); },
                  [k, sample](Settings& s) { s.set(*k, sample); },
                  [k, sample](const Settings& s) { EXPECT_EQ(s.get(*k), sample); }};
}

TEST_F(SettingsTest, EveryKeyReadsItsDefaultAndKeepsAValueOfItsKind) {
    using Strings = std::vector<std::string>;
    // Two keys are stored under a name that differs from their member: `hiddenRootIDs` under
    // "enabledRootIDs" and `maxHostedCallsPerDay` under "maxHostedPerDay". Renaming a member is
    // harmless to existing files, but changing one of these strings would lose the stored value.
    // Each sample differs from its default, or a value that was never saved would pass unnoticed.
    const std::vector<KeyRow> table = {
        row(Settings::closeInboxWindow, "closeInboxWindow", true, false, "bool"),
        row(Settings::appearance, "appearance", "dusk", "light", "string"),
        row(Settings::followSystemAppearance, "followSystemAppearance", false, true, "bool"),
        row(Settings::showMenuBarItem, "showMenuBarItem", true, false, "bool"),
        row(Settings::defaultRootID, "defaultRootID", std::nullopt, "root-1", "string"),
        row(Settings::revealAfterFiling, "revealAfterFiling", true, false, "bool"),
        row(Settings::reduceSizeByDefault, "reduceSizeByDefault", false, true, "bool"),
        row(Settings::reduceTargetMB, "reduceTargetMB", 10, 25, "int"),
        row(Settings::localFolderPaths, "localFolderPaths", {}, Strings{"/a", "/b"}, "strings"),
        row(Settings::neverSuggestPaths, "neverSuggestPaths", {}, Strings{"/n"}, "strings"),
        row(Settings::watchFolderPaths, "watchFolderPaths", {}, Strings{"/w"}, "strings"),
        row(Settings::recentFolderIDs, "recentFolderIDs", {}, Strings{"r2", "r1"}, "strings"),
        row(Settings::pendingQueuePaths, "pendingQueuePaths", {}, Strings{"/q.pdf"}, "strings"),
        row(Settings::handedOverQueuePaths, "handedOverQueuePaths", {}, Strings{"/q.pdf"},
            "strings"),
        row(Settings::cloudScopes, "cloudScopes", {}, {{"gdrive", {"/g/Work"}}}, "dictionary"),
        row(Settings::learningSince, "learningSince", std::nullopt, TimePoint(1700000000s), "date"),
        row(Settings::declinedProposals, "declinedProposals", {}, Strings{"/F|tax"}, "strings"),
        row(Settings::indexFormat, "indexFormat", 0, 2, "int"),
        row(Settings::pinnedFolderIDs, "pinnedFolderIDs", {}, Strings{"p1", "p2"}, "strings"),
        row(Settings::hiddenRootIDs, "enabledRootIDs", {}, {"a", "b"}, "strings"),
        row(Settings::customCloudRoots, "customCloudRoots", {}, {{"/m/Box", "box"}}, "strings"),
        row(Settings::watchDownloads, "watchDownloads", true, false, "bool"),
        row(Settings::useHostedLLM, "useHostedLLM", false, true, "bool"),
        row(Settings::maxIndexDepth, "maxIndexDepth", 6, 3, "int"),
        row(Settings::onboardingDone, "onboardingDone", false, true, "bool"),
        row(Settings::renameEnabled, "renameEnabled", true, false, "bool"),
        row(Settings::sourceRules, "sourceRules", {}, {{"bank.example", "/Bank"}}, "data"),
        row(Settings::hasOnboarded, "hasOnboarded", false, true, "bool"),
        row(Settings::hostedModel, "hostedModel", "claude-opus-4-8", "other-model", "string"),
        row(Settings::maxHostedCallsPerDay, "maxHostedPerDay", 100, 40, "int"),
        row(Settings::crashServiceBaseURL, "crashServiceBaseURL", "", "https://crash.example/",
            "string"),
        row(Settings::updateFeedURL, "updateFeedURL", "https://updates.wendix.app/linux/feed.json",
            "https://example.org/feed.json", "string"),
        row(Settings::automaticallyChecksForUpdates, "automaticallyChecksForUpdates", true, false,
            "bool"),
        row(Settings::lastUpdateCheck, "lastUpdateCheck", std::nullopt, TimePoint(1700000000s),
            "date"),
        row(Settings::openWindowOnLanding, "openWindowOnLanding", true, false, "bool"),
    };

    // The table covers every key of the settings, each once.
    std::multiset<std::string> keys;
    // `Settings::keys` is a tuple of pointers to keys of different types, so a fold expression
    // collects their names. A key that is added there without a row in the table makes the
    // comparison below fail.
    std::apply([&](const auto*... key) { (keys.emplace(key->name), ...); }, Settings::keys);
    std::multiset<std::string> rows;
    for (const KeyRow& r : table) rows.insert(r.name);
    EXPECT_EQ(rows, keys);
    // Two equal multisets could both hold a name twice. Comparing with the size of a plain set
    // rules that out, since two keys sharing a name would overwrite each other in the file.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());

    for (const KeyRow& r : table) {
        SCOPED_TRACE(r.name);
        // Each default is checked just before its own key is set, while the keys above it already
        // hold samples. A key that disturbed a later one would show up here.
        r.expectDefault(settings);
        r.store(settings);
    }
    // A second object has to read the file, so these checks cannot be met by values that the first
    // one merely remembers.
    const Settings reopened(file(), clock);
    const auto json = nlohmann::json::parse(TestSupport::readFile(file()));
    for (const KeyRow& r : table) {
        SCOPED_TRACE(r.name);
        r.expectStored(reopened);
        // This has to come before the lookup below, because `operator[]` on a non-const JSON
        // object would add a missing key as null.
        ASSERT_TRUE(json.contains(r.name));
        EXPECT_TRUE(json[r.name].contains(r.fileKind)) << json[r.name];
    }
}

TEST_F(SettingsTest, RestoringDefaultsKeepsOnlyWhatIsNamedAndTheHostedBudget) {
    settings.set(Settings::appearance, "light");
    settings.set(Settings::renameEnabled, false);
    settings.set(Settings::watchFolderPaths, {"/w"});
    settings.set(Settings::learningSince, TimePoint(1700000000s));
    settings.set(Settings::crashServiceBaseURL, "https://crash.example/");
    settings.recordHostedCall();
    // Stands for an entry that no typed key knows. Restoring defaults has to leave it alone.
    put("somethingNewer", std::string("kept"));

    // The argument lists the key names to keep. The count of hosted calls is not among them and
    // still survives, so restoring defaults cannot be used to gain more calls on the same day.
    settings.restoreDefaults({Settings::crashServiceBaseURL.name});

    const Settings reopened(file(), clock);
    EXPECT_EQ(reopened.get(Settings::appearance), "dusk");
    EXPECT_TRUE(reopened.get(Settings::renameEnabled));
    EXPECT_TRUE(reopened.get(Settings::watchFolderPaths).empty());
    EXPECT_EQ(reopened.get(Settings::learningSince), std::nullopt);
    EXPECT_EQ(reopened.get(Settings::crashServiceBaseURL), "https://crash.example/");
    EXPECT_EQ(reopened.hostedCallsToday(), 1);
    Settings raw(file(), clock);
    EXPECT_EQ(raw.defaults().string("somethingNewer"), std::optional<std::string>("kept"));
    // The restored key is gone from the store, not written back as "dusk". It would therefore
    // follow a later change of the default.
    EXPECT_FALSE(raw.defaults().object("appearance").has_value());
}

TEST_F(SettingsTest, StrictKeysTakeOnlyTheirOwnKindAndLenientKeysConvert) {
    // These values are planted raw to separate three rules. A strict Boolean key ignores a string,
    // a number or a list and reads its default of true. A stored 0 is a real value for
    // `reduceTargetMB`. For the index depth and the daily limit, 0 counts as not set and reads as
    // 6 and 100.
    put("closeInboxWindow", std::string("false"));
    put("renameEnabled", std::int64_t{0});
    put("showMenuBarItem", false);
    put("reduceTargetMB", std::int64_t{0});
    put("maxIndexDepth", std::int64_t{0});
    put("maxHostedPerDay", std::int64_t{0});
    put("revealAfterFiling", std::vector<std::string>{"no"});
    EXPECT_TRUE(settings.get(Settings::closeInboxWindow));  // a string under a strict Boolean key
    EXPECT_TRUE(settings.get(Settings::renameEnabled));
    EXPECT_FALSE(settings.get(Settings::showMenuBarItem));
    EXPECT_TRUE(settings.get(Settings::revealAfterFiling));
    EXPECT_EQ(settings.get(Settings::reduceTargetMB), 0);  // a stored 0 stays 0
    EXPECT_EQ(settings.get(Settings::maxIndexDepth), 6);
    EXPECT_EQ(settings.get(Settings::maxHostedCallsPerDay), 100);

    put("reduceTargetMB", 25.0);
    EXPECT_EQ(settings.get(Settings::reduceTargetMB), 10);  // a double is not an integer

    // One stored value together with what a lenient Boolean key and a lenient integer key make of
    // it. The two conversions are independent: "YES" is true as a Boolean but 0 as a number.
    struct Lenient {
        PreferenceValue::Kind stored;
        bool asBool;
        std::int64_t asInt;
    };
    // Text counts as a number by its leading digits, so "12abc" gives 12, and 3.9 loses its
    // fraction and gives 3. A list converts to neither, even when its one element is "1", and
    // reads as false and 0.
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
        EXPECT_EQ(settings.get(Settings::useHostedLLM), c.asBool);
        EXPECT_EQ(settings.get(Settings::indexFormat), c.asInt);
    }

    // A string key turns a number into text but does not do so for a Boolean, which falls back to
    // the default "dusk". A list key does not wrap a single string into a list.
    put("appearance", std::int64_t{5});
    EXPECT_EQ(settings.get(Settings::appearance), "5");
    put("appearance", true);
    EXPECT_EQ(settings.get(Settings::appearance), "dusk");
    put("localFolderPaths", std::string("/a"));
    EXPECT_TRUE(settings.get(Settings::localFolderPaths).empty());
}

TEST_F(SettingsTest, ValuesSurviveAReopenWithTheirKinds) {
    settings.set(Settings::closeInboxWindow, false);
    // Zero is chosen on purpose: it differs from the default of 10, so it shows that a stored 0 is
    // not taken for a missing value after a reopen.
    settings.set(Settings::reduceTargetMB, 0);
    settings.set(Settings::appearance, "light");
    settings.set(Settings::defaultRootID, "root-1");
    settings.set(Settings::learningSince, TimePoint(1700000000s));
    settings.set(Settings::cloudScopes, {{"gdrive", {"/g/Work", "/g/Home"}}});
    settings.set(Settings::hiddenRootIDs, {"b", "a"});
    settings.setSourceRule("bank.example", "/home/u/Bank");
    // One more than the limit of three pins. The reopened settings give back the first three in
    // their order, without "4".
    settings.set(Settings::pinnedFolderIDs, {"1", "2", "3", "4"});

    Settings reopened(file(), clock);
    EXPECT_FALSE(reopened.get(Settings::closeInboxWindow));
    EXPECT_EQ(reopened.get(Settings::reduceTargetMB), 0);
    EXPECT_EQ(reopened.get(Settings::appearance), "light");
    EXPECT_EQ(reopened.get(Settings::defaultRootID), std::optional<std::string>("root-1"));
    EXPECT_EQ(reopened.get(Settings::learningSince), TimePoint(1700000000s));
    EXPECT_EQ(
        reopened.get(Settings::cloudScopes),
        (std::map<std::string, std::vector<std::string>>{{"gdrive", {"/g/Work", "/g/Home"}}}));
    // The ids were given as b, a and come back as a set, so their order carries no meaning, unlike
    // that of the pinned folders.
    EXPECT_EQ(reopened.get(Settings::hiddenRootIDs), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(reopened.get(Settings::sourceRules),
              (std::map<std::string, std::string>{{"bank.example", "/home/u/Bank"}}));
    EXPECT_THAT(reopened.get(Settings::pinnedFolderIDs), ElementsAre("1", "2", "3"));

    // The file is JSON naming each value's kind, under the keys the system has always used.
    const auto json = nlohmann::json::parse(TestSupport::readFile(file()));
    // Each entry is an object with one member whose name is the kind, such as {"bool": false}. The
    // kind lets the reader tell a stored 0 from a stored false.
    EXPECT_EQ(json["closeInboxWindow"], nlohmann::json({{"bool", false}}));
    EXPECT_EQ(json["reduceTargetMB"], nlohmann::json({{"int", 0}}));
    EXPECT_EQ(json["enabledRootIDs"]["strings"].size(), 2u);
    EXPECT_TRUE(json["sourceRules"].contains("data"));
    EXPECT_TRUE(json["learningSince"].contains("date"));
    EXPECT_TRUE(json["cloudScopes"].contains("dictionary"));

    // Setting an optional key to no value removes its entry from the file, so it later reads as
    // absent and not as an empty string or a zero date.
    settings.set(Settings::defaultRootID, std::nullopt);
    settings.set(Settings::learningSince, std::nullopt);
    Settings cleared(file(), clock);
    EXPECT_EQ(cleared.get(Settings::defaultRootID), std::nullopt);
    EXPECT_EQ(cleared.get(Settings::learningSince), std::nullopt);
    EXPECT_FALSE(nlohmann::json::parse(TestSupport::readFile(file())).contains("defaultRootID"));
}

TEST_F(SettingsTest, PathsThatAreNotUtf8SurviveAWriteAndAReopenByteForByte) {
    // File names are bytes: Latin-1 "Café", and bytes that are no text at all.
    const std::string latin = "/home/u/Caf\xE9";
    // A hex escape takes in every hex digit that follows it. The space after FE ends the escape;
    // without it the "d" of "dir" would become part of the number.
    const std::string raw = "/home/u/\xFF\xFE dir";
    const std::string waiting = latin + "/scan\x80.pdf";
    settings.set(Settings::localFolderPaths, {"/home/u/Café", latin});
    settings.set(Settings::watchFolderPaths, {raw});
    settings.set(Settings::neverSuggestPaths, {latin});
    settings.set(Settings::pendingQueuePaths, {waiting, "/home/u/plain.pdf"});
    settings.addCustomCloudRoot(raw, "local");
    // The raw bytes stand both as a dictionary key and inside its lists, because keys have to
    // survive the round trip as well as values.
    settings.set(Settings::cloudScopes, {{raw, {latin}}, {"/home/u/Drive", {raw}}});
    settings.set(Settings::defaultRootID, latin);

    Settings reopened(file(), clock);
    EXPECT_THAT(reopened.get(Settings::localFolderPaths), ElementsAre("/home/u/Café", latin));
    EXPECT_THAT(reopened.get(Settings::watchFolderPaths), ElementsAre(raw));
    EXPECT_THAT(reopened.get(Settings::neverSuggestPaths), ElementsAre(latin));
    // The rule is compared byte by byte with a path below it, so it works only if the stored path
    // came back unchanged.
    EXPECT_TRUE(reopened.isNeverSuggested(latin + "/Taxes"));
    EXPECT_THAT(reopened.get(Settings::pendingQueuePaths),
                ElementsAre(waiting, "/home/u/plain.pdf"));
    ASSERT_EQ(reopened.get(Settings::customCloudRoots).size(), 1u);
    // A custom place is stored as one string made of kind, bar and path. Its path must come back
    // exact even though the bytes are only a part of the stored text.
    EXPECT_EQ(reopened.get(Settings::customCloudRoots)[0].path, raw);
    EXPECT_EQ(reopened.get(Settings::cloudScopes), (std::map<std::string, std::vector<std::string>>{
                                                       {raw, {latin}}, {"/home/u/Drive", {raw}}}));
    EXPECT_EQ(reopened.get(Settings::defaultRootID), std::optional<std::string>(latin));

    // The file stays JSON (the reader refuses text that is not UTF-8), and text that is UTF-8 is
    // written as it always was.
    const auto json = nlohmann::json::parse(TestSupport::readFile(file()));
    // Valid UTF-8, accents included, stays readable in the file. Only the other paths need a
    // special form.
    EXPECT_EQ(json["localFolderPaths"]["strings"][0], "/home/u/Café");
    EXPECT_EQ(json["pendingQueuePaths"]["strings"][1], "/home/u/plain.pdf");
    // A later write keeps them too.
    reopened.set(Settings::appearance, "dark");
    // Changing one key writes the whole file again, so paths that were only read must also be
    // written back without loss.
    EXPECT_THAT(Settings(file(), clock).get(Settings::watchFolderPaths), ElementsAre(raw));
}

TEST_F(SettingsTest, WritesReplaceTheFileWholeAndLeaveNoTemporaryFile) {
    // Twenty changes mean twenty replacements of the file. One temporary file left behind by any
    // of them would appear in the listing below.
    for (int i = 0; i < 20; ++i) settings.addLocalFolder("/home/u/F" + std::to_string(i));
    const auto folder = std::filesystem::path(file()).parent_path();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ElementsAre("settings.json"));
    // Each addition builds on the list before it, so finding all 20 on disk shows that no
    // replacement dropped an earlier one.
    EXPECT_EQ(Settings(file(), clock).get(Settings::localFolderPaths).size(), 20u);
}

TEST_F(SettingsTest, AMalformedFileReadsAsDefaultsAndBadEntriesAsAbsent) {
    tree.file("config/Quorvantel/settings.json", "{ not json");
    Settings broken(file(), clock);
    EXPECT_TRUE(broken.get(Settings::closeInboxWindow));
    // The first write sets the unreadable text aside instead of replacing it.
    broken.set(Settings::appearance, "light");
    EXPECT_EQ(TestSupport::readFile(file() + ".unreadable"), "{ not json");
    EXPECT_EQ(Settings(file(), clock).get(Settings::appearance), "light");
    // By now the main file is valid JSON, so this second write must not set it aside. Doing so
    // would replace the saved text with the settings just written.
    broken.set(Settings::appearance, "dark");
    EXPECT_EQ(TestSupport::readFile(file() + ".unreadable"), "{ not json");

    // Each entry but the first and the date is wrong in its own way: a bare value without its
    // kind, a number given as text, a list with a foreign element, and data that does not decode.
    // The file as a whole is valid JSON, so only those entries read as absent.
    tree.file("config/Quorvantel/settings.json",
              R"({"closeInboxWindow": {"bool": false}, "revealAfterFiling": false,
                  "reduceTargetMB": {"int": "7"}, "localFolderPaths": {"strings": ["/a", 3]},
                  "learningSince": {"date": 1.5}, "sourceRules": {"data": "!!"}})");
    Settings partly(file(), clock);
    EXPECT_FALSE(partly.get(Settings::closeInboxWindow));
    EXPECT_TRUE(partly.get(Settings::revealAfterFiling));
    EXPECT_EQ(partly.get(Settings::reduceTargetMB), 10);
    // One wrong element spoils the whole list; "/a" is not rescued from it.
    EXPECT_TRUE(partly.get(Settings::localFolderPaths).empty());
    // Dates are seconds since 1970 with a fraction, so 1.5 is 1500 ms after the start.
    EXPECT_EQ(partly.get(Settings::learningSince), TimePoint(1500ms));
    EXPECT_TRUE(partly.get(Settings::sourceRules).empty());

    // Entries written by hand in a form the reader does not take are kept as written, until
    // their own key is set.
    partly.set(Settings::renameEnabled, false);
    // This key had the malformed entry {"int": "7"}. Setting it replaces that entry, while the
    // three other malformed ones must still be in the file below.
    partly.set(Settings::reduceTargetMB, 7);
    const auto json = nlohmann::json::parse(TestSupport::readFile(file()));
    EXPECT_EQ(json["revealAfterFiling"], nlohmann::json(false));
    EXPECT_EQ(json["localFolderPaths"], nlohmann::json::parse(R"({"strings": ["/a", 3]})"));
    EXPECT_EQ(json["sourceRules"], nlohmann::json::parse(R"({"data": "!!"})"));
    EXPECT_EQ(json["reduceTargetMB"], nlohmann::json::parse(R"({"int": 7})"));
    EXPECT_EQ(json["renameEnabled"], nlohmann::json::parse(R"({"bool": false})"));
    EXPECT_EQ(Settings(file(), clock).get(Settings::reduceTargetMB), 7);
}

TEST_F(SettingsTest, AFileNestedTooDeepIsSetAsideLikeAnUnreadableOne) {
    // 200 KB of brackets: handling such a value recursively would overflow the stack at every
    // start.
    const std::string deep = R"({"watchDownloads": {"bool": false}, "x": )" +
                             std::string(100000, '[') + std::string(100000, ']') + "}";
    tree.file("config/Quorvantel/settings.json", deep);
    Settings opened(file(), clock);
    EXPECT_TRUE(opened.get(Settings::watchDownloads));
    opened.set(Settings::appearance, "light");
    EXPECT_EQ(TestSupport::readFile(file() + ".unreadable"), deep);
    const Settings reopened(file(), clock);
    EXPECT_EQ(reopened.get(Settings::appearance), "light");
    // The new file starts without anything from the refused one, so this key still has its
    // default.
    EXPECT_TRUE(reopened.get(Settings::watchDownloads));
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenStaysAsItWasAndTheValueLivesOn) {
    // The double lets a chosen write fail: `failWrite(1)` makes the next one fail, and later
    // writes work again.
    const auto files = std::make_shared<FaultyFileSystem>();
    PreferencesFile preferences(file(), files);
    preferences.set("appearance", PreferenceValue{std::string("light")});
    files->failWrite(1);
    preferences.set("appearance", PreferenceValue{std::string("dark")});
    // The failed write is not reported to the caller, and the new value stays in use in this
    // object. A fresh `Settings` on the next line reads "light", the last value that reached the
    // disk.
    EXPECT_EQ(preferences.string("appearance"), std::optional<std::string>("dark"));
    EXPECT_EQ(Settings(file(), clock).get(Settings::appearance), "light");
    // No half-written file is left.
    EXPECT_THAT(TestSupport::namesIn(tree.path("config/Quorvantel")), ElementsAre("settings.json"));

    // An unreadable file is set aside only when a new one takes its place.
    tree.file("config/Quorvantel/settings.json", "{ not json");
    // This object sees text it cannot parse. Setting the old text aside and putting the new file
    // in place belong together: when the write fails, the text must stay under its own name and no
    // copy may appear.
    PreferencesFile broken(file(), files);
    files->failWrite(1);
    broken.set("appearance", PreferenceValue{std::string("dusk")});
    EXPECT_FALSE(std::filesystem::exists(file() + ".unreadable"));
    EXPECT_EQ(TestSupport::readFile(file()), "{ not json");
    // The value is the same as in the failed attempt, yet it must be written, because the file has
    // never received it.
    broken.set("appearance", PreferenceValue{std::string("dusk")});
    EXPECT_EQ(TestSupport::readFile(file() + ".unreadable"), "{ not json");
    EXPECT_EQ(Settings(file(), clock).get(Settings::appearance), "dusk");
}

TEST_F(SettingsTest, AnOutsideEditWhileRunningIsSeenAndKept) {
    settings.set(Settings::appearance, "dark");
    // Reads the key once before the edit, so the true seen afterwards must come from the new file
    // and not from a value already held.
    EXPECT_FALSE(settings.get(Settings::useHostedLLM));
    // Another program replaces the file, as an editor does.
    const std::string edited =
        tree.file("config/Quorvantel/edited.json",
                  R"({"appearance": {"string": "dark"}, "useHostedLLM": {"bool": true}})");
    // The rename swaps in a complete new file under the same name, so the running object has to
    // notice a different file, not just more text in the one it knows.
    std::filesystem::rename(edited, file());
    EXPECT_TRUE(settings.get(Settings::useHostedLLM));

    // This write starts from the edited content. If it used the values read at the start, the
    // outside change to `useHostedLLM` would be lost.
    settings.set(Settings::renameEnabled, false);
    Settings reopened(file(), clock);
    EXPECT_TRUE(reopened.get(Settings::useHostedLLM));
    EXPECT_FALSE(reopened.get(Settings::renameEnabled));
    EXPECT_EQ(reopened.get(Settings::appearance), "dark");
}

TEST_F(SettingsTest, CloudScopesWithOneMalformedPlaceReadAsEmpty) {
    // One place holds a list, as it should, and the other holds a single string. The whole
    // dictionary then reads as empty, without keeping the good place.
    PreferenceDictionary scopes;
    scopes.emplace("good", PreferenceValue{std::vector<std::string>{"/a"}});
    scopes.emplace("bad", PreferenceValue{std::string("/b")});
    put("cloudScopes", scopes);
    EXPECT_TRUE(settings.get(Settings::cloudScopes).empty());
    put("cloudScopes", std::string("nope"));
    EXPECT_TRUE(settings.get(Settings::cloudScopes).empty());
}

TEST_F(SettingsTest, CustomPlacesSplitAtTheFirstBar) {
    // The text before the first bar is the kind and the rest is the path, so "local|/a|b" gives
    // the path "/a|b". An entry with no bar is skipped, while an empty kind is allowed.
    put("customCloudRoots", std::vector<std::string>{"local|/a|b", "nokind", "|/empty-kind"});
    EXPECT_THAT(settings.get(Settings::customCloudRoots),
                ElementsAre(Settings::CustomCloudRoot{"/a|b", "local"},
                            Settings::CustomCloudRoot{"/empty-kind", ""}));

    settings.addCustomCloudRoot("/a|b", "dropbox");  // same path: nothing changes
    settings.addCustomCloudRoot("/c", "other");
    // The stored list is rebuilt from the entries that could be read, so "nokind" has disappeared
    // from it. The first place still has the kind "local", because a known path is not added again
    // under another kind.
    EXPECT_EQ(*settings.defaults().strings("customCloudRoots"),
              (std::vector<std::string>{"local|/a|b", "|/empty-kind", "other|/c"}));
    settings.removeCustomCloudRoot("/a|b");
    EXPECT_THAT(settings.get(Settings::customCloudRoots),
                ElementsAre(Settings::CustomCloudRoot{"/empty-kind", ""},
                            Settings::CustomCloudRoot{"/c", "other"}));
}

TEST_F(SettingsTest, NeverSuggestedCoversAFolderAndEverythingBelowIt) {
    // A path is covered when it equals an entry or starts with that entry and a slash, so
    // "/Users/x/Taxes" does not fall under "/Users/x/Tax". Letter case counts. Entries are
    // compared as written: the one ending in a slash matches only that exact text, since
    // "/Users/x/Old/a" does not start with "/Users/x/Old//".
    settings.set(Settings::neverSuggestPaths, {"/Users/x/Tax", "/Users/x/Old/"});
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
    // An empty list covers nothing, and the change takes effect in the same object at once.
    settings.set(Settings::neverSuggestPaths, {});
    EXPECT_FALSE(settings.isNeverSuggested("/Users/x/Tax"));
}

TEST_F(SettingsTest, ListOperationsKeepTheirOrderAndLimits) {
    settings.set(Settings::recentFolderIDs, {"a", "b", "c"});
    // A folder used again moves to the front and is not listed twice. The second argument is the
    // largest length, so recording "b" before a, c, d gives b, a, c and drops d.
    settings.recordRecentFolder("b", 3);
    EXPECT_THAT(settings.get(Settings::recentFolderIDs), ElementsAre("b", "a", "c"));
    settings.set(Settings::recentFolderIDs, {"a", "c", "d"});
    settings.recordRecentFolder("b", 3);
    EXPECT_THAT(settings.get(Settings::recentFolderIDs), ElementsAre("b", "a", "c"));
    // A limit of 0 empties the list, including the folder just recorded.
    settings.recordRecentFolder("z", 0);
    EXPECT_TRUE(settings.get(Settings::recentFolderIDs).empty());

    settings.addLocalFolder("/a");
    settings.addLocalFolder("/b");
    // Adding a known path changes nothing, not even its position, unlike the recent folders above.
    settings.addLocalFolder("/a");
    EXPECT_THAT(settings.get(Settings::localFolderPaths), ElementsAre("/a", "/b"));
    // `set` stores the list as given, duplicates included, and removing a path takes out all its
    // copies.
    settings.set(Settings::localFolderPaths, {"/a", "/b", "/a"});
    settings.removeLocalFolder("/a");
    EXPECT_THAT(settings.get(Settings::localFolderPaths), ElementsAre("/b"));

    settings.setRootHidden("r1", true);
    settings.setRootHidden("r2", true);
    settings.setRootHidden("r1", false);
    EXPECT_FALSE(settings.isRootEnabled("r2"));
    EXPECT_TRUE(settings.isRootEnabled("r1"));
    // The list under this key holds the hidden roots, despite its name. Reading it as a list of
    // enabled roots would turn the meaning around.
    EXPECT_EQ(*settings.defaults().strings("enabledRootIDs"), std::vector<std::string>{"r2"});

    // There is one rule per source: a second one for the same source replaces the first, and
    // removing an unknown source does nothing.
    settings.setSourceRule("a.example", "/1");
    settings.setSourceRule("a.example", "/2");
    settings.setSourceRule("b.example", "/3");
    settings.removeSourceRule("b.example");
    settings.removeSourceRule("never.example");
    EXPECT_EQ(settings.get(Settings::sourceRules),
              (std::map<std::string, std::string>{{"a.example", "/2"}}));
}

TEST_F(SettingsTest, PinningIsLimitedToThreeAndRepinningMovesToTheEnd) {
    EXPECT_TRUE(settings.setPinned("a", true));
    EXPECT_TRUE(settings.setPinned("b", true));
    EXPECT_TRUE(settings.setPinned("c", true));
    // A fourth pin is refused and the list stays as it was. The result tells the caller whether
    // the request holds, so it must not be ignored when pinning.
    EXPECT_FALSE(settings.setPinned("d", true));
    EXPECT_THAT(settings.get(Settings::pinnedFolderIDs), ElementsAre("a", "b", "c"));
    // Pinning a folder that is already pinned works even when the list is full, because it takes
    // no new place. The folder moves from the front to the end: a, b, c becomes b, c, a.
    EXPECT_TRUE(settings.setPinned("a", true));
    EXPECT_THAT(settings.get(Settings::pinnedFolderIDs), ElementsAre("b", "c", "a"));
    // Unpinning a folder that was not pinned also counts as success, since the wanted state is
    // already there.
    EXPECT_TRUE(settings.setPinned("zzz", false));
    EXPECT_THAT(settings.get(Settings::pinnedFolderIDs), ElementsAre("b", "c", "a"));
    EXPECT_TRUE(settings.setPinned("c", false));
    EXPECT_THAT(settings.get(Settings::pinnedFolderIDs), ElementsAre("b", "a"));
}

TEST_F(SettingsTest, SourceRulesThatCannotBeReadOrWrittenAreEmpty) {
    const std::string text = R"({"a.example": 5})";
    // The data is valid JSON, but the target is a number and not a path, so the rules read as
    // empty.
    put("sourceRules", PreferenceData(text.begin(), text.end()));
    EXPECT_TRUE(settings.get(Settings::sourceRules).empty());
    put("sourceRules", std::string(R"({"a.example": "/x"})"));  // a string, not data
    EXPECT_TRUE(settings.get(Settings::sourceRules).empty());

    settings.setSourceRule("ok.example", "/x");
    settings.setSourceRule("\xff\xfe", "/y");  // not UTF-8: cannot be written as JSON
    // All rules share one JSON text. When that text cannot be built the key is removed, so the
    // rule for "ok.example" goes too.
    EXPECT_FALSE(settings.defaults().object("sourceRules").has_value());
    EXPECT_TRUE(settings.get(Settings::sourceRules).empty());
}

// --- Hosted daily budget ---------------------------------------------------------------------

TEST_F(SettingsTest, AnEarlierDaysCountReadsZeroAndStartsOverAtTheNextCall) {
    // The budget is kept in two entries, a local day and a count, and the count is valid only for
    // that day. The clock stands at 14 March, so the 57 calls of 13 March read as 0.
    put("hostedCallDay", std::string("2026-03-13"));
    put("hostedCallCount", std::int64_t{57});
    EXPECT_EQ(settings.hostedCallsToday(), 0);
    settings.recordHostedCall();
    EXPECT_EQ(settings.defaults().string("hostedCallDay"),
              std::optional<std::string>("2026-03-14"));
    // The count restarts at 1; adding to the old number would have given 58.
    EXPECT_EQ(settings.defaults().integer("hostedCallCount"), 1);
    EXPECT_EQ(settings.hostedCallsToday(), 1);

    // A count without a day cannot be assigned to today, so 80 reads as 0 and the next call makes
    // it 1.
    settings.defaults().remove("hostedCallDay");
    put("hostedCallCount", std::int64_t{80});
    EXPECT_EQ(settings.hostedCallsToday(), 0);
    settings.recordHostedCall();
    EXPECT_EQ(settings.defaults().integer("hostedCallCount"), 1);
}

TEST_F(SettingsTest, TheHundredthCallIsTheLastOfTheDay) {
    for (int i = 0; i < 99; ++i) settings.recordHostedCall();
    // 99 calls are below the default limit of 100, so one more is allowed. After it the count
    // equals the limit, and equal is already too many.
    EXPECT_TRUE(settings.canUseHostedToday());
    settings.recordHostedCall();
    EXPECT_EQ(settings.hostedCallsToday(), 100);
    EXPECT_FALSE(settings.canUseHostedToday());

    // The limit is read again at each question, so raising it to 101 opens the budget again for
    // the same 100 calls.
    put("maxHostedPerDay", std::int64_t{101});
    EXPECT_TRUE(settings.canUseHostedToday());
    put("maxHostedPerDay", std::int64_t{-1});
    // Without the day the count reads as 0, so the refusal comes from the limit alone. A negative
    // limit is kept as it is, while a stored 0 would read as the default of 100.
    settings.defaults().remove("hostedCallDay");
    EXPECT_FALSE(settings.canUseHostedToday());  // a negative limit allows no call
}

TEST_F(SettingsTest, TheBudgetStartsAgainAtLocalMidnight) {
    // The end of the year makes day, month and year change together, and the limit of 2 keeps the
    // test short.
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
    // The stored day is now 2027-01-01, later than the clock. Days are compared for being equal,
    // not for order, so any other day starts from 0.
    EXPECT_EQ(settings.hostedCallsToday(), 0);
}

TEST_F(SettingsTest, CallsCountedFromSeveralThreadsAreAllKept) {
    // The limit is raised well above the 100 calls made here, so it plays no part in the result.
    put("maxHostedPerDay", std::int64_t{1000});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Each call reads the count and stores it increased by one. Without a lock around both
            // steps two threads could read the same number, and the total would fall short of 4
            // times 25.
            for (int i = 0; i < 25; ++i) settings.recordHostedCall();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(settings.hostedCallsToday(), 100);
    // A fresh object confirms that the last write to the file holds the full count, not an older
    // one that landed late.
    EXPECT_EQ(Settings(file(), clock).hostedCallsToday(), 100);
}

// --- writing behind -----------------------------------------------------------------------------

// A preferences file written behind over a file system whose next write stops, on the writer's
// thread, once its text has landed and before it takes the file's place, until `release`.
class WritingBehind : public SettingsTest {
protected:
    WritingBehind() : preferences(file(), files) { preferences.writeBehind(); }
    // Frees the writer even when an ASSERT ends a test early. This body runs before the members
    // are destroyed, and `preferences` writes its waiting changes as it goes, so a writer still
    // held at that point would block the test for good.
    ~WritingBehind() override { release(); }

    // The next write stops; true once it stopped there, on a thread other than this one.
    void holdNextWrite() {
        files->afterWrite(1, [this] {
            // A write on the test's own thread must not wait here, because the thread that would
            // call `release` would be the one waiting. The flag records it, and `waitUntilHeld`
            // then gives false.
            if (std::this_thread::get_id() == testThread) {
                wroteOnCaller = true;
                return;
            }
            // First announces that the write has stopped, then waits. In the other order the test
            // would never learn that the writer is held.
            held.set_value();
            released.get_future().wait();
        });
    }
    bool waitUntilHeld() {
        // The time limit turns a write that never comes into a failed test instead of an endless
        // one. A promise gives out its future only once, so a test can hold and wait for a single
        // write.
        return held.get_future().wait_for(60s) == std::future_status::ready && !wroteOnCaller;
    }
    void release() {
        // Setting a promise twice throws, and `release` runs again from the destructor after a
        // test has called it itself.
        if (!releasedOnce) released.set_value();
        releasedOnce = true;
    }
    std::optional<std::string> onDisk(const std::string& key) const {
        // Opens the file anew through the normal file system, so it shows what is on disk and
        // neither waits for the held write nor counts in `files`.
        return PreferencesFile(file()).string(key);
    }

    // The fixture is built on the thread that also runs the test body, so this is the thread that
    // must not do the writing.
    const std::thread::id testThread = std::this_thread::get_id();
    const std::shared_ptr<FaultyFileSystem> files = std::make_shared<FaultyFileSystem>();
    std::promise<void> held;
    std::promise<void> released;
    bool releasedOnce = false;
    bool wroteOnCaller = false;
    // Declared last so that it is destroyed first. Its writer may still be running the function
    // from `holdNextWrite`, which uses the promises and flags above.
    PreferencesFile preferences;
};

TEST_F(WritingBehind, AChangeReadsBackAtOnceAndReachesTheFileByFlushOrByTheEnd) {
    holdNextWrite();
    preferences.set("appearance", PreferenceValue{std::string("light")});
    ASSERT_TRUE(waitUntilHeld());
    // The caller did not wait for the disk: the write is held, the value reads back already.
    EXPECT_EQ(preferences.string("appearance"), "light");
    // The held text has been written, but not yet put in the file's place, so another reader still
    // finds no value.
    EXPECT_EQ(onDisk("appearance"), std::nullopt);
    release();
    // `flush` returns once the waiting changes have been dealt with, so the file can be checked
    // without a delay. Called before `release`, it would wait for the held write forever.
    preferences.flush();
    EXPECT_EQ(onDisk("appearance"), "light");

    // A change not written yet when the object goes is written before it is gone.
    {
        PreferencesFile quitting(file());
        quitting.writeBehind();
        quitting.set("appearance", PreferenceValue{std::string("dark")});
        // Removing and setting the same key before the write must keep their order: the later
        // value wins, and 7 is what reaches the file.
        quitting.remove("reduceTargetMB");
        quitting.set("reduceTargetMB", PreferenceValue{std::int64_t{7}});
    }
    EXPECT_EQ(onDisk("appearance"), "dark");
    // Read as a string, the stored integer 7 converts to "7".
    EXPECT_EQ(onDisk("reduceTargetMB"), "7");
    EXPECT_THAT(TestSupport::namesIn(tree.path("config/Quorvantel")), ElementsAre("settings.json"));
}

TEST_F(WritingBehind, ChangesMadeDuringAWriteFollowInOneWriteAndTheLatestStateIsLast) {
    holdNextWrite();
    preferences.set("pendingQueuePaths", PreferenceValue{std::vector<std::string>{"/a"}});
    ASSERT_TRUE(waitUntilHeld());
    // The held write has already been counted here, so the number after `flush` shows only what
    // followed it.
    const int writesBefore = files->writes();
    // Four states are queued while the writer is busy. Only the last, {"/c"}, has to reach the
    // disk, so one more write is enough.
    for (const std::vector<std::string>& queue :
         {std::vector<std::string>{"/a", "/b"}, {"/b"}, {"/b", "/c"}, {"/c"}})
        preferences.set("pendingQueuePaths", PreferenceValue{queue});
    release();
    preferences.flush();
    // The held write (an older state) landed first; the newer changes came after it, together.
    EXPECT_EQ(files->writes(), writesBefore + 1);
    EXPECT_EQ(PreferencesFile(file()).strings("pendingQueuePaths"),
              std::vector<std::string>{"/c"});
    EXPECT_EQ(preferences.strings("pendingQueuePaths"), std::vector<std::string>{"/c"});
}

TEST_F(WritingBehind, AnOutsideEditDuringAWriteIsReadWithTheChangesLaidOverIt) {
    // Puts a complete file in place first, so that the later rename replaces an existing file.
    preferences.set("appearance", PreferenceValue{std::string("dusk")});
    preferences.flush();
    holdNextWrite();
    preferences.set("appearance", PreferenceValue{std::string("light")});
    ASSERT_TRUE(waitUntilHeld());
    // Three sources now differ: the file, the change in the held write, and this one, which has
    // not started to be written. A read must combine them, with the newer changes over the file.
    preferences.set("renameEnabled", PreferenceValue{false});
    // Another program replaces the file while the write is under way.
    const std::string edited = tree.file("config/Quorvantel/edited.json",
                                         R"({"useHostedLLM": {"bool": true}})");
    std::filesystem::rename(edited, file());
    // The edit is read; neither the change being written nor the one waiting is lost.
    EXPECT_TRUE(preferences.boolean("useHostedLLM"));
    EXPECT_EQ(preferences.string("appearance"), "light");
    EXPECT_EQ(preferences.object("renameEnabled"), PreferenceValue{false});
    release();
    preferences.flush();
    EXPECT_EQ(preferences.string("appearance"), "light");
    const PreferencesFile reopened(file());
    EXPECT_EQ(reopened.string("appearance"), "light");
    EXPECT_EQ(reopened.object("renameEnabled"), PreferenceValue{false});
}

TEST_F(WritingBehind, AWriteThatFailsKeepsItsChangesForTheNextWrite) {
    files->failWrite(1);
    preferences.set("appearance", PreferenceValue{std::string("light")});
    // `flush` returns although the write failed, so its return is no proof that the change is on
    // disk. The check below finds nothing there.
    preferences.flush();
    EXPECT_EQ(onDisk("appearance"), std::nullopt);
    // An outside edit read now keeps the change that was never written.
    const std::string edited = tree.file("config/Quorvantel/edited.json",
                                         R"({"useHostedLLM": {"bool": true}})");
    std::filesystem::rename(edited, file());
    EXPECT_EQ(preferences.string("appearance"), "light");
    // A new change starts the next write, which carries the failed one as well. The file then has
    // "light", this value and the outside edit together.
    preferences.set("renameEnabled", PreferenceValue{false});
    preferences.flush();
    const PreferencesFile reopened(file());
    EXPECT_EQ(reopened.string("appearance"), "light");
    EXPECT_TRUE(reopened.boolean("useHostedLLM"));
    EXPECT_EQ(reopened.object("renameEnabled"), PreferenceValue{false});
}

TEST(SettingsLocation, TheFileLiesInTheConfigFolder) {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the calls to `setenv` below may make the pointer from `getenv`
    // invalid. Afterwards `previous` only tells whether the variable was set.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(Settings::defaultSettingsPath(), "/cfg/Quorvantel/settings.json");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // The XDG rules say a relative path in this variable must be ignored, so the folder falls back
    // to .config in the home directory.
    EXPECT_EQ(Settings::defaultSettingsPath(),
              Path::homeDirectory() + "/.config/Quorvantel/settings.json");
    // The environment belongs to the whole process, so later tests would see the changed value.
    // Unset and empty are different states, which is why the two cases are restored separately.
    if (previous) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace qv
