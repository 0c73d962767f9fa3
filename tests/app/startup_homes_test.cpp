// The real application started on homes that keep it from starting as it was: a full cache, an
// instance folder a start left broken, a blocked or damaged history, a settings folder the user
// may not read. It either runs, or shows one message in words that names the place and what to do
// (its log, read here, says the same while the message is up); it never crashes, and never ends
// without a word.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ApplicationProcess.h"
#include "ControllerHarness.h"
#include "core/DatabaseDamage.h"
#include "core/SmallFileSystem.h"
#include "shell/StartupProblems.h"
#include "storage/Database.h"
#include "support/Path.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds temporary homes with something wrong in them, starts the real application there and reads
// its error output to see whether it runs or explains itself. The process tests break the home
// first and create the ApplicationProcess afterwards, because the process meets the home as it
// stands at launch. Starts that must stop with a message go through expectTold, and pairs of
// launches in one home go through expectTheSecondLaunchToLeaveTheFirstAlone. The last test starts
// no process and asks StartupProblems for its texts directly. The user ID here serves both as the
// owner of prepared files and as the user some launches run as.
constexpr uid_t nobody = 65534;

// A display of its own (Xvfb, drawing with OpenGL through Mesa as a desktop does) while the
// object lives.
class VirtualDisplay {
public:
    // With -displayfd the server picks a free display number itself and writes it to descriptor 1,
    // its standard output, so test runs side by side don't compete for a fixed number.
    VirtualDisplay() {
        server_.setProgram(QStringLiteral("Xvfb"));
        // The server writes its display's number once it takes clients.
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-ac")});
        server_.start();
        server_.waitForStarted();
        // Ending the wait on a stopped server too means a missing or failing Xvfb is noticed at
        // once instead of after the full time limit.
        waitUntil([&] { return server_.canReadLine() || server_.state() != QProcess::Running; });
        // The line holds the bare number: "99" and a line break become ":99". If the server ended
        // without writing, the line is empty and so is the name, which the test checks before it
        // goes on.
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty()) name_ = ":" + number.toStdString();
    }
    ~VirtualDisplay() {
        server_.terminate();
        // The server gets five seconds to end by itself and is killed only after that.
        if (!server_.waitForFinished(5000)) server_.kill();
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":<number>"; empty when the server did not start.
    const std::string& name() const { return name_; }

private:
    QProcess server_;
    std::string name_;
};

// Gives the whole temporary home to `user`, so that the application can run as them.
void giveHomeTo(const TemporaryHome& home, uid_t user) {
    ::chmod(home.root().c_str(), 0755);
    // lchown changes a link itself and not what it points to, so nothing outside the home changes
    // hands. Giving files to another user needs root's rights. ASSERT macros return from the
    // function they stand in, which is why these helpers return void.
    ASSERT_EQ(::lchown(home.root().c_str(), user, user), 0);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.root()))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0);
}

// The owner's number is used for the group as well, so a case sets both with one value.
void own(const std::string& path, uid_t owner, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
    ::chmod(path.c_str(), mode);
}

// The message the application shows, seen in its log while it is still up; every text of
// `expected` is in it, and nothing else stopped the start.
void expectTold(ApplicationProcess& app, const std::vector<std::string>& expected) {
    // The first text is the one waited for, so `expected` must not be empty. The others are looked
    // up right after it appears and have to belong to the same message.
    const QString first = QString::fromStdString(expected.front());
    // An application that has ended also stops the wait, so a crash fails quickly and with its
    // output.
    ASSERT_TRUE(waitUntil([&] { return app.errors().contains(first) || !app.running(); }))
        << app.errors().toStdString();
    // Finding the text isn't enough: a process that logged it and then ended would have left the
    // user without a message on screen.
    EXPECT_TRUE(app.running()) << "ended without the message staying up: "
                               << app.errors().toStdString();
    for (const std::string& text : expected) {
        EXPECT_TRUE(app.errors().contains(QString::fromStdString(text)))
            << "missing: " << text << "\nin: " << app.errors().toStdString();
    }
    // A second occurrence would mean a second message. None at all passes too, since the texts in
    // `expected` already decide what has to be there.
    EXPECT_LE(app.errors().count(QStringLiteral("Wendix can't start")), 1);
    // A logout while the message is up ends it.
    app.process().terminate();
    // terminate() sends SIGTERM, and the application has five seconds to react to it while its
    // message is open.
    EXPECT_TRUE(app.process().waitForFinished(5000));
}

// Paths within a sentence stand in typographic quotes. The shell commands in the messages use
// plain single quotes instead, so their expected texts are built without this helper.
std::string quoted(const std::string& path) {
    return "“" + path + "”";
}

TEST(StartupHomes, AFullCacheTurnsTheShaderCacheOffAndTheWindowsDraw) {
    TemporaryHome home;
    // The cache gets a mount of its own, so it can be filled without touching the disk that holds
    // the rest of the home.
    QV_MOUNT_OR_END(cache, home.path("home/.cache"));
    cache->fill();
    // Declared before the application, the display is destroyed after it, so the windows don't
    // lose their server first.
    const VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no virtual display (Xvfb)";
    // The xcb platform makes Qt open real X11 windows on the display above, so that drawing goes
    // through the graphics driver.
    ApplicationProcess app(
        {.environment = {{"DISPLAY", display.name()}, {"QT_QPA_PLATFORM", "xcb"}}, .user = {}});
    ASSERT_TRUE(applicationStartedUp()) << app.errors().toStdString();
    // Onboarding draws for a while: the driver's cache would have been written by now.
    spin(3s);
    EXPECT_TRUE(app.running()) << app.errors().toStdString();
    // The folder appears twice because the cache folder is also the root of the full mount: once
    // as the cache's place and once as what the disk holds.
    EXPECT_TRUE(app.errors().contains(QString::fromStdString(
        "The graphics driver's shader cache in " + cache->folder() + " is off for this run: the "
        "disk holding " + cache->folder() + " is full.")))
        << app.errors().toStdString();
}

// With no runtime folder in the session, the socket lived with the lock in the cache: a cache or
// a folder there that the instance could not use let a second launch run beside the first and
// clean up the first one's unzipping. Now the second one ends, or says the first one runs.
void expectTheSecondLaunchToLeaveTheFirstAlone(TemporaryHome& home) {
    // Both launches get the same options, so neither can find a runtime folder that the other
    // lacks.
    const ApplicationProcess::Options options{
        .environment = {{"XDG_RUNTIME_DIR", std::nullopt}}, .user = {}};
    ApplicationProcess first(options);
    // The first launch has to be fully up before the second begins, or it would be open which of
    // them is the running instance.
    ASSERT_TRUE(applicationStartedUp()) << first.errors().toStdString();
    // The file is made after the first launch has started, so a clean-up during that start can't
    // have touched it. If it is gone at the end, something later removed it.
    const std::string unzipping =
        home.file("tmp/QuorvantelUnzip-0B7F4A52-5E0C-4C39-9D8A-7C1E2B3A4D5F/Statement.pdf", "%PDF");

    ApplicationProcess second(options);
    EXPECT_TRUE(waitUntil([&] {
        return !second.running() || second.errors().contains(StartupProblems::unreached());
    })) << second.errors().toStdString();
    // A crash would end the wait above as well, so a second launch that ended must have done so
    // normally and with code 0. One that is still running has shown the `unreached` message.
    if (!second.running()) {
        EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process().exitCode(), 0);
    }
    // Half a second more gives a late clean-up by the second launch time to show before the file
    // is checked.
    spin(500ms);
    EXPECT_TRUE(exists(unzipping));
    EXPECT_TRUE(first.running());
}

TEST(StartupHomes, ASecondLaunchBesideABrokenInstanceFolderLeavesTheFirstAlone) {
    struct Case {
        const char* what;
        // Runs on a fresh home before either launch, so both meet the same broken state.
        std::function<void(TemporaryHome&)> breakIt;
    };
    const Case cases[] = {
        {"the instance folder open to others",
         [](TemporaryHome& home) {
             ::chmod(home.folder("home/.cache/Quorvantel/instance").c_str(), 0755);
         }},
        {"the instance folder a link",
         [](TemporaryHome& home) {
             ::chmod(home.folder("elsewhere").c_str(), 0700);
             // The parent folder must exist before a link can be made in it. The link's target is
             // a private folder (0700), so the case turns on the link and not on loose
             // permissions.
             fs::create_directories(home.path("home/.cache/Quorvantel"));
             fs::create_directory_symlink(home.path("elsewhere"),
                                          home.path("home/.cache/Quorvantel/instance"));
         }},
        {"the instance folder another user's",
         [](TemporaryHome& home) {
             // The mode is the private 0700, so what is wrong here is the owner: these launches
             // name no other user to run as.
             own(home.folder("home/.cache/Quorvantel/instance"), nobody, 0700);
         }},
        {"the cache a file",
         [](TemporaryHome& home) {
             // The folder has to go first, because a file can't be written under a name that a
             // folder holds.
             fs::remove_all(home.path("home/.cache"));
             TempTree::writeFile(home.path("home/.cache"), "not a folder");
         }},
    };
    for (const Case& c : cases) {
        // Adds the case's description to failures reported inside the helper, which otherwise
        // point at lines shared by all cases.
        SCOPED_TRACE(c.what);
        TemporaryHome home;
        c.breakIt(home);
        expectTheSecondLaunchToLeaveTheFirstAlone(home);
    }
}

TEST(StartupHomes, ASecondLaunchBesideAReadOnlyCacheLeavesTheFirstAlone) {
    TemporaryHome home;
    QV_MOUNT_OR_END(cache, home.path("home/.cache"));
    // Made read-only before the first launch, so neither launch can create its instance folder or
    // anything else in the cache.
    ASSERT_TRUE(cache->makeReadOnly());
    expectTheSecondLaunchToLeaveTheFirstAlone(home);
}

TEST(StartupHomes, AHomeThatKeepsItFromStartingIsToldWithThePlaceAndWhatToDo) {
    struct Case {
        const char* what;
        // Makes the home so, once it is given to the user the application runs as.
        std::function<void(TemporaryHome&)> prepare;
        // True for the cases about owners and permissions: root passes most permission checks, so
        // the application has to run as an ordinary user to be refused.
        bool asAnotherUser;
        // Gets the paths of the data and settings folders and returns pieces of the expected
        // message. The first piece is the one expectTold waits for.
        std::function<std::vector<std::string>(const std::string& data, const std::string& config)>
            told;
    };
    // Makes a real history with one row in a folder that `nobody` may use, so that only the file's
    // owner or mode, set afterwards by the case, stands in the way. The Database is a temporary
    // and is gone at the end of its statement, before the file is changed. The path is returned so
    // that it can be passed straight to `own`.
    const auto history = [](TemporaryHome& home) {
        own(home.folder("home/.local/share/Quorvantel"), nobody, 0755);
        Database(home.path("home/.local/share/Quorvantel/index.sqlite"))
            .run("INSERT INTO guesses VALUES ('e', 'f', 1)");
        return home.path("home/.local/share/Quorvantel/index.sqlite");
    };
    const Case cases[] = {
        {"the lock file a folder",
         [](TemporaryHome& home) { home.folder("home/.local/share/Quorvantel/instance.lock"); },
         false,
         [](const std::string& data, const std::string&) {
             return std::vector<std::string>{
                 "Wendix can't start: it keeps a lock in " + quoted(data),
                 quoted(data + "/instance.lock") + " is in the way", "Move or rename it"};
         }},
        {"the data folder another user's",
         [](TemporaryHome& home) {
             // Root's folder with mode 0755 can be entered and read by `nobody` but not written,
             // so no lock file can be made in it.
             own(home.folder("home/.local/share/Quorvantel"), 0, 0755);
         },
         true,
         [](const std::string& data, const std::string&) {
             return std::vector<std::string>{
                 "Wendix can't start: it keeps a lock in " + quoted(data),
                 quoted(data) + " belongs to the user root",
                 "sudo chown -R \"$USER\": '" + data + "'"};
         }},
        {"the history a folder",
         [](TemporaryHome& home) { home.folder("home/.local/share/Quorvantel/index.sqlite"); },
         false,
         [](const std::string& data, const std::string&) {
             return std::vector<std::string>{
                 "Wendix can't start: it can't open its filing history, " +
                     quoted(data + "/index.sqlite"),
                 quoted(data + "/index.sqlite") + " is in the way", "Move or rename it"};
         }},
        {"the history unreadable", [&](TemporaryHome& home) { own(history(home), nobody, 0); },
         true,
         [](const std::string& data, const std::string&) {
             // The file belongs to the user who runs the application, so the advice is a chmod,
             // which they can do without root's rights.
             return std::vector<std::string>{
                 "can't open its filing history, " + quoted(data + "/index.sqlite"),
                 "You have no permission to use " + quoted(data + "/index.sqlite"),
                 "chmod u+rwX '" + data + "/index.sqlite'"};
         }},
        {"the history read-only", [&](TemporaryHome& home) { own(history(home), nobody, 0444); },
         true,
         [](const std::string& data, const std::string&) {
             // With 0444 the history could be read but not written. That still counts as not being
             // able to open it, with the same words about permission as for mode 0.
             return std::vector<std::string>{
                 "can't open its filing history, " + quoted(data + "/index.sqlite"),
                 "You have no permission to use " + quoted(data + "/index.sqlite")};
         }},
        {"the history another user's", [&](TemporaryHome& home) { own(history(home), 0, 0644); },
         true,
         [](const std::string& data, const std::string&) {
             // Mode 0644 lets `nobody` read root's file but not write it. The advice is a change
             // of owner, since only the owner or root can change the mode.
             return std::vector<std::string>{
                 "can't open its filing history, " + quoted(data + "/index.sqlite"),
                 quoted(data + "/index.sqlite") + " belongs to the user root", "sudo chown"};
         }},
        {"the settings folder unreadable",
         [](TemporaryHome& home) { own(home.folder("home/.config/Quorvantel"), nobody, 0); },
         true,
         [](const std::string&, const std::string& config) {
             return std::vector<std::string>{
                 "Wendix can't start: it can't read or save its settings in " + quoted(config),
                 "You have no permission to use " + quoted(config),
                 "chmod u+rwX '" + config + "'"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryHome home;
        // The home is handed over before the case prepares it: done the other way round, the walk
        // through the home would overwrite the owners the case has just set.
        if (c.asAnotherUser) giveHomeTo(home, nobody);
        c.prepare(home);
        ApplicationProcess app(
            {.environment = {},
             .user = c.asAnotherUser ? std::optional<uid_t>(nobody) : std::nullopt});
        expectTold(app, c.told(home.path("home/.local/share/Quorvantel"),
                               home.path("home/.config/Quorvantel")));
    }
}

TEST(StartupHomes, AFullDataDiskIsToldWithThePlaceAndWhatToDo) {
    TemporaryHome home;
    QV_MOUNT_OR_END(data, home.path("home/.local/share"));
    // Filled before the launch, so the application finds no room from its first write on.
    data->fill();
    ApplicationProcess app;
    // The mount sits at the parent, so the data folder is one level below its root, and the
    // message names that folder and not the mount.
    const std::string folder = data->folder() + "/Quorvantel";
    expectTold(app, {"Wendix can't start: it can't open its filing history, " +
                         quoted(folder + "/index.sqlite"),
                     "The disk that holds " + quoted(folder) + " is full",
                     "Free some space on it"});
}

// A damaged page in the history: the application starts on a new history with what could be
// read, tells so, and never writes into the damaged file.
TEST(StartupHomes, ADamagedPageInTheHistoryIsSetAsideAndTold) {
    TemporaryHome home;
    const std::string index = home.folder("home/.local/share/Quorvantel") + "/index.sqlite";
    {
        // The inner scope closes this connection before the pages are damaged, so SQLite can't
        // write to the file afterwards.
        Database made(index);
        fillHistory(made, 300);
    }
    damageLeafPages(index, "events", {2});
    // Read after the damage and before the launch: comparing it with the set-aside file shows that
    // not one byte was changed by the application.
    const std::string damaged = readFile(index);

    ApplicationProcess app;
    const QString told = QString::fromStdString(
        "Part of Wendix's filing history was damaged, so it started a new one with everything it "
        "could still read. The damaged history was kept as " + index + ".unreadable.");
    ASSERT_TRUE(waitUntil([&] { return app.errors().contains(told) || !app.running(); }))
        << app.errors().toStdString();
    EXPECT_TRUE(app.running()) << app.errors().toStdString();
    EXPECT_EQ(readFile(index + ".unreadable"), damaged);
    // Opens the new history at the original path while the application is still running, which
    // SQLite allows for several connections.
    Database kept(index);
    const auto filings =
        kept.query("SELECT count(*) FROM events", {},
                   [](const Database::Row& row) { return row.integer(0); });
    // The history was filled with 300, so 251 to 299 pass: a full 300 would mean the damage cost
    // nothing, and 250 or fewer that too much of the readable part was lost.
    EXPECT_GT(filings.front(), 250);
    EXPECT_LT(filings.front(), 300);
}

// The words for each thing in the way, and, where nothing is, for each kind of SQLite's failure.
TEST(StartupProblems, EachBlockerIsToldWithThePlaceAndWhatToDo) {
    using PathAccess::Blocker;
    // The apostrophe is there on purpose: in a sentence the path stands as it is, but in a shell
    // command it would end the single quotes.
    const std::string inHome = Path::homeDirectory() + "/.local/share/Ann's Quorvantel";
    // In the command the apostrophe becomes '\'' : close the quotes, add an escaped apostrophe,
    // open them again. Pasted into a shell, it gives the original path.
    const std::string quotedInHome = Path::homeDirectory() + "/.local/share/Ann'\\''s Quorvantel";
    struct Case {
        // Holds the kind of obstacle, its path and the owner's name, which is filled in only for
        // another user's item.
        PathAccess::Finding blocker;
        std::vector<std::string> told;
    };
    // Another user's item gets two different answers: in the home folder a sudo chown command, and
    // elsewhere, as for /srv/shared, the advice to ask its owner or an administrator.
    const std::vector<Case> cases = {
        {{Blocker::notAFolder, inHome, {}},
         {quoted(inHome) + " is in the way: Wendix needs a folder there",
          "Move or rename it, then start Wendix again."}},
        {{Blocker::notAFile, inHome, {}},
         {quoted(inHome) + " is in the way: Wendix keeps a file of that name there"}},
        {{Blocker::othersItem, inHome, "root"},
         {quoted(inHome) + " belongs to the user root (perhaps Wendix once ran with sudo)",
          "sudo chown -R \"$USER\": '" + quotedInHome + "' — then start Wendix again."}},
        {{Blocker::othersItem, "/srv/shared", "archive"},
         {quoted("/srv/shared") + " belongs to the user archive, and you may not change it",
          "Ask its owner or your administrator to let you use it"}},
        {{Blocker::noPermission, inHome, {}},
         {"You have no permission to use " + quoted(inHome),
          "chmod u+rwX '" + quotedInHome + "' — then start Wendix again."}},
        {{Blocker::readOnlyDisk, inHome, {}},
         {"The disk that holds " + quoted(inHome) + " can only be read. Make it writable"}},
        {{Blocker::diskFull, inHome, {}},
         {"The disk that holds " + quoted(inHome) + " is full. Free some space on it"}},
    };
    for (const Case& c : cases) {
        const std::string told = StartupProblems::explanation(c.blocker).toStdString();
        for (const std::string& text : c.told)
            EXPECT_NE(told.find(text), std::string::npos) << "missing: " << text << "\nin: " << told;
    }
    // A finding with nothing in the way gives no text at all.
    EXPECT_TRUE(StartupProblems::explanation({}).isEmpty());

    TemporaryHome home;
    // Nothing was put in the way at this path, so the words below have to come from SQLite's code.
    const std::string index = home.path("home/index.sqlite");
    // Each failure carries the same SQLite text, so only the code can make the words differ.
    // SQLITE_IOERR_SHMSIZE is an extended code whose low byte is SQLITE_IOERR, which shows that
    // the finer codes are told as a disk error too.
    const std::pair<int, std::string> failures[] = {
        {SQLITE_FULL, "There's no room left for it on its disk. Free some space there"},
        {SQLITE_READONLY, "It can only be read. Make it and its folder writable"},
        {SQLITE_IOERR_SHMSIZE,
         "The disk that holds it reported an error (disk I/O error). Check that disk"},
        {SQLITE_BUSY, "Another program is using it (disk I/O error). Quit that program"},
        {SQLITE_CANTOPEN, "SQLite said: disk I/O error. Check the file and its folder"},
    };
    for (const auto& [code, told] : failures) {
        const std::string text =
            StartupProblems::historyBlocked(index, DBError(DBError::Kind::open, "disk I/O error",
                                                           code))
                .toStdString();
        // The path, a full stop and the explanation have to follow each other directly, so an
        // extra sentence between them would fail here.
        EXPECT_NE(text.find("Wendix can't start: it can't open its filing history, " +
                            quoted(index) + ". " + told),
                  std::string::npos)
            << text;
    }
}

}  // namespace
}  // namespace qv::TestSupport
