// What keeps the user from a folder or a file, found on real folders: as the user "nobody" where
// permissions decide (the tests run as root, who passes everywhere), and on small file systems of
// their own that are full or read-only.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/SmallFileSystem.h"
#include "core/TempTree.h"
#include "core/Unprivileged.h"
#include "platform/PathAccess.h"

namespace qv {
namespace PathAccess {

// Checks which obstacle a path lookup names and at which path, on folders made for the purpose.
// The first test builds its tree as root, giving items to nobody or to root, and then runs a table
// of lookups unprivileged. The second mounts two small file systems and asks again once one is
// filled and the other made read-only. A default Finding stands for no obstacle, and the printer
// here makes a failed comparison of two findings readable.
void PrintTo(const Finding& finding, std::ostream* out) {
    *out << "{blocker " << static_cast<int>(finding.blocker) << ", at \"" << finding.at
         << "\", owner \"" << finding.owner << "\"}";
}

}  // namespace PathAccess

namespace {

using PathAccess::Blocker;
using PathAccess::Finding;
using PathAccess::Use;
using TestSupport::TempTree;

// Owner of the "own" items below, so runUnprivileged has to run as this same user for those rows
// to hold.
constexpr uid_t nobody = 65534;

TEST(PathAccess, WhatKeepsTheUserFromAFolderOrAFileIsNamedWithItsPlace) {
    TempTree tree;
    ::chmod(tree.root().c_str(), 0755);
    // Giving an item to another user takes root, so this must run before the switch to the
    // unprivileged user. The explicit chmod sets the exact bits, free of the umask.
    const auto item = [&](const std::string& relative, bool folder, uid_t owner, mode_t mode) {
        const std::string path = folder ? tree.folder(relative) : tree.file(relative, "{}");
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        ::chmod(path.c_str(), mode);
        return path;
    };
    const std::string own = item("own", true, nobody, 0755);
    item("own/settings.json", false, nobody, 0644);
    // Mode 0 shuts out even the owner, so the finding is noPermission with an empty owner, not
    // othersItem.
    item("own/sealed.sqlite", false, nobody, 0);
    item("own/readonly.sqlite", false, nobody, 0444);
    // Mode 0644 lets nobody read root's file but not write it, so the write lookup has to name
    // root as the owner.
    item("own/theirs.sqlite", false, 0, 0644);
    item("own/index.sqlite", true, nobody, 0755);
    item("own/in-place", false, nobody, 0644);
    std::filesystem::create_symlink(tree.path("nowhere"), tree.path("own/dangling"));
    // Without search permission nothing inside can be looked up, so the rows for paths below it
    // also expect the finding at this folder.
    const std::string locked = item("locked", true, nobody, 0);
    const std::string theirs = item("theirs", true, 0, 0755);

    struct Case {
        std::string what;
        std::function<Finding()> find;
        Finding expected;
    };
    // The path is copied into the inner function: arguments such as own + "/missing/deeper" are
    // temporaries, gone long before the lookup runs.
    const auto folder = [](const std::string& path) {
        return [path] { return PathAccess::folderForFiles(path); };
    };
    const auto file = [](const std::string& path, Use use) {
        return [path, use] { return PathAccess::fileFor(path, use); };
    };
    const std::vector<Case> cases = {
        {"the user's own folder", folder(own), {}},
        {"a missing folder below it", folder(own + "/missing/deeper"), {}},
        {"a folder below a file", folder(own + "/in-place/sub"),
         {Blocker::notAFolder, own + "/in-place", {}}},
        {"a link to nothing", folder(own + "/dangling"),
         {Blocker::notAFolder, own + "/dangling", {}}},
        {"a folder the user shut", folder(locked), {Blocker::noPermission, locked, {}}},
        {"a folder inside it", folder(locked + "/inner"), {Blocker::noPermission, locked, {}}},
        {"another user's folder", folder(theirs), {Blocker::othersItem, theirs, "root"}},
        {"a missing folder in it", folder(theirs + "/missing"),
         {Blocker::othersItem, theirs, "root"}},
        {"a file to read", file(own + "/settings.json", Use::read), {}},
        {"a missing file", file(own + "/missing.json", Use::readWrite), {}},
        {"a file the user shut", file(own + "/sealed.sqlite", Use::read),
         {Blocker::noPermission, own + "/sealed.sqlite", {}}},
        {"a read-only file to read", file(own + "/readonly.sqlite", Use::read), {}},
        {"a read-only file to write", file(own + "/readonly.sqlite", Use::readWrite),
         {Blocker::noPermission, own + "/readonly.sqlite", {}}},
        {"another user's file to write", file(own + "/theirs.sqlite", Use::readWrite),
         {Blocker::othersItem, own + "/theirs.sqlite", "root"}},
        {"a folder where a file belongs", file(own + "/index.sqlite", Use::readWrite),
         {Blocker::notAFile, own + "/index.sqlite", {}}},
        {"a file in a shut folder", file(locked + "/settings.json", Use::read),
         {Blocker::noPermission, locked, {}}},
    };
    // Building the table as root made no lookup yet. Each find() runs here, under the user whose
    // permissions are in question.
    TestSupport::runUnprivileged([&] {
        for (const Case& c : cases) {
            const Finding found = c.find();
            EXPECT_EQ(found.blocker, c.expected.blocker) << c.what;
            EXPECT_EQ(found.at, c.expected.at) << c.what;
            EXPECT_EQ(found.owner, c.expected.owner) << c.what;
        }
    });
    ::chmod(locked.c_str(), 0755);
}

TEST(PathAccess, AFullOrReadOnlyDiskIsNamedByTheFolderOnIt) {
    TempTree tree;
    QV_MOUNT_OR_END(full, tree.path("full"), 4 << 20);
    // The same folder passes while it has room, so the later diskFull comes from the filling and
    // not from the mount.
    EXPECT_EQ(PathAccess::folderForFiles(full->folder()), Finding{});
    full->fill();
    // The missing folder is measured on the file system that would hold it, so the answer is 0
    // bytes.
    EXPECT_EQ(PathAccess::availableBytes(full->folder() + "/missing"), 0U);
    EXPECT_EQ(PathAccess::folderForFiles(full->folder() + "/Quorvantel"),
              (Finding{Blocker::diskFull, full->folder(), {}}));
    // The filler file itself exists, yet the finding points to the folder on the full disk, not to
    // the file.
    EXPECT_EQ(PathAccess::fileFor(full->folder() + "/filler", Use::readWrite),
              (Finding{Blocker::diskFull, full->folder(), {}}));

    QV_MOUNT_OR_END(readOnly, tree.path("read-only"));
    // Has to exist before makeReadOnly(), since nothing can be made on the disk afterwards.
    tree.folder("read-only/Quorvantel");
    ASSERT_TRUE(readOnly->makeReadOnly());
    EXPECT_EQ(PathAccess::folderForFiles(readOnly->folder() + "/Quorvantel"),
              (Finding{Blocker::readOnlyDisk, readOnly->folder() + "/Quorvantel", {}}));
    EXPECT_EQ(PathAccess::folderForFiles(readOnly->folder() + "/Quorvantel/missing"),
              (Finding{Blocker::readOnlyDisk, readOnly->folder() + "/Quorvantel", {}}));
}

}  // namespace
}  // namespace qv
