/*
 * Builds browser settings files in a temporary home folder and checks which download folders
 * BrowserDownloads reports from them, and in what order. Most tests pass their own locations in,
 * so the settings of the user running them play no part; the last one changes the process
 * environment instead and puts it back. The Chromium cases go through JSON "Preferences" files,
 * the Firefox ones through profiles.ini and each profile's prefs.js.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "capture/BrowserDownloads.h"
#include "core/TempTree.h"

namespace qv {
namespace {

using TestSupport::TempTree;

// A home folder with an empty config folder; browsers are added by the tests.
struct Home {
    TempTree tree;
    // Must stay below `tree`: members are initialized in declaration order, and this one reads the
    // tree's root.
    BrowserDownloads::Locations locations{tree.root(), tree.path(".config")};

    // `browser` may hold a slash, as "BraveSoftware/Brave-Browser" does, since the missing parent
    // folders are created too.
    void chromiumProfile(const std::string& browser, const std::string& profile,
                         const std::string& preferences) const {
        tree.file(".config/" + browser + "/" + profile + "/Preferences", preferences);
    }
    // `directory` is pasted in without JSON escaping, so it must hold no quote or backslash.
    static std::string downloadTo(const std::string& directory) {
        return R"({"download": {"default_directory": ")" + directory + R"(", "prompt": false}})";
    }
};

// Even ".config" is only a path here and has not been created, so a missing settings folder has to
// count as no browser.
TEST(BrowserDownloads, NothingInstalledGivesNothing) {
    const Home home;
    EXPECT_TRUE(BrowserDownloads::folders(home.locations).empty());
}

// The home is empty, so the list has to name candidate folders whether or not they exist.
TEST(BrowserDownloads, TheEightChromiumFoldersInOrder) {
    const Home home;
    const auto dirs = BrowserDownloads::chromiumSupportDirs(home.locations);
    const std::string config = home.tree.path(".config/");
    EXPECT_EQ(dirs,
              (std::vector<std::string>{
                  config + "google-chrome", config + "google-chrome-beta",
                  config + "google-chrome-unstable", config + "chromium", config + "microsoft-edge",
                  config + "BraveSoftware/Brave-Browser", config + "vivaldi", config + "opera"}));
}

// One profile writes the folder with "~", the other as an absolute path with a trailing slash.
// Both must come down to the same text before duplicates are dropped, or the folder would be
// listed twice.
TEST(BrowserDownloads, ProfilesShareAFolderOnce) {
    const Home home;
    const std::string incoming = home.tree.folder("Desktop/Incoming");
    home.chromiumProfile("google-chrome", "Default", Home::downloadTo("~/Desktop/Incoming"));
    home.chromiumProfile("google-chrome", "Profile 1", Home::downloadTo(incoming + "/"));
    EXPECT_EQ(BrowserDownloads::folders(home.locations), std::vector<std::string>{incoming});
}

// "Other" really exists, so the three profiles pointing to it can only be left out because of
// their names: "Profile1" lacks the space, and the other two are neither "Default" nor "Profile"
// with a number. "Profile 2" shows that the browser itself is still read.
TEST(BrowserDownloads, OnlyProfileFoldersAreRead) {
    const Home home;
    const std::string web = home.tree.folder("Downloads/Web");
    home.tree.folder("Other");
    home.chromiumProfile("chromium", "Profile1", Home::downloadTo("~/Other"));
    home.chromiumProfile("chromium", "System Profile", Home::downloadTo("~/Other"));
    home.chromiumProfile("chromium", ".Default", Home::downloadTo("~/Other"));
    home.chromiumProfile("chromium", "Profile 2", Home::downloadTo("~/Downloads/Web"));
    EXPECT_EQ(BrowserDownloads::folders(home.locations), std::vector<std::string>{web});
}

// Each profile but the last has one thing wrong: broken JSON, a value of the wrong type, a missing
// key, or a target that is a file, absent, empty or relative. The good folder comes from the last
// profile, so it is found only if the bad ones do not end the search.
TEST(BrowserDownloads, BadFilesAndMissingFoldersAreSkipped) {
    const Home home;
    const std::string good = home.tree.folder("Good");
    const std::string file = home.tree.file("not a folder");
    home.chromiumProfile("vivaldi", "Default", "not json {");
    home.chromiumProfile("vivaldi", "Profile 1", R"({"download": "x"})");
    home.chromiumProfile("vivaldi", "Profile 2", R"({"savefile": {}})");
    home.chromiumProfile("vivaldi", "Profile 3", Home::downloadTo(file));
    home.chromiumProfile("vivaldi", "Profile 4", Home::downloadTo("~/Missing"));
    home.chromiumProfile("vivaldi", "Profile 5", Home::downloadTo(""));
    home.chromiumProfile("vivaldi", "Profile 6", Home::downloadTo("relative/path"));
    home.chromiumProfile("vivaldi", "Profile 7", R"({"download": {"default_directory": 7}})");
    home.chromiumProfile("vivaldi", "Profile 8", "[1, 2]");
    home.chromiumProfile("vivaldi", "Profile 9", Home::downloadTo(good));
    EXPECT_EQ(BrowserDownloads::folders(home.locations), std::vector<std::string>{good});
}

TEST(BrowserDownloads, WhatStandsInPlaceOfASettingsFileGivesNoFolderAndNeverFails) {
    const Home home;
    const std::string good = home.tree.folder("Good");
    const auto pipeAt = [&](const std::string& relative) {
        std::filesystem::create_directories(
            std::filesystem::path(home.tree.path(relative)).parent_path());
        // ASSERT_EQ returns from the lambda alone: a failed mkfifo marks the test as failed, but
        // the test body goes on.
        ASSERT_EQ(::mkfifo(home.tree.path(relative).c_str(), 0600), 0);
    };
    const auto zeroAt = [&](const std::string& relative) {
        std::filesystem::create_directories(
            std::filesystem::path(home.tree.path(relative)).parent_path());
        std::filesystem::create_symlink("/dev/zero", home.tree.path(relative));
    };
    // A folder, a named pipe (must not wait for a writer) and an endless device (must not be read
    // to its end) where a profile's "Preferences" should be.
    home.tree.folder(".config/vivaldi/Default/Preferences");
    pipeAt(".config/vivaldi/Profile 1/Preferences");
    zeroAt(".config/vivaldi/Profile 2/Preferences");
    // A good profile beside the odd ones, so that giving up on the whole browser would also fail
    // the test.
    home.chromiumProfile("vivaldi", "Profile 3", Home::downloadTo(good));
    // The same where Firefox's "prefs.js" should be, and a profile path holding a NUL: cut there,
    // it would name another file.
    home.tree.file(".mozilla/firefox/profiles.ini",
                   std::string("[Profile0]\nPath=folder\n[Profile1]\nPath=pipe\n"
                               "[Profile2]\nPath=zero\n[Profile3]\nPath=cut") +
                       '\0' + "/elsewhere\n");
    home.tree.folder(".mozilla/firefox/folder/prefs.js");
    pipeAt(".mozilla/firefox/pipe/prefs.js");
    zeroAt(".mozilla/firefox/zero/prefs.js");
    // This folder must exist: if the NUL cut the path, "~/Evil" would then be a valid download
    // folder and show up in the result. Without it, a wrong read would be dropped as a missing
    // folder and go unnoticed.
    home.tree.folder("Evil");
    // The settings sit in a file called "cut" itself, because a C call given "cut", a NUL and
    // "/elsewhere/prefs.js" stops at the NUL and opens just that.
    home.tree.file(".mozilla/firefox/cut", "user_pref(\"browser.download.dir\", \"~/Evil\");\n");
    EXPECT_EQ(BrowserDownloads::folders(home.locations), std::vector<std::string>{good});
}

// Opera's profile is written before Brave's, yet `b` comes first, so the order follows the browser
// table and not the order of creation. Firefox's x1.default names `a` again, which opera has
// already given, so Firefox adds only `c`, whose name also checks that a space survives.
TEST(BrowserDownloads, BrowsersInTableOrderThenFirefox) {
    const Home home;
    const std::string a = home.tree.folder("A");
    const std::string b = home.tree.folder("B");
    const std::string c = home.tree.folder("C d");
    home.chromiumProfile("opera", "Default", Home::downloadTo(a));
    home.chromiumProfile("BraveSoftware/Brave-Browser", "Default", Home::downloadTo(b));
    home.tree.file(".mozilla/firefox/profiles.ini",
                   "[Install4F96D1932A9F858E]\nDefault=x1.default\n\n"
                   "[Profile1]\nName=work\nIsRelative=1\nPath=x2.work\n\n"
                   "[Profile0]\nName=default\nIsRelative=1\nPath=x1.default\nDefault=1\n\n"
                   "[General]\nStartWithLastProfile=1\n");
    home.tree.file(".mozilla/firefox/x2.work/prefs.js",
                   "// Mozilla User Preferences\n"
                   "user_pref(\"browser.download.dir\", \"" +
                       c +
                       "\");\n"
                       "user_pref(\"browser.download.folderList\", 2);\n");
    home.tree.file(".mozilla/firefox/x1.default/prefs.js",
                   "user_pref(\"browser.download.dir\", \"" + a + "\");\n");
    EXPECT_EQ(BrowserDownloads::folders(home.locations), (std::vector<std::string>{b, a, c}));
}

// With IsRelative=0 the path is taken as it stands; with 1 it is joined to the folder of its own
// profiles.ini. The second file ends its lines with CR LF, and the CR must not end up in the
// value, or the path would not match. Profiles under ".mozilla" come before those under
// ".config/mozilla".
TEST(BrowserDownloads, FirefoxProfilesFromBothLocations) {
    const Home home;
    const std::string elsewhere = home.tree.folder("elsewhere/profile");
    home.tree.file(".mozilla/firefox/profiles.ini",
                   "[Profile0]\nIsRelative=0\nPath=" + elsewhere + "\n");
    home.tree.file(".config/mozilla/firefox/profiles.ini",
                   "[Profile0]\r\nIsRelative=1\r\nPath=abc.default\r\n");
    EXPECT_EQ(BrowserDownloads::firefoxProfiles(home.locations),
              (std::vector<std::string>{elsewhere,
                                        home.tree.path(".config/mozilla/firefox/abc.default")}));
}

TEST(BrowserDownloads, FirefoxPrefsText) {
    struct Case {
        std::string prefs;
        std::optional<std::string> dir;
    };
    const Case cases[] = {
        {"user_pref(\"browser.download.dir\", \"/home/ann/Web\");", "/home/ann/Web"},
        {"user_pref(\"browser.download.dir\", \"/home/ann/Web\");\n"
         "user_pref(\"browser.download.folderList\", 2);",
         "/home/ann/Web"},
        {"user_pref(\"browser.download.folderList\", 1);\n"
         "user_pref(\"browser.download.dir\", \"/home/ann/Web\");",
         std::nullopt},
        {"  user_pref(\"browser.download.dir\", \"/home/ann/Say \\\"hi\\\" \\\\ caf\\u00E9\");",
         "/home/ann/Say \"hi\" \\ caf\xC3\xA9"},
        {"user_pref(\"browser.download.dir\", \"\\uD83D\\uDCE5 In\");", "\xF0\x9F\x93\xA5 In"},
        {"user_pref(\"browser.download.dir\", \"\");", std::nullopt},
        {"user_pref(\"browser.download.dir\", 5);", std::nullopt},
        {"// user_pref(\"browser.download.dir\", \"/x\");", std::nullopt},
        {"user_pref(\"browser.download.dir\", \"/unterminated);", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // The settings text is added to the message, since a failure inside the loop would not
        // otherwise show which case it was.
        EXPECT_EQ(BrowserDownloads::firefoxDownloadDir(c.prefs), c.dir) << c.prefs;
    }
}

TEST(BrowserDownloads, UserLocationsFollowTheEnvironment) {
    // Copied into a string, because the setenv calls below may invalidate what getenv returned.
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/srv/config", 1);
    // EXPECT and not ASSERT: the test goes on after a mismatch and so still reaches the restoring
    // code at its end.
    EXPECT_EQ(BrowserDownloads::userLocations().configHome, "/srv/config");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    const auto locations = BrowserDownloads::userLocations();
    // A relative XDG_CONFIG_HOME is ignored, and the default below the home folder takes its
    // place.
    EXPECT_EQ(locations.configHome, locations.home + "/.config");
    if (saved.empty()) {
        ::unsetenv("XDG_CONFIG_HOME");
    } else {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace qv
