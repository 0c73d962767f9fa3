// Places and drives, the mount table, cloud-storage discovery and the disk access probe.

#include "places/Places.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "TempTree.h"
#include "fakes/FakeMountTable.h"
#include "places/CloudDiscovery.h"
#include "places/DiskAccess.h"
#include "places/PlatformLayout.h"
#include "platform/Mounts.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using TestSupport::TempTree;
namespace fs = std::filesystem;

// Points $HOME at another folder for the life of the object, with the desktop's folder names
// read from its ".config".
class HomeGuard {
public:
    // The order matters: settingsURL() keeps the first value it makes, so calling it after the
    // change would leave a temporary folder in it for the rest of the process. XDG_CONFIG_HOME is
    // cleared because a value from the session running the tests would lead the folder names away
    // from the new home.
    explicit HomeGuard(const std::string& home) {
        DiskAccess::settingsURL();  // made once, from the real home folder
        environment_.set("HOME", home);
        environment_.set("XDG_CONFIG_HOME", nullptr);
    }

private:
    // Its lifetime is what bounds the change, which is why the disk access test puts guards into
    // blocks of their own.
    TestSupport::ScopedEnvironment environment_;
};

// Tests build their paths from the running system's layout, as its drive folders depend on the
// user. With an empty list at() throws instead of reading past the end.
std::string driveRoot() {
    return PlatformLayout::current().volumeRoots.at(0);
}
// Needs a layout with at least two volume roots; at(1) throws otherwise.
std::string runDriveRoot() {
    return PlatformLayout::current().volumeRoots.at(1);
}

// --- mount table ----------------------------------------------------------------------------

TEST(MountInfo, ParsesEntriesAndDecodesEscapes) {
    // The fields before the lone dash vary in number (one, two or none here), so the type and
    // source have to be found from the dash and not at a fixed column. Escapes are octal: \040 is
    // 32, a space, and \134 is 92, a backslash. The last line has no newline and must still count.
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
        "45 22 8:17 / /media/ann/My\\040Stick rw,nosuid shared:30 master:2 - vfat /dev/sdb1 rw\n"
        "garbage\n"
        "1 2 3 4 5 6 7\n"
        "\n"
        "47 22 8:19 /sub /run/media/ann/back\\134up rw - fuse.rclone remote:\\040x rw\n"
        "48 22 8:20 / /media/ann/CD ro,nosuid - iso9660 /dev/sr0 ro\n"
        "49 22 8:21 / /media/ann/Worn rw,nosuid - ext4 /dev/sdc1 ro,errors=continue\n"
        "50 22 8:22 / /media/ann/Bound ro - ext4 /dev/sdc2 rw";
    // Nine lines give six entries: the word, the seven numbers without a dash and the empty line
    // are dropped. An entry is read-only when either option list holds "ro": Worn gets it from the
    // list at the end, Bound from the mount's own. The "errors=remount-ro" of the first line is a
    // different option and leaves it writable.
    EXPECT_THAT(
        parseMountInfo(text),
        ElementsAre(MountEntry{"/", "ext4", "/dev/sda1", false},
                    MountEntry{"/media/ann/My Stick", "vfat", "/dev/sdb1", false},
                    MountEntry{"/run/media/ann/back\\up", "fuse.rclone", "remote: x", false},
                    MountEntry{"/media/ann/CD", "iso9660", "/dev/sr0", true},
                    MountEntry{"/media/ann/Worn", "ext4", "/dev/sdc1", true},
                    MountEntry{"/media/ann/Bound", "ext4", "/dev/sdc2", true}));
    // Ties the fake to the real parser, so the tests below that feed it table text work on entries
    // read the same way.
    EXPECT_EQ(FakeMountTable(text).entries(), parseMountInfo(text));
    EXPECT_THAT(parseMountInfo(""), IsEmpty());
}

TEST(MountInfo, NetworkFileSystemsByType) {
    for (const char* type : {"nfs", "nfs4", "cifs", "fuse.sshfs", "fuse.rclone"})
        EXPECT_TRUE(isNetworkFileSystem(type)) << type;
    // "nfsd" begins like "nfs" and "fuseblk" like the fuse types, so a match on a prefix would
    // wrongly take them in. An empty type counts as local.
    for (const char* type : {"ext4", "vfat", "fuseblk", "tmpfs", "", "nfsd"})
        EXPECT_FALSE(isNetworkFileSystem(type)) << type;
}

TEST(MountInfo, SystemTableHoldsTheRoot) {
    // Reads the table of the machine running the test, so just the root mount, which can be
    // expected there, is checked.
    const auto entries = parseMountInfo(MountTable::system().mountInfo());
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const MountEntry& e) { return e.mountPoint == "/"; }));
}

// --- places and drives ----------------------------------------------------------------------

std::string mountLine(int id, const std::string& mountPoint) {
    std::string escaped;
    // A raw space would split "Disk 10" into two fields and shift the ones behind it. Other
    // characters pass unchanged, so mount points given here must hold no backslash, tab or
    // newline.
    for (const char c : mountPoint) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
    return std::to_string(id) + " 22 8:1 / " + escaped + " rw shared:1 - ext4 /dev/sdx rw\n";
}

TEST(Places, VolumeNameIsTheFolderRightBelowAVolumeRoot) {
    const std::string media = driveRoot();
    // The name is the one path component after a volume root: Backup/Work gives "Backup", and a
    // trailing slash changes nothing. The root itself has no component left, and another user's
    // folder under /media lies outside the layout's roots.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {media + "/Backup/Work", "Backup"},
        {media + "/Backup", "Backup"},
        {media + "/Backup/", "Backup"},
        {runDriveRoot() + "/Stick/a/b", "Stick"},
        {media, std::nullopt},
        {"/media", std::nullopt},
        {"/media/someone-else/Backup", std::nullopt},
        {"/home/ann/Documents", std::nullopt},
        {"/Volumes/Backup", std::nullopt},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(Places::volumeName(path), expected) << path;
}

TEST(Places, DrivePlacesAreAvailableOnlyWhileMounted) {
    const std::string stick = driveRoot() + "/Stick";
    // The table holds the root file system, which contains the path, and a neighbouring drive.
    // Neither may make Stick available, or files would seem reachable on a drive that is not
    // there.
    FakeMountTable mounts(mountLine(22, "/") + mountLine(30, driveRoot() + "/Other"));
    EXPECT_FALSE(Places::isAvailable(stick + "/Docs", mounts));
    EXPECT_FALSE(Places::isAvailable(stick, mounts));
    // A mount deeper inside the drive folder is not the drive.
    mounts.set(mountLine(22, "/") + mountLine(31, stick + "/Docs"));
    EXPECT_FALSE(Places::isAvailable(stick + "/Docs", mounts));
    // A mount exactly at the drive's folder is enough for the drive and for folders below it. The
    // test makes no such folder, so the answer rests on the table.
    mounts.set(mountLine(22, "/") + mountLine(32, stick));
    EXPECT_TRUE(Places::isAvailable(stick + "/Docs", mounts));
    EXPECT_TRUE(Places::isAvailable(stick, mounts));
    // With an empty table the drive is gone, while the paths checked next stay available without
    // even a root entry: off the drives the table has no say.
    mounts.set("");
    EXPECT_FALSE(Places::isAvailable(stick + "/Docs", mounts));
    // Anything off the drives is available, also a path where nothing exists.
    EXPECT_TRUE(Places::isAvailable("/nonexistent/folder", mounts));
    EXPECT_TRUE(Places::isAvailable("/home/ann/Documents", mounts));
}

TEST(Places, AvailabilityFollowsTheGivenLayout) {
    PlatformLayout layout = PlatformLayout::forLinux("ann");
    // Changes a copy of the layout, so that the calls below show that the layout passed in decides
    // what is a drive and not the current system's.
    layout.volumeRoots = {"/srv/drives"};
    FakeMountTable mounts(mountLine(22, "/"));
    EXPECT_FALSE(Places::isAvailable("/srv/drives/Stick/Docs", mounts, layout));
    // The system's own drive folders are ordinary paths under another layout.
    EXPECT_TRUE(Places::isAvailable(driveRoot() + "/Stick/Docs", mounts, layout));
    mounts.set(mountLine(22, "/") + mountLine(40, "/srv/drives/Stick"));
    EXPECT_TRUE(Places::isAvailable("/srv/drives/Stick/Docs", mounts, layout));
}

TEST(MountInfo, ChangedMountPointsAreThoseMountedUnmountedOrMountedAnew) {
    const std::vector<MountEntry> before{{"/", "ext4", "/dev/sda1", false},
                                         {"/snap/core/1", "squashfs", "/dev/loop1", true},
                                         {"/media/ann/Stick", "vfat", "/dev/sdb1", false}};
    std::vector<MountEntry> after = before;
    EXPECT_THAT(changedMountPoints(before, after), IsEmpty());
    // Removing the squashfs entry moves the stick from index 2 to 1, which the after[1] below
    // relies on.
    after.erase(after.begin() + 1);
    after.push_back({"/run/user/1000/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse", false});
    after[1].readOnly = true;  // the stick mounted again read-only
    // Mount points known before come first, in their old order, and new ones follow. The stick is
    // in both tables with a different read-only flag and is listed once; the unchanged root is
    // left out.
    EXPECT_THAT(changedMountPoints(before, after),
                ElementsAre("/snap/core/1", "/media/ann/Stick", "/run/user/1000/gvfs"));
}

TEST(Places, OnlyDrivesAndMountsAtPlacesConcernThePlaces) {
    const PlatformLayout layout = PlatformLayout::forLinux("ann");
    const std::vector<std::string> folders{"/home/ann/Documents", "/home/ann/CloudStorage",
                                           "/mnt/data/Work"};
    struct Case {
        const char* mount;
        bool concerns;
    };
    // Three relations count: below a volume root, at or below a place, and above a place, as
    // /mnt/data holds /mnt/data/Work. The volume root /media/ann is no drive itself, and
    // Documents2 shares letters with Documents but is not inside it.
    for (const Case& c : std::vector<Case>{{"/media/ann/Stick", true},
                                           {"/run/media/ann/Backup", true},
                                           {"/media/ann/Stick/Inner", true},
                                           {"/home/ann/Documents", true},
                                           {"/home/ann/Documents/Shared", true},
                                           {"/home/ann/CloudStorage/Drive", true},
                                           {"/mnt/data", true},
                                           {"/snap/core/123", false},
                                           {"/var/lib/docker/overlay2/x/merged", false},
                                           {"/run/user/1000/gvfs", false},
                                           {"/run/user/1000/doc", false},
                                           {"/media/ann", false},
                                           {"/home/ann/Documents2", false}}) {
        EXPECT_EQ(Places::concernsPlaces({c.mount}, folders, layout), c.concerns) << c.mount;
    }
    EXPECT_FALSE(Places::concernsPlaces({}, folders, layout));
    // One mount that matters is enough, whatever else changed with it.
    EXPECT_TRUE(Places::concernsPlaces({"/snap/x/1", "/media/ann/Stick"}, folders, layout));
}

TEST(Places, GroupsByWhereThePlaceLives) {
    // The same drive path serves twice: as a Dropbox root it belongs to the cloud group, as a
    // local one to its drive. The provider kind is therefore decided before the location.
    const std::string backup = driveRoot() + "/Backup/Work";
    EXPECT_EQ(
        Places::group(CloudRoot::make(CloudProviderKind::other, "X", "/home/ann/CloudStorage/X")),
        PlaceGroup::cloud());
    EXPECT_EQ(Places::group(CloudRoot::make(CloudProviderKind::dropbox, "D", backup)),
              PlaceGroup::cloud());
    EXPECT_EQ(Places::group(CloudRoot::make(CloudProviderKind::local, "Work", backup)),
              PlaceGroup::drive("Backup"));
    EXPECT_EQ(
        Places::group(CloudRoot::make(CloudProviderKind::local, "Docs", "/home/ann/Documents")),
        PlaceGroup::mac());
}

TEST(Places, PlaceGroupEqualityAndHashing) {
    const std::hash<PlaceGroup> hash;
    EXPECT_EQ(PlaceGroup::drive("A"), PlaceGroup::drive("A"));
    // Equal groups must hash alike, or an unordered container would hold the same drive twice.
    EXPECT_EQ(hash(PlaceGroup::drive("A")), hash(PlaceGroup::drive("A")));
    EXPECT_NE(PlaceGroup::drive("A"), PlaceGroup::drive("B"));
    EXPECT_NE(PlaceGroup::cloud(), PlaceGroup::mac());
    // A drive with an empty name is still a drive, so equality has to compare the kind as well as
    // the name.
    EXPECT_NE(PlaceGroup::mac(), PlaceGroup::drive(""));
    EXPECT_EQ(PlaceGroup::cloud(), PlaceGroup::cloud());
    // Unequal values may share a hash by the standard's rules; expecting otherwise here shows that
    // the kind enters it, as neither group has a drive name.
    EXPECT_NE(hash(PlaceGroup::cloud()), hash(PlaceGroup::mac()));
}

TEST(Places, QuickAddsOffersExistingStandardFoldersNotYetAdded) {
    TempTree home;
    const HomeGuard guard(home.root());
    home.folder("Documents");
    home.folder("Desktop");
    // Documents is left out because it is already added, and Pictures because it does not exist
    // yet.
    EXPECT_THAT(Places::quickAdds({home.path("Documents")}), ElementsAre(home.path("Desktop")));
    home.folder("Pictures");
    EXPECT_THAT(Places::quickAdds({}),
                ElementsAre(home.path("Documents"), home.path("Desktop"), home.path("Pictures")));
    // On a desktop in another language the folders are the ones it names.
    home.file(".config/user-dirs.dirs",
              "XDG_DOCUMENTS_DIR=\"$HOME/Documents personnels\"\n"
              "XDG_PICTURES_DIR=\"$HOME/Images\"\n");
    home.folder("Documents personnels");
    home.folder("Images");
    // The old Documents and Pictures folders still exist but are no longer offered, since the
    // names file replaces them. Desktop is missing from that file and keeps its usual name. The
    // file was written after earlier calls, so the names cannot be kept from the first one.
    EXPECT_THAT(Places::quickAdds({}), ElementsAre(home.path("Documents personnels"),
                                                   home.path("Desktop"), home.path("Images")));
}

TEST(Places, MountedDrivesInTheUsersOrder) {
    // Besides the three drives the table holds a mount inside one, the volume root itself, a mount
    // off the drives and a second mount on Disk 2. None of them may add a name.
    const FakeMountTable mounts(
        mountLine(22, "/") + mountLine(40, driveRoot() + "/Disk 10") +
        mountLine(41, driveRoot() + "/Disk 2") + mountLine(42, runDriveRoot() + "/backup") +
        mountLine(43, runDriveRoot() + "/backup/inner") + mountLine(44, driveRoot()) +
        mountLine(45, "/mnt/data") + mountLine(46, driveRoot() + "/Disk 2"));
    // Drives of both roots are sorted together, without regard to case and with digits read as
    // numbers. Plain byte order would give "Disk 10", "Disk 2", "backup", as "1" comes before "2"
    // and capitals before small letters.
    EXPECT_THAT(Places::mountedDrives(mounts), ElementsAre("backup", "Disk 2", "Disk 10"));
    EXPECT_THAT(Places::mountedDrives(FakeMountTable("")), IsEmpty());
    // A mount inside a drive folder whose drive is not mounted is no drive.
    EXPECT_THAT(Places::mountedDrives(FakeMountTable(mountLine(50, driveRoot() + "/Solo/inner"))),
                IsEmpty());
}

// --- cloud-storage discovery ----------------------------------------------------------------

TEST(CloudDiscovery, ClassifiesMountNames) {
    // The order of the checks shows in "Dropbox-Box", which fits two providers and must be
    // Dropbox. "Mybox" keeps box from matching at the end of a word, while Google Drive is found
    // in the middle of a name, with or without the space.
    const std::vector<std::pair<std::string, CloudProviderKind>> cases{
        {"GoogleDrive-ann@example.com", CloudProviderKind::googleDrive},
        {"My Google Drive", CloudProviderKind::googleDrive},
        {"Dropbox", CloudProviderKind::dropbox},
        {"Dropbox-Box", CloudProviderKind::dropbox},
        {"OneDrive-Personal", CloudProviderKind::oneDrive},
        {"ONEDRIVE", CloudProviderKind::oneDrive},
        {"Box-Box", CloudProviderKind::box},
        {"box", CloudProviderKind::box},
        {"Mybox", CloudProviderKind::other},
        {"iCloud Drive", CloudProviderKind::iCloud},
        {"Sync-Work", CloudProviderKind::other},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(CloudDiscovery::classify(name), kind) << name;
}

TEST(CloudDiscovery, FriendlyNames) {
    // The name is split at its first dash. A known provider gets its proper spelling, then a long
    // dash and the rest; an unknown one puts the rest in brackets, so "Sync-Work-Two" becomes
    // "Sync (Work-Two)". With nothing after the dash, "OneDrive-" drops it but "Sync-" stays as it
    // is.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"GoogleDrive-Work", "Google Drive \u2014 Work"},
        {"OneDrive-Personal", "OneDrive \u2014 Personal"},
        {"Dropbox", "Dropbox"},
        {"Box-Box", "Box \u2014 Box"},
        {"box", "Box"},
        {"Mybox", "Mybox"},
        {"Sync-Work", "Sync (Work)"},
        {"Sync", "Sync"},
        {"Sync-", "Sync-"},
        {"-Work", " (Work)"},
        {"OneDrive-", "OneDrive"},
        {"Sync-Work-Two", "Sync (Work-Two)"},
    };
    for (const auto& [mount, expected] : cases) {
        // The kind comes from classify(), so a change to its rules shows up here too.
        EXPECT_EQ(CloudDiscovery::friendlyName(CloudDiscovery::classify(mount), mount), expected)
            << mount;
    }
}

TEST(CloudDiscovery, OwnersAndLiveness) {
    using CloudDiscovery::isLive;
    using CloudDiscovery::providerExtension;
    EXPECT_EQ(providerExtension(std::nullopt), std::nullopt);
    EXPECT_EQ(providerExtension("vendor.app.provider/domain"), "vendor.app.provider");
    // An empty part before the first slash is skipped, so the extension is the part behind it.
    // That differs from " /x" below: its first part is a space, which trims to nothing and ends
    // the search without trying "x".
    EXPECT_EQ(providerExtension("/vendor.app"), "vendor.app");
    EXPECT_EQ(providerExtension("vendor.app"), "vendor.app");
    EXPECT_EQ(providerExtension(" vendor.app /x"), "vendor.app");
    EXPECT_EQ(providerExtension(""), std::nullopt);
    EXPECT_EQ(providerExtension(" /x"), std::nullopt);

    const CloudDiscovery::InstalledSet installed{"vendor.app"};
    // Doubt counts in the folder's favour: an empty installed set means nothing is known, and a
    // missing or empty owner cannot be checked. Just a named owner absent from a filled set makes
    // a mount dead.
    EXPECT_TRUE(isLive("other.app/d", {}));
    EXPECT_TRUE(isLive(std::nullopt, installed));
    EXPECT_TRUE(isLive("", installed));
    EXPECT_TRUE(isLive("vendor.app/d", installed));
    EXPECT_FALSE(isLive("other.app/d", installed));
    // Nothing on this system owns a mount folder.
    EXPECT_THAT(CloudDiscovery::installedProviderExtensions(), IsEmpty());
    EXPECT_EQ(CloudDiscovery::domainID("/"), std::nullopt);
}

TEST(CloudDiscovery, CloudStorageMountsTheirOwnersAllow) {
    TempTree tree;
    const std::string storage = tree.folder("CloudStorage");
    tree.folder("CloudStorage/GoogleDrive-Work");
    tree.folder("CloudStorage/Left-Behind");
    tree.folder("CloudStorage/NoOwner");
    tree.folder("CloudStorage/.hidden");
    tree.file("CloudStorage/plain.txt");
    // The target lies outside the storage folder, and the link still counts as a mount, listed
    // under its own path and not the target's.
    fs::create_directory_symlink(tree.folder("Elsewhere"), tree.path("CloudStorage/Linked"));
    // Supplies the owners, since folders made by a test have none. It captures the tree by
    // reference and must not outlive it.
    const CloudDiscovery::OwnerFunction owner =
        [&](const std::string& folder) -> std::optional<std::string> {
        if (folder == tree.path("CloudStorage/GoogleDrive-Work")) return "vendor.drive/work";
        if (folder == tree.path("CloudStorage/Left-Behind")) return "gone.app/x";
        return std::nullopt;
    };
    const auto live = CloudDiscovery::cloudStorageRoots(storage, {"vendor.drive"}, owner);
    // Left-Behind falls out because its owner, gone.app, is not installed; the hidden folder and
    // the plain file are no mounts at all. The order is left open because a directory listing
    // promises none.
    EXPECT_THAT(
        live,
        UnorderedElementsAre(
            CloudRoot::make(CloudProviderKind::googleDrive, "Google Drive \u2014 Work",
                            tree.path("CloudStorage/GoogleDrive-Work")),
            CloudRoot::make(CloudProviderKind::other, "NoOwner", tree.path("CloudStorage/NoOwner")),
            CloudRoot::make(CloudProviderKind::other, "Linked", tree.path("CloudStorage/Linked"))));
    // Without knowledge of installed providers every folder is offered.
    EXPECT_EQ(CloudDiscovery::cloudStorageRoots(storage, {}, owner).size(), 4u);
    // A home without a storage folder is an ordinary case, so it gives an empty list and not an
    // error.
    EXPECT_THAT(CloudDiscovery::cloudStorageRoots(tree.path("Missing"), {}), IsEmpty());
}

TEST(CloudDiscovery, DropboxPathsFromInfoFile) {
    using CloudDiscovery::dropboxPaths;
    // The personal folder comes first although the text names the business one first. The literal
    // needs its "json" delimiter because the text itself holds a bracket followed by a quote,
    // which would end a plain raw string.
    EXPECT_THAT(
        dropboxPaths(
            R"json({"business": {"path": "/home/a/Dropbox (Acme)"}, "personal": {"path": "/home/a/Dropbox"}})json"),
        ElementsAre("/home/a/Dropbox", "/home/a/Dropbox (Acme)"));
    // Entries are dropped one by one when the path is relative or no string; a relative path would
    // depend on the current folder.
    EXPECT_THAT(dropboxPaths(R"({"personal": {"path": "relative"}, "business": {"path": 3}})"),
                IsEmpty());
    EXPECT_THAT(dropboxPaths("not json"), IsEmpty());
    // Valid JSON that is not an object must be told from one before its keys are looked up.
    EXPECT_THAT(dropboxPaths("[1]"), IsEmpty());
    EXPECT_THAT(dropboxPaths(""), IsEmpty());
}

TEST(CloudDiscovery, DiscoversMountsThenDropboxEachPathOnce) {
    TempTree home;
    home.folder("CloudStorage/GoogleDrive-Work");
    const std::string mounted = home.folder("CloudStorage/Dropbox");
    fs::create_directory_symlink(mounted, home.path("Dropbox"));
    const HomeGuard guard(home.root());
    // ~/Dropbox links to a mount already found: no second place.
    EXPECT_THAT(CloudDiscovery::discoverRoots(),
                UnorderedElementsAre(
                    CloudRoot::make(CloudProviderKind::googleDrive, "Google Drive \u2014 Work",
                                    home.path("CloudStorage/GoogleDrive-Work")),
                    CloudRoot::make(CloudProviderKind::dropbox, "Dropbox", mounted)));

    // The info file names the folders; a named folder that is missing adds nothing.
    fs::remove(home.path("Dropbox"));
    const std::string personal = home.folder("Sync/Dropbox");
    const std::string business = home.folder("Sync/Dropbox (Acme)");
    // The paths are spliced in without JSON escaping, which works as long as the temporary
    // folder's path holds no quote or backslash.
    home.file(".dropbox/info.json", R"({"personal": {"path": ")" + personal +
                                        R"("}, "business": {"path": ")" + business + R"("}})");
    auto roots = CloudDiscovery::discoverRoots();
    // Two mounts and two folders from the info file. It has to stop the test on failure, as the
    // lines below index up to 3.
    ASSERT_EQ(roots.size(), 4u);
    // The mounts take places 0 and 1 in an order of their own, so the Dropbox folders can be
    // checked by position from 2 on.
    EXPECT_EQ(roots[2], CloudRoot::make(CloudProviderKind::dropbox, "Dropbox", personal));
    EXPECT_EQ(roots[3], CloudRoot::make(CloudProviderKind::dropbox, "Dropbox (Acme)", business));

    // Writing the file anew takes both earlier folders out of it, so the two mounts are left.
    home.file(".dropbox/info.json", R"({"personal": {"path": ")" + home.path("Missing") + R"("}})");
    EXPECT_EQ(CloudDiscovery::discoverRoots().size(), 2u);
    // A ~/Dropbox link to a missing folder adds nothing either.
    fs::remove(home.path(".dropbox/info.json"));
    // The link can be made though its target does not exist. With the info file gone, it is the
    // one trace of Dropbox outside the storage folder.
    fs::create_directory_symlink(home.path("Nowhere"), home.path("Dropbox"));
    EXPECT_EQ(CloudDiscovery::discoverRoots().size(), 2u);
}

TEST(CloudDiscovery, NothingToDiscoverInAnEmptyHome) {
    TempTree home;
    const HomeGuard guard(home.root());
    EXPECT_THAT(CloudDiscovery::discoverRoots(), IsEmpty());
}

// --- disk access ----------------------------------------------------------------------------

TEST(DiskAccess, GrantedWhenHomeAndDownloadsCanBeListed) {
    TempTree home;
    {
        const HomeGuard guard(home.root());
        // The home folder can be listed here, but there is no Downloads folder yet, so one of the
        // two is not enough.
        EXPECT_FALSE(DiskAccess::hasFullDiskAccess());
        home.folder("Downloads");
        // The answer changes under the same guard, so it has to be worked out anew on every call.
        EXPECT_TRUE(DiskAccess::hasFullDiskAccess());
    }
    {
        const HomeGuard guard(home.path("missing"));
        EXPECT_FALSE(DiskAccess::hasFullDiskAccess());
    }
    // A plain file takes the folder's name: existing is not enough, it has to be a folder that can
    // be listed.
    home.file("FileHome/Downloads");
    const HomeGuard guard(home.path("FileHome"));
    EXPECT_FALSE(DiskAccess::hasFullDiskAccess());
}

TEST(DiskAccess, TheDownloadsFolderIsTheOneTheDesktopNames) {
    TempTree home;
    const HomeGuard guard(home.root());
    home.file(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    home.folder("Downloads");
    // The usual Downloads folder exists but must not count, because the desktop names another one
    // that is still missing.
    EXPECT_FALSE(DiskAccess::hasFullDiskAccess());
    home.folder("Téléchargements");
    EXPECT_TRUE(DiskAccess::hasFullDiskAccess());
}

TEST(DiskAccess, SettingsAddressIsTheHomeFolder) {
    const std::string& url = DiskAccess::settingsURL();
    ASSERT_TRUE(url.starts_with("file:///")) << url;
    // Comparing addresses shows that one string object is handed out again, which HomeGuard
    // depends on when it calls this first.
    EXPECT_EQ(&url, &DiskAccess::settingsURL());
    // A URL may hold no raw space, so one in the home path has to be escaped.
    EXPECT_EQ(url.find(' '), std::string::npos);
}

}  // namespace
}  // namespace qv
