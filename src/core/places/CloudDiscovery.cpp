/*
 * Gathers cloud folders from two sources, the mounts under the platform's cloud storage folder and
 * the Dropbox settings file, into one list without repeated paths. Each candidate first passes the
 * owner test and is then offered, which drops paths already taken and folders that do not exist.
 * Mounts go first, so a Dropbox folder found by both routes keeps its mount entry. Failed reads
 * shrink the result and are not reported.
 */
#include "places/CloudDiscovery.h"

#include <nlohmann/json.hpp>

#include "places/PlatformLayout.h"
#include "platform/FileChecks.h"
#include "platform/FileHead.h"
#include "platform/FileSystem.h"
#include "support/JsonReading.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::CloudDiscovery {
namespace {

// The text of a small settings file of another program; empty when it is no regular file (a
// folder or a pipe in its place) or cannot be read. A huge file is cut, and then reads as
// malformed.
std::string readFile(const std::string& path) {
    constexpr std::size_t mostBytes = 1 << 20;
    // A failed read becomes empty text, which the caller handles like a settings file that names
    // no folder.
    return FileHead::read(path, mostBytes).value_or(std::string());
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmedWhiteSpace(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Appends `root` unless its path is taken or no folder exists there.
void offer(CloudRoot root, std::vector<CloudRoot>& roots, std::unordered_set<std::string>& taken) {
    // The check comes before the insert, so a path with no folder behind it is not marked as
    // taken.
    if (taken.contains(root.path) || !FileChecks::isDirectory(root.path)) return;
    taken.insert(root.path);
    roots.push_back(std::move(root));
}

// The Dropbox folders to offer, links resolved: those info.json names, else ~/Dropbox.
std::vector<std::string> dropboxFolders(const std::string& home) {
    std::vector<std::string> named =
        dropboxPaths(readFile(Path::appending(home, ".dropbox/info.json")));
    // The default folder is tried only when the settings name none; a named folder that turns out
    // to be missing does not bring it back.
    if (named.empty()) named.push_back(Path::appending(home, "Dropbox"));
    std::vector<std::string> folders;
    for (const std::string& folder : named) {
        // Resolving first lets two links to one folder end as the same path, which the later check
        // for taken paths relies on. A folder that cannot be resolved is dropped.
        if (auto real = FileChecks::resolved(folder)) folders.push_back(std::move(*real));
    }
    return folders;
}

}  // namespace

std::vector<CloudRoot> discoverRoots() {
    const std::string home = Path::homeDirectory();
    const InstalledSet installed = installedProviderExtensions();
    std::vector<CloudRoot> roots;
    std::unordered_set<std::string> taken;
    for (CloudRoot& root : cloudStorageRoots(
             Path::appending(home, PlatformLayout::current().cloudStorage), installed)) {
        offer(std::move(root), roots, taken);
    }
    bool first = true;
    for (const std::string& folder : dropboxFolders(home)) {
        if (!isLive(domainID(folder), installed)) continue;
        // The first account is "Dropbox"; a second (business) one keeps its folder's own name,
        // which Dropbox makes "Dropbox (<team>)".
        std::string name = first ? std::string("Dropbox") : Path::lastComponent(folder);
        // Cleared only after the owner test, so an account skipped there does not use up the plain
        // name. A business account standing alone is therefore shown as "Dropbox".
        first = false;
        offer(CloudRoot::make(CloudProviderKind::dropbox, std::move(name), folder), roots, taken);
    }
    return roots;
}

InstalledSet installedProviderExtensions() {
    return {};
}

std::vector<CloudRoot> cloudStorageRoots(const std::string& folder, const InstalledSet& installed,
                                         const OwnerFunction& owner) {
    std::vector<CloudRoot> roots;
    const auto entries = FileSystem::local()->list(folder, {.withHidden = false});
    // A missing cloud storage folder ends here too, and discovery goes on with Dropbox alone.
    if (!entries) return roots;
    for (const DirectoryEntry& entry : *entries) {
        const std::string& name = entry.name;
        const std::string entryPath = Path::appending(folder, name);
        // A mount may be reached through a link.
        if (!FileChecks::isDirectory(entryPath)) continue;
        // An empty `owner` function falls back to `domainID`; passing one supplies owners from
        // elsewhere.
        if (!isLive(owner ? owner(entryPath) : domainID(entryPath), installed)) continue;
        const CloudProviderKind kind = classify(name);
        roots.push_back(CloudRoot::make(kind, friendlyName(kind, name), entryPath));
    }
    return roots;
}

std::optional<std::string> domainID(const std::string& /*folder*/) {
    return std::nullopt;
}

std::optional<std::string> providerExtension(const std::optional<std::string>& domainID) {
    if (!domainID) return std::nullopt;
    std::string_view text = *domainID;
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    // "/acme/home" gives "acme"; text without a further slash is taken whole, and a blank owner
    // counts as none.
    const std::string_view first = trimmedWhiteSpace(text.substr(0, text.find('/')));
    if (first.empty()) return std::nullopt;
    return std::string(first);
}

bool isLive(const std::optional<std::string>& domainID, const InstalledSet& installed) {
    // An empty set means nothing is known, not that nothing is installed, so every folder passes.
    if (installed.empty()) return true;
    const auto ownerName = providerExtension(domainID);
    return !ownerName || installed.contains(*ownerName);
}

CloudProviderKind classify(std::string_view mountName) {
    const std::string lower = Text::lowercased(mountName);
    const auto contains = [&](std::string_view part) {
        return lower.find(part) != std::string::npos;
    };
    // The order of these tests matters: "dropbox-work" also contains "box-" and would be taken for
    // Box if that test came before the Dropbox one.
    if (contains("googledrive") || contains("google drive")) return CloudProviderKind::googleDrive;
    if (contains("dropbox")) return CloudProviderKind::dropbox;
    if (contains("onedrive")) return CloudProviderKind::oneDrive;
    if (contains("box-") || lower == "box") return CloudProviderKind::box;
    if (contains("icloud")) return CloudProviderKind::iCloud;
    return CloudProviderKind::other;
}

std::string friendlyName(CloudProviderKind kind, std::string_view mountName) {
    const std::size_t dash = mountName.find('-');
    // Only the first dash splits, so "OneDrive-A-B" has the suffix "A-B". A dash at the very end
    // gives no suffix, and "Sync-" is shown as it stands.
    const bool hasSuffix = dash != std::string_view::npos && dash + 1 < mountName.size();
    if (kind == CloudProviderKind::other) {
        if (!hasSuffix) return std::string(mountName);
        return std::string(mountName.substr(0, dash)) + " (" +
               std::string(mountName.substr(dash + 1)) + ")";
    }
    std::string name(displayName(kind));
    if (hasSuffix) name += " \u2014 " + std::string(mountName.substr(dash + 1));
    return name;
}

std::vector<std::string> dropboxPaths(std::string_view infoJson) {
    const nlohmann::json info = JsonReading::parseOrDiscard(infoJson);
    std::vector<std::string> paths;
    if (!info.is_object()) return paths;
    // This order carries through to `discoverRoots`, where the first live folder gets the plain
    // name.
    for (const char* account : {"personal", "business"}) {
        const auto entry = info.find(account);
        if (entry == info.end() || !entry->is_object()) continue;
        const auto folder = entry->find("path");
        if (folder == entry->end() || !folder->is_string()) continue;
        const std::string& text = folder->get_ref<const std::string&>();
        // Only absolute paths are accepted; a relative one has no known base here and is skipped.
        if (!text.empty() && text.front() == '/') paths.push_back(text);
    }
    return paths;
}

}  // namespace qv::CloudDiscovery
