#pragma once
// Finds the cloud-storage folders on this computer that can be places to file into: the mount
// folders kept in ~/CloudStorage (where sync clients such as rclone mounts are placed) and the
// Dropbox folders named in ~/.dropbox/info.json (else ~/Dropbox).
//
// A mount folder is offered only while the provider that owns it is installed. Linux has no
// registry of file-provider extensions and no owner attribute on mount folders, so the installed
// set is empty (which turns the owner test off) and no folder has an owner; the owner rules are
// kept so the test stays in one place.
//
// Every operation runs synchronously on the caller's thread, reads the file system afresh and
// never throws: a failure gives an empty or absent result.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/CloudRoot.h"

namespace qv::CloudDiscovery {

// Identifiers of installed file-provider extensions. Empty means nothing is known about them.
using InstalledSet = std::unordered_set<std::string>;
// The domain identifier ("<owner>/<domain>") of a mount folder, or absent.
using OwnerFunction = std::function<std::optional<std::string>(const std::string& folder)>;

// The places found: the CloudStorage mounts in listing order, then the Dropbox folders. Only
// existing folders; a folder already listed (after links are resolved, for Dropbox) adds nothing.
// Identifier and path of each are the folder's path.
std::vector<CloudRoot> discoverRoots();

// The installed file-provider extensions: always empty here (see the header comment).
InstalledSet installedProviderExtensions();

// The sub-folders of `folder` (hidden entries and anything that is not a folder left out), in
// listing order, that pass `isLive` with their owner's domain identifier, each as a place of
// the kind and name its folder name gives. An unreadable folder gives an empty list.
std::vector<CloudRoot> cloudStorageRoots(const std::string& folder, const InstalledSet& installed,
                                         const OwnerFunction& owner = nullptr);

// The folder's file-provider domain identifier: always absent here (see the header comment).
std::optional<std::string> domainID(const std::string& folder);

// The owner in a domain identifier: the text before its first "/" (empty pieces dropped),
// trimmed of white space; absent for an absent or empty owner.
std::optional<std::string> providerExtension(const std::optional<std::string>& domainID);

// May a folder with this domain identifier be offered: yes when `installed` is empty or the
// identifier has no owner, else only when its owner is installed.
bool isLive(const std::optional<std::string>& domainID, const InstalledSet& installed);

// The provider kind a mount folder's name tells (never local).
CloudProviderKind classify(std::string_view mountName);

// The name shown for a mount folder: "Google Drive — Work" for "GoogleDrive-Work",
// "Sync (Work)" for a folder of another provider named "Sync-Work".
std::string friendlyName(CloudProviderKind kind, std::string_view mountName);

// The Dropbox folders named in the text of ~/.dropbox/info.json: the personal account's path,
// then the business account's; empty for text that is not such a file.
std::vector<std::string> dropboxPaths(std::string_view infoJson);

}  // namespace qv::CloudDiscovery
