// The browsers' settings files as any bytes: a Chromium profile's "Preferences", Firefox's
// "profiles.ini" and a profile's "prefs.js", each read through the whole download-folder search.
// The first byte of an input chooses the file it becomes; the other two hold a usual content.

#include <array>

#include "FuzzSupport.h"
#include "capture/BrowserDownloads.h"
#include "support/Path.h"

namespace {

constexpr std::string_view usualPreferences =
    R"({"download": {"default_directory": "~/Downloads/Chrome"}})";
constexpr std::string_view usualProfiles = "[Profile0]\nName=default\nIsRelative=1\nPath=a.default\n";
constexpr std::string_view usualPrefs =
    "user_pref(\"browser.download.dir\", \"/tmp\");\nuser_pref(\"browser.download.folderList\", 2);\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    if (size == 0) return 0;
    const std::size_t chosen = data[0] % 3;
    const std::string_view input = Fuzz::asText(data + 1, size - 1);
    const std::array<std::string_view, 3> contents{
        chosen == 0 ? input : usualPreferences, chosen == 1 ? input : usualProfiles,
        chosen == 2 ? input : usualPrefs};

    const std::string& home = Fuzz::scratchFolder();
    const BrowserDownloads::Locations locations{home, Path::appending(home, ".config")};
    Fuzz::writeFile(Path::appending(locations.configHome, "chromium/Default/Preferences"),
                    contents[0]);
    const std::string firefox = Path::appending(home, ".mozilla/firefox");
    Fuzz::writeFile(Path::appending(firefox, "profiles.ini"), contents[1]);
    Fuzz::writeFile(Path::appending(firefox, "a.default/prefs.js"), contents[2]);

    static_cast<void>(BrowserDownloads::firefoxDownloadDir(std::string(contents[2])));
    for (const std::string& folder : BrowserDownloads::folders(locations)) {
        QV_FUZZ_CHECK(folder.starts_with("/"));
    }
    return 0;
}
