#pragma once
// Finds the folders into which the user's web browsers save downloads, so that they can be
// watched too: the "download.default_directory" of each profile of the Chromium-family browsers
// and Firefox's "browser.download.dir". Reads the browsers' files without changing them; every
// call reads them afresh. Stateless; safe from any thread. Nothing fails: an unreadable or
// malformed file, a missing setting or a folder that does not exist drops only that item.

#include <optional>
#include <string>
#include <vector>

namespace qv::BrowserDownloads {

// Where the browsers keep their settings.
struct Locations {
    std::string home;        // the home folder, also what a leading "~" stands for
    std::string configHome;  // $XDG_CONFIG_HOME, normally home + "/.config"
};

// The user's own locations: the home folder, and $XDG_CONFIG_HOME when it is an absolute path,
// else home + "/.config".
Locations userLocations();

// The eight Chromium-family settings folders below the config folder, in order: google-chrome,
// google-chrome-beta, google-chrome-unstable, chromium, microsoft-edge,
// BraveSoftware/Brave-Browser, vivaldi, opera; whether or not they exist.
std::vector<std::string> chromiumSupportDirs(const Locations& locations);

// The "Preferences" files of the profiles ("Default", or a name beginning with "Profile ") of
// one settings folder, in name order; hidden children are skipped. Empty when the folder cannot
// be listed.
std::vector<std::string> profilePreferences(const std::string& supportDir);

// The download folder a Firefox profile's "prefs.js" text names: the string value of
// "browser.download.dir", unless "browser.download.folderList" is set to something other than
// 2 (then Firefox saves to Downloads or the desktop, not there). Absent when there is none.
std::optional<std::string> firefoxDownloadDir(const std::string& prefsText);

// The profile folders that Firefox's "profiles.ini" files list ([Profile…] sections, relative
// paths taken below the file's folder), in file order: ~/.mozilla/firefox first, then
// <configHome>/mozilla/firefox.
std::vector<std::string> firefoxProfiles(const Locations& locations);

// The browsers' download folders that exist (following links), each once, in the order found:
// the Chromium settings folders in order with their profiles in order, then the Firefox profiles.
// A leading "~" is the home folder; relative paths are dropped.
std::vector<std::string> folders(const Locations& locations = userLocations());

}  // namespace qv::BrowserDownloads
