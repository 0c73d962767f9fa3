#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "core/ProcessTree.h"
#include "core/TempTree.h"
#include "core/features_fixtures.h"
#include "platform/ChildProcess.h"
#include "platform/ConfinedProcess.h"
#include "platform/DocumentReading.h"
#include "platform/ReaderProtocol.h"

namespace qv {
namespace {

using DocumentReading::Ending;
using DocumentReading::gibibyte;
using DocumentReading::Limits;
using TestSupport::TempTree;
using namespace std::chrono_literals;

constexpr uid_t nobody = 65534;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSpaceIsLimited = false;
#else
constexpr bool addressSpaceIsLimited = true;
#endif

// --- the messages -------------------------------------------------------------------------------

TEST(ReaderProtocol, JobsAndFramesSurviveTheTripWhole) {
    const ReaderProtocol::Job job{"recognize-text",
                                  1234567890123,
                                  25,
                                  "/tmp/job folder",
                                  {"2000", "", std::string("a\0b", 3), "en-US"}};
    EXPECT_EQ(ReaderProtocol::decodeJob(ReaderProtocol::encodeJob(job)), job);

    const std::string stream = ReaderProtocol::encodeFrame(ReaderProtocol::Tag::text, "page one") +
                               ReaderProtocol::encodeFrame(ReaderProtocol::Tag::values, "") +
                               ReaderProtocol::encodeFrame(ReaderProtocol::Tag::done, "");
    const std::vector<ReaderProtocol::Frame> expected = {{ReaderProtocol::Tag::text, "page one"},
                                                         {ReaderProtocol::Tag::values, ""},
                                                         {ReaderProtocol::Tag::done, ""}};
    EXPECT_EQ(ReaderProtocol::decodeFrames(stream), expected);
}

TEST(ReaderProtocol, CutOrMalformedBytesGiveOnlyWhatIsWhole) {
    const std::string page = ReaderProtocol::encodeFrame(ReaderProtocol::Tag::text, "page one");
    const std::string second = ReaderProtocol::encodeFrame(ReaderProtocol::Tag::text, "page two");
    // A worker killed in the middle of its second frame.
    for (std::size_t cut = 0; cut < second.size(); ++cut) {
        const auto frames = ReaderProtocol::decodeFrames(page + second.substr(0, cut));
        ASSERT_EQ(frames.size(), 1U) << cut;
        EXPECT_EQ(frames.front().payload, "page one");
    }
    EXPECT_TRUE(ReaderProtocol::decodeFrames("X" + page).empty());
    EXPECT_FALSE(ReaderProtocol::decodeFields(std::string("\x05\0\0\0abc", 7)).has_value());
    EXPECT_FALSE(
        ReaderProtocol::decodeJob(ReaderProtocol::encodeFields({"pdf-text", "-1", "5", "/"})));
    EXPECT_FALSE(ReaderProtocol::decodeJob(ReaderProtocol::encodeFields({"pdf-text", "1"})));
    EXPECT_EQ(ReaderProtocol::parseNumber(ReaderProtocol::numberText(0.1 + 0.2)), 0.1 + 0.2);
    EXPECT_FALSE(ReaderProtocol::parseNumber("12px").has_value());
    EXPECT_FALSE(ReaderProtocol::parseInteger("").has_value());
}

// --- the confinement ----------------------------------------------------------------------------

// The `name=value` lines of the file at `path`.
std::map<std::string, std::string> valuesIn(const std::string& path) {
    std::map<std::string, std::string> values;
    std::istringstream lines(TestSupport::readFile(path));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Runs a shell script in the reading process, writing to the one file of the user's it may
// write; its `name=value` lines.
std::map<std::string, std::string> confinedShell(const TempTree& tree, const std::string& script,
                                                 const Limits& limits) {
    const std::string output = tree.path("shell-output.txt");
    const DocumentReading::Read<int> run = DocumentReading::runProgram(
        "/bin/bash", {"-c", "exec > \"$0\" 2>&1; " + script, output}, limits, {}, output);
    EXPECT_EQ(run.ending, Ending::finished);
    EXPECT_EQ(run.value, 0);
    return valuesIn(output);
}

// Runs the probe (tests/core/confined_probe.cpp) with `actions` in the reading process; what
// each action came to.
std::map<std::string, std::string> probe(const TempTree& tree,
                                         const std::vector<std::string>& actions) {
    const std::string output = tree.path("probe-output.txt");
    std::vector<std::string> arguments = {output};
    arguments.insert(arguments.end(), actions.begin(), actions.end());
    const DocumentReading::Read<int> run =
        DocumentReading::runProgram(QV_CONFINED_PROBE, arguments, {30s, gibibyte}, {}, output);
    EXPECT_EQ(run.ending, Ending::finished);
    EXPECT_EQ(run.value, 0);
    return valuesIn(output);
}

// As `probe`, with the job run by an application of its own as the user nobody when this process
// runs as root (which the system holds to no process limit and lets change any file); its folder,
// which it may then reach, is opened to others.
std::map<std::string, std::string> probeAsNobody(const TempTree& tree,
                                                 const std::vector<std::string>& actions) {
    ::chmod(tree.root().c_str(), 0755);
    const std::string output = tree.file("probe-nobody.txt", "");
    if (::geteuid() == 0) {
        EXPECT_EQ(::chown(output.c_str(), nobody, nobody), 0);
    }
    ChildProcess::Request request;
    request.program = QV_READING_JOB_CHILD;
    request.arguments = {"--as-nobody", "30000", output, QV_CONFINED_PROBE, output};
    request.arguments.insert(request.arguments.end(), actions.begin(), actions.end());
    request.captureOutput = true;
    const ChildProcess::Result ran = ChildProcess::run(request);
    EXPECT_TRUE(ran.succeeded()) << ran.output;
    EXPECT_EQ(ran.output, std::to_string(static_cast<int>(Ending::finished)) + " 0\n");
    return valuesIn(output);
}

// True when the kernel confines file access (Landlock).
bool fileAccessIsConfined() {
    return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U) >= 1;
}

// The processes of this process tree that are zombies: ended, not reaped by their parent.
std::vector<pid_t> zombiesBelowThisProcess() {
    const std::vector<pid_t> tree = TestSupport::thisProcessTree();
    std::vector<pid_t> zombies;
    for (const TestSupport::ProcessEntry& process : TestSupport::allProcesses()) {
        if (process.state == 'Z' && std::ranges::find(tree, process.parent) != tree.end()) {
            zombies.push_back(process.pid);
        }
    }
    return zombies;
}

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(ReadingProcess, AJobGetsACleanEnvironmentItsOwnFolderAndLimitsAndNoNetwork) {
    TempTree tree;
    ::setenv("QV_SECRET_OF_THE_APPLICATION", "kept here", 1);
    // Opened without close-on-exec, as a library might, far above what a job is handed.
    const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int leaked = ::fcntl(opened, F_DUPFD, 200);
    ::close(opened);
    ASSERT_GE(leaked, 200);

    // Only the shell's own commands: a job starts no process.
    const std::map<std::string, std::string> seen = confinedShell(
        tree,
        "echo secret=${QV_SECRET_OF_THE_APPLICATION-none}; echo home=${HOME-none}; "
        "echo tmpdir=$TMPDIR; echo pwd=$PWD; fds=(/proc/self/fd/*); echo \"fds= ${fds[*]##*/} \"; "
        "printf as=; ulimit -v; printf cpu=; ulimit -t; printf core=; ulimit -c; "
        "printf network=; echo > /dev/tcp/127.0.0.1/9; exit 0",
        {7s, gibibyte});
    ::close(leaked);
    ::unsetenv("QV_SECRET_OF_THE_APPLICATION");

    EXPECT_EQ(seen.at("secret"), "none");
    EXPECT_EQ(seen.at("home"), "none");
    const std::string folder = seen.at("tmpdir");
    EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("QuorvantelReading-", 0), 0U)
        << folder;
    EXPECT_EQ(seen.at("pwd"), folder);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the job's folder outlived it";
    EXPECT_EQ(seen.at("fds").find(" " + std::to_string(leaked) + " "), std::string::npos)
        << seen.at("fds");
    if (addressSpaceIsLimited) {
        EXPECT_EQ(seen.at("as"), std::to_string(gibibyte / 1024));
    }
    EXPECT_EQ(seen.at("cpu"), "12");  // the deadline and a grace of five seconds
    EXPECT_EQ(seen.at("core"), "0");
    EXPECT_NE(seen.at("network").find("socket: Permission denied"), std::string::npos)
        << seen.at("network");
}

TEST(ReadingProcess, AJobStillRunningAtItsDeadlineIsKilledWithItsFolder) {
    TempTree tree;
    const std::string noted = tree.path("folder.txt");
    const auto started = std::chrono::steady_clock::now();
    const DocumentReading::Read<int> run = DocumentReading::runProgram(
        "/bin/bash",
        {"-c", "echo \"$TMPDIR\" > \"$0\"; : > \"$TMPDIR/left\"; exec sleep 600", noted},
        {300ms, gibibyte}, {}, noted);
    EXPECT_EQ(run.ending, Ending::timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    std::string folder = TestSupport::readFile(noted);
    ASSERT_FALSE(folder.empty());
    folder.pop_back();
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

// A parser taken over reaches nothing of the user's: no file outside what its job is given, no
// socket to the session, no look into or signal to the application or the helper.
TEST(ReadingProcess, AJobReachesNothingOfTheUsersButItsOwnFiles) {
    TempTree tree;
    // As the application makes itself.
    ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0), 0);
    const std::string secret = tree.file("home/.ssh/id_rsa", "the key");
    const std::string planted = tree.folder("home/Documents") + "/planted.pdf";
    const std::string application = std::to_string(::getpid());
    // The helper, started by the first job.
    ASSERT_EQ(probe(tree, {"signal", "0"}).at("signal"), "ok");  // its own group
    const std::vector<pid_t> helpers = TestSupport::liveChildren(::getpid());
    ASSERT_EQ(helpers.size(), 1U);
    std::filesystem::remove(tree.path("probe-output.txt"));

    const std::map<std::string, std::string> seen =
        probe(tree, {"read", secret, "write", planted, "write-private", "socket-unix",
                     "socket-pair", "trace", application, "memory", application, "environment",
                     application, "signal", std::to_string(helpers.front()), "limits",
                     application});
    EXPECT_EQ(seen.at("write-private"), "ok");
    if (fileAccessIsConfined()) {
        EXPECT_EQ(seen.at("read"), "EACCES");
        EXPECT_EQ(seen.at("write"), "EACCES");
        EXPECT_FALSE(std::filesystem::exists(planted));
    }
    EXPECT_EQ(seen.at("socket-unix"), "EACCES");
    EXPECT_EQ(seen.at("socket-pair"), "EACCES");
    EXPECT_EQ(seen.at("trace"), "EPERM");
    EXPECT_EQ(seen.at("memory"), "EPERM");
    EXPECT_NE(seen.at("environment"), "ok");
    EXPECT_EQ(seen.at("signal"), "EPERM");
    EXPECT_EQ(seen.at("limits"), "EPERM");
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}

// Runs the probe with `actions` as this process's user and as nobody (`probeAsNobody`), on the
// files `targets` makes for each (given the user it is for), and expects every action's
// `outcome` from both.
void expectFromBoth(
    const TempTree& tree,
    const std::function<std::vector<std::string>(const std::string& folder, uid_t user)>& targets,
    const std::map<std::string, std::string>& outcomes) {
    for (const bool asNobody : {false, true}) {
        SCOPED_TRACE(asNobody ? "as nobody" : "as this process's user");
        const uid_t user = asNobody && ::geteuid() == 0 ? nobody : ::geteuid();
        const std::vector<std::string> actions =
            targets(tree.folder(asNobody ? "nobody" : "user"), user);
        const std::map<std::string, std::string> seen =
            asNobody ? probeAsNobody(tree, actions) : probe(tree, actions);
        for (const auto& [action, outcome] : outcomes) {
            ASSERT_TRUE(seen.contains(action)) << action;
            EXPECT_EQ(seen.at(action), outcome) << action;
        }
    }
}

// The stat of the file at `path`, which is there.
struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// A parser taken over changes no file's permissions (a private key made readable, the index
// made unreadable), owner, times or extended attributes: not the user's, not its own.
TEST(ReadingProcess, AJobChangesNoFilesPermissionsOwnerTimesOrAttributes) {
    TempTree tree;
    const std::string origin = "https://bank.example/statement";
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    std::vector<std::string> keys;
    std::vector<std::string> indexes;
    const auto targets = [&](const std::string& home, uid_t user) {
        const std::string key = home + "/.ssh/id_rsa";
        const std::string index = home + "/index.sqlite";
        std::filesystem::create_directories(home + "/.ssh");
        TempTree::writeFile(key, "the key");
        TempTree::writeFile(index, "the index");
        EXPECT_EQ(::setxattr(index.c_str(), "user.xdg.origin.url", origin.data(), origin.size(), 0),
                  0);
        // The files are the job's user's own: only the job's confinement keeps it from them.
        for (const std::string& path : {home, home + "/.ssh", key, index}) {
            EXPECT_EQ(::chown(path.c_str(), user, static_cast<gid_t>(-1)), 0);
            EXPECT_EQ(::chmod(path.c_str(), path == key ? 0600 : 0755), 0);
        }
        EXPECT_EQ(::utimensat(AT_FDCWD, index.c_str(), longAgo, 0), 0);
        keys.push_back(key);
        indexes.push_back(index);
        return std::vector<std::string>{"chmod",        key,   "chmod-new",   key,
                                        "chown",        index, "utime",       index,
                                        "setxattr",     index, "setxattr-new", index,
                                        "removexattr", index};
    };
    expectFromBoth(tree, targets,
                   {{"chmod", "EPERM"},
                    {"chmod-new", "ENOSYS"},
                    {"chown", "EPERM"},
                    {"utime", "EPERM"},
                    {"setxattr", "EPERM"},
                    {"setxattr-new", "ENOSYS"},
                    {"removexattr", "EPERM"}});
    for (const std::string& key : keys) EXPECT_EQ(statusOf(key).st_mode & 07777, 0600U) << key;
    for (const std::string& index : indexes) {
        EXPECT_EQ(statusOf(index).st_mtim.tv_sec, longAgo[1].tv_sec) << index;
        std::string value(256, '\0');
        const ssize_t size =
            ::getxattr(index.c_str(), "user.xdg.origin.url", value.data(), value.size());
        value.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
        EXPECT_EQ(value, origin) << index;
    }
}

// A parser taken over reaches no System V shared memory (the X server's copies of the
// application's windows are there, shared with every process of the user), message queue or
// semaphore, and cannot list them in /proc.
TEST(ReadingProcess, AJobReachesNoSystemVIpc) {
    TempTree tree;
    std::vector<int> segments;
    const auto targets = [&](const std::string&, uid_t user) {
        // As the application's window shared with the X server: readable and writable by the user.
        const int segment = ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        EXPECT_GE(segment, 0);
        segments.push_back(segment);
        shmid_ds owner{};
        ::shmctl(segment, IPC_STAT, &owner);
        owner.shm_perm.uid = user;
        EXPECT_EQ(::shmctl(segment, IPC_SET, &owner), 0);
        return std::vector<std::string>{"shm-attach", std::to_string(segment), "shm-make",
                                        "msg-make", "sem-make", "read", "/proc/sysvipc/shm"};
    };
    std::map<std::string, std::string> refused = {
        {"shm-attach", "EPERM"}, {"shm-make", "EPERM"}, {"msg-make", "EPERM"}, {"sem-make", "EPERM"}};
    if (fileAccessIsConfined()) refused["read"] = "EACCES";
    expectFromBoth(tree, targets, refused);
    for (const int segment : segments) ::shmctl(segment, IPC_RMID, nullptr);
}

// A parser taken over changes neither the limits, the priority nor the processors of another
// process of its user (the application, a program the user runs).
TEST(ReadingProcess, AJobChangesNoOtherProcesssLimitsPriorityOrProcessors) {
    TempTree tree;
    std::vector<pid_t> others;
    const auto targets = [&](const std::string&, uid_t user) {
        const pid_t other = ::fork();
        if (other == 0) {
            if (user != ::geteuid() && ::setuid(user) != 0) ::_exit(EXIT_FAILURE);
            ::pause();
            ::_exit(EXIT_SUCCESS);
        }
        EXPECT_GT(other, 0);
        others.push_back(other);
        const std::string pid = std::to_string(other);
        return std::vector<std::string>{"limits", pid, "priority", pid, "affinity", pid};
    };
    expectFromBoth(tree, targets,
                   {{"limits", "EPERM"}, {"priority", "EPERM"}, {"affinity", "EPERM"}});
    for (const pid_t other : others) {
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
    }
}

// A parser taken over runs no code of its own from memory, makes no namespace (user, network,
// through clone or clone3), holds no keys, turns off no address-space randomisation for what it
// runs, and watches none of the user's files.
TEST(ReadingProcess, AJobRunsNoCodeFromMemoryAndMakesNoNamespacesKeysOrWatches) {
    TempTree tree;
    const auto targets = [&](const std::string& home, uid_t user) {
        const std::string documents = home + "/Documents";
        std::filesystem::create_directories(documents);
        EXPECT_EQ(::chown(documents.c_str(), user, static_cast<gid_t>(-1)), 0);
        ::chmod(home.c_str(), 0755);
        // The namespaces last: one that is made would hold the actions after it.
        return std::vector<std::string>{"memfd",           "execveat",       "keyctl",
                                        "add-key",         "personality",    "inotify",
                                        documents,         "fanotify",       "clone3",
                                        "clone-namespace", "network-namespace", "user-namespace"};
    };
    expectFromBoth(tree, targets,
                   {{"memfd", "EPERM"},
                    {"execveat", "EPERM"},
                    {"keyctl", "EPERM"},
                    {"add-key", "EPERM"},
                    {"personality", "EPERM"},
                    {"inotify", "EPERM"},
                    {"fanotify", "EPERM"},
                    {"clone3", "ENOSYS"},
                    {"clone-namespace", "EPERM"},
                    {"network-namespace", "EPERM"},
                    {"user-namespace", "EPERM"}});
}

// A job is one process (and the program it may run), whatever it tries: it starts threads, never
// processes, so its address-space limit holds for all of it.
TEST(ReadingProcess, AJobStartsThreadsButNoProcess) {
    TempTree tree;
    const std::map<std::string, std::string> seen =
        probe(tree, {"thread", "fork-one", "vfork", "fork", "4"});
    EXPECT_EQ(seen.at("thread"), "ok");
    EXPECT_EQ(seen.at("fork-one"), "EPERM");
    EXPECT_EQ(seen.at("vfork"), "EPERM");
    EXPECT_EQ(seen.at("fork"), "0");
}

// In /proc a job sees its own process, and nothing of another: not the command lines of the
// user's programs, not the application's, not the helper's.
TEST(ReadingProcess, AJobSeesOnlyItsOwnProcessInProc) {
    if (!fileAccessIsConfined()) GTEST_SKIP() << "the kernel confines no file access";
    TempTree tree;
    ASSERT_EQ(probe(tree, {"read", "/proc/self/status"}).at("read"), "ok");
    const std::vector<pid_t> helpers = TestSupport::liveChildren(::getpid());
    ASSERT_EQ(helpers.size(), 1U);
    for (const pid_t other : {::getpid(), helpers.front(), 1}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(probe(tree, {"read", "/proc/" + std::to_string(other) + "/cmdline"}).at("read"),
                  "EACCES");
    }
}

// When the helper dies (killed, crashed), every process of the jobs it ran goes with it at once,
// whatever the job's program tried: it started nothing that could outlive it, and it cannot give
// up the signal it gets when its parent ends.
TEST(ReadingProcess, AJobEndsWithinASecondOfItsHelper) {
    TempTree tree;
    const std::string output = tree.path("probe-output.txt");
    auto reading = std::async(std::launch::async, [&] {
        return DocumentReading::runProgram(QV_CONFINED_PROBE,
                                           {output, "fork", "1", "no-parent-death", "wait"},
                                           {60s, gibibyte}, {}, output);
    });
    ASSERT_TRUE(waitUntil([&] {
        return TestSupport::readFile(output).find("no-parent-death=") != std::string::npos;
    }));
    const std::vector<pid_t> helpers = TestSupport::liveChildren(::getpid());
    ASSERT_EQ(helpers.size(), 1U);
    // The helper, the job's worker and its program, whatever else they started.
    const std::vector<pid_t> started = TestSupport::processTree(helpers.front());
    ASSERT_GE(started.size(), 3U);
    ::kill(helpers.front(), SIGKILL);
    for (const pid_t pid : started) {
        EXPECT_TRUE(TestSupport::processEnded(pid, 1s)) << pid << " outlived the helper";
    }
    EXPECT_EQ(valuesIn(output).at("fork"), "0");
    EXPECT_EQ(valuesIn(output).at("no-parent-death"), "EPERM");
    EXPECT_EQ(reading.get().ending, Ending::failed);
    // Whatever outlived it does not outlive the test.
    for (const pid_t pid : started) ::kill(pid, SIGKILL);
}

// Everything of a job ends with it: at its deadline, and when the application ends. A job is its
// worker and the program it runs, which can start no process of its own.
TEST(ReadingProcess, AJobsWholeProcessGroupIsKilledAtItsDeadline) {
    TempTree tree;
    const std::string noted = tree.path("pids.txt");
    const DocumentReading::Read<int> run = DocumentReading::runProgram(
        "/bin/bash", {"-c", "echo $$ $PPID > \"$0\"; exec sleep 600", noted}, {1s, gibibyte}, {},
        noted);
    EXPECT_EQ(run.ending, Ending::timedOut);
    std::istringstream pids(TestSupport::readFile(noted));
    int count = 0;
    for (pid_t pid = 0; pids >> pid; ++count) {
        EXPECT_TRUE(TestSupport::processEnded(pid)) << pid << " outlived its job";
    }
    EXPECT_EQ(count, 2);
}

TEST(ReadingProcess, NothingAJobStartedOutlivesTheApplication) {
    TempTree tree;
    const std::string noted = tree.path("pids.txt");
    ChildProcess::Request request;
    request.program = QV_READING_JOB_CHILD;
    // The job's folder, which the application killed cannot remove, lies in the test's own.
    request.environment = {"PATH=/usr/bin:/bin", "TMPDIR=" + tree.folder("tmp")};
    request.arguments = {"60000", noted, "/bin/bash", "-c",
                         "echo $$ >> \"$0\"; echo ready >> \"$0\"; exec sleep 600", noted};
    const std::optional<pid_t> application = ChildProcess::start(request);
    ASSERT_TRUE(application.has_value());
    ASSERT_TRUE(waitUntil([&] {
        return TestSupport::readFile(noted).find("ready") != std::string::npos;
    }));
    std::vector<pid_t> started;
    std::istringstream pids(TestSupport::readFile(noted));
    for (pid_t pid = 0; pids >> pid;) started.push_back(pid);
    ASSERT_EQ(started.size(), 1U);
    for (const pid_t helper : TestSupport::liveChildren(*application)) {
        started.push_back(helper);
        for (const pid_t worker : TestSupport::liveChildren(helper)) started.push_back(worker);
    }
    ::kill(*application, SIGKILL);
    ::waitpid(*application, nullptr, 0);
    for (const pid_t pid : started) EXPECT_TRUE(TestSupport::processEnded(pid)) << pid;
}

// A job that starts threads without end stops at its task limit. The system holds root to no
// such limit, so as root the job runs as the user nobody.
TEST(ReadingProcess, AJobThatStartsThreadsWithoutEndStopsAtItsTaskLimit) {
    TempTree tree;
    const std::map<std::string, std::string> seen =
        probeAsNobody(tree, {"fork", "300", "threads", "300"});
    ASSERT_FALSE(seen.at("threads").empty());
    EXPECT_GT(std::stoi(seen.at("threads")), 0);
    EXPECT_LE(std::stoi(seen.at("threads")), 64);
    EXPECT_EQ(seen.at("fork"), "0");
}

// A finished worker is reaped at once, not when the next job comes.
TEST(ReadingProcess, AFinishedWorkerLeavesNoZombie) {
    TempTree tree;
    const std::string letter =
        tree.file("letter.pdf", TestSupport::pdfWithPages({{"Dear Mr Okafor,"}}));
    ASSERT_EQ(DocumentReading::pdfPageTexts(letter, 2, 2000).ending, Ending::finished);
    EXPECT_TRUE(waitUntil([] { return zombiesBelowThisProcess().empty(); }))
        << zombiesBelowThisProcess().size() << " zombies";
}

TEST(ReadingProcess, AWorkerKilledBySignalFailsOnlyItsOwnJob) {
    TempTree tree;
    // Text extraction of this page takes seconds: long enough to find the worker and kill it
    // with the signal a picture truncated under libvips' feet delivers.
    const std::string slow = tree.file(
        "scattered.pdf", TestSupport::pdfWithContents({TestSupport::scatteredWordsContent(20000)}));
    auto reading = std::async(std::launch::async, [&] {
        return DocumentReading::pdfPageTexts(slow, 1, 2000, {60s, gibibyte});
    });
    const std::optional<pid_t> worker = TestSupport::awaitProcessWithFileOpen(slow, 30s);
    ASSERT_TRUE(worker.has_value());
    ::kill(*worker, SIGBUS);
    const DocumentReading::Read<std::vector<std::string>> read = reading.get();
    EXPECT_EQ(read.ending, Ending::failed);
    EXPECT_TRUE(read.value.empty());

    const std::string letter =
        tree.file("letter.pdf", TestSupport::pdfWithPages({{"Dear Mr Okafor,"}}));
    const auto next = DocumentReading::pdfPageTexts(letter, 2, 2000);
    EXPECT_EQ(next.ending, Ending::finished);
    ASSERT_EQ(next.value.size(), 1U);
    EXPECT_NE(next.value.front().find("Okafor"), std::string::npos);
}

TEST(ReadingProcess, AHelperThatDiedIsStartedAgain) {
    TempTree tree;
    const std::string letter =
        tree.file("letter.pdf", TestSupport::pdfWithPages({{"Dear Mr Okafor,"}}));
    ASSERT_EQ(DocumentReading::pdfPageTexts(letter, 2, 2000).ending, Ending::finished);
    const std::vector<pid_t> helpers = TestSupport::liveChildren(::getpid());
    ASSERT_EQ(helpers.size(), 1U);
    // The worker forked ahead of the next job.
    std::vector<pid_t> spares;
    for (int look = 0; spares.empty() && look < 1000; ++look) {
        std::this_thread::sleep_for(10ms);
        spares = TestSupport::liveChildren(helpers.front());
    }
    ASSERT_FALSE(spares.empty());
    ::kill(helpers.front(), SIGKILL);

    const auto read = DocumentReading::pdfPageTexts(letter, 2, 2000);
    EXPECT_EQ(read.ending, Ending::finished);
    EXPECT_EQ(read.value.size(), 1U);
    const std::vector<pid_t> now = TestSupport::liveChildren(::getpid());
    ASSERT_EQ(now.size(), 1U);
    EXPECT_NE(now.front(), helpers.front());
    // The old helper's waiting workers died with it.
    for (const pid_t spare : spares) EXPECT_TRUE(TestSupport::processEnded(spare)) << spare;
}

// Stops the helpers this process started and waits until they are gone.
void stopHelpers() {
    for (const pid_t helper : TestSupport::liveChildren(::getpid())) {
        ::kill(helper, SIGKILL);
        ASSERT_TRUE(TestSupport::processEnded(helper)) << helper;
    }
}

// The helper's spare worker, once it forked one (it has loaded its libraries by then).
std::vector<pid_t> awaitSpare(pid_t helper) {
    std::vector<pid_t> spares;
    for (int look = 0; spares.empty() && look < 3000; ++look) {
        std::this_thread::sleep_for(10ms);
        spares = TestSupport::liveChildren(helper);
    }
    return spares;
}

TEST(ReadingProcess, AHelperStartedAheadLoadsWithoutAJobAndTakesTheFirstOne) {
    stopHelpers();
    ASSERT_TRUE(TestSupport::liveChildren(::getpid()).empty());

    // Also after a helper that ended, as the one stopped above.
    ASSERT_TRUE(ConfinedProcess::startHelper());
    const std::vector<pid_t> helpers = TestSupport::liveChildren(::getpid());
    ASSERT_EQ(helpers.size(), 1U);
    EXPECT_FALSE(awaitSpare(helpers.front()).empty());
    // A helper that runs is not started again, by a second call or by the first job.
    ASSERT_TRUE(ConfinedProcess::startHelper());
    EXPECT_EQ(TestSupport::liveChildren(::getpid()), helpers);
    TempTree tree;
    const auto read = DocumentReading::pdfPageTexts(
        tree.file("letter.pdf", TestSupport::pdfWithPages({{"Dear Mr Okafor,"}})), 2, 2000);
    EXPECT_EQ(read.ending, Ending::finished);
    EXPECT_EQ(TestSupport::liveChildren(::getpid()), helpers);
}

TEST(ReadingProcess, AHelperProgramThatIsNotThereIsNoHelper) {
    const std::optional<std::string> built = ConfinedProcess::program();
    ASSERT_TRUE(built.has_value());
    ConfinedProcess::setProgram("/nonexistent/quorvantel-reader");
    EXPECT_FALSE(ConfinedProcess::program().has_value());
    ConfinedProcess::setProgram(*built);
    EXPECT_EQ(ConfinedProcess::program(), built);
}

// --- thumbnails ---------------------------------------------------------------------------------

TEST(ReadingProcess, AThumbnailFitsItsBoxKeepingTheProportions) {
    TempTree tree;
    // pdfWithPages draws US Letter pages (612 x 792 points): portrait, height-bound.
    const std::string letter =
        tree.file("letter.pdf", TestSupport::pdfWithPages({{"Dear Mr Okafor,"}}));
    const std::string photo = tree.path("photo.png");
    ASSERT_TRUE(TestSupport::blankPng(photo, 400, 300));
    const std::string text = tree.file("notes.txt", "not a picture");
    struct Case {
        std::string path;
        int maxWidth, maxHeight;
        std::optional<std::pair<int, int>> size;
        std::uint8_t red;  // of the top left pixel
    };
    const Case cases[] = {
        {letter, 300, 200, std::pair{155, 200}, 255},
        {letter, 100, 1000, std::pair{100, 129}, 255},
        {photo, 100, 100, std::pair{100, 75}, 200},
        {photo, 1000, 1000, std::pair{400, 300}, 200},  // never enlarged
        {text, 100, 100, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto read = DocumentReading::thumbnail(c.path, c.maxWidth, c.maxHeight);
        SCOPED_TRACE(c.path + " in " + std::to_string(c.maxWidth) + "x" +
                     std::to_string(c.maxHeight));
        if (!c.size) {
            EXPECT_FALSE(read.value.has_value());
            continue;
        }
        EXPECT_EQ(read.ending, Ending::finished);
        ASSERT_TRUE(read.value.has_value());
        const RgbaImage& image = *read.value;
        EXPECT_NEAR(image.width, c.size->first, 1);
        EXPECT_NEAR(image.height, c.size->second, 1);
        EXPECT_LE(image.width, c.maxWidth);
        EXPECT_LE(image.height, c.maxHeight);
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width * image.height * 4));
        EXPECT_EQ(image.pixels[0], c.red);
        EXPECT_EQ(image.pixels[3], 255);  // opaque
    }
}

// A PNG whose header announces `width` x `height` pixels, with no pixels behind it.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string typed = type + data;
        const auto crc = static_cast<std::uint32_t>(::crc32(
            0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
        return bigEndian(static_cast<std::uint32_t>(data.size())) + typed + bigEndian(crc);
    };
    // 8-bit RGB, deflate, no interlacing.
    const std::string header =
        bigEndian(width) + bigEndian(height) + std::string("\x08\x02\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", "");
}

TEST(ReadingProcess, AHostileDocumentGivesNoThumbnailAndTheNextOneIsDrawn) {
    TempTree tree;
    const std::string letter =
        tree.file("letter.pdf", TestSupport::pdfWithPages({{"Dear Mr Okafor,"}}));
    // Twenty thousand pixels square: more than the pixel cap.
    const std::string forged = tree.file("forged.png", pngHeaderOnly(20000, 20000));
    const auto refused = DocumentReading::thumbnail(forged, 200, 200);
    EXPECT_EQ(refused.ending, Ending::failed);
    EXPECT_FALSE(refused.value.has_value());
    if (addressSpaceIsLimited) {
        // Half a gigabyte of text squeezed into a few hundred kilobytes.
        const std::string bomb =
            tree.file("bomb.pdf", TestSupport::inflatingPdf(std::size_t{512} << 20));
        const auto exhausted =
            DocumentReading::thumbnail(bomb, 200, 200, {10s, std::uint64_t{256} << 20});
        EXPECT_NE(exhausted.ending, Ending::finished);
        EXPECT_FALSE(exhausted.value.has_value());
    }
    const auto next = DocumentReading::thumbnail(letter, 200, 200);
    EXPECT_EQ(next.ending, Ending::finished);
    EXPECT_TRUE(next.value.has_value());
}

// --- hostile documents --------------------------------------------------------------------------

TEST(ReadingProcess, AHostilePageEndsAtTheDeadlineKeepingThePagesBeforeIt) {
    TempTree tree;
    // One page of tens of thousands of individually placed words: poppler needs seconds for it
    // (the larger such pages take minutes and hundreds of megabytes).
    const std::string scattered = tree.file(
        "Statement.pdf",
        TestSupport::pdfWithContents({TestSupport::linesContent({"Harbour Mutual Bank statement"}),
                                  TestSupport::scatteredWordsContent(20000)}));
    const auto started = std::chrono::steady_clock::now();
    const auto read = DocumentReading::pdfPageTexts(scattered, 2, 2000, {1s, gibibyte});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_EQ(read.ending, Ending::timedOut);
    ASSERT_EQ(read.value.size(), 1U);
    EXPECT_NE(read.value.front().find("Harbour Mutual Bank"), std::string::npos);
}

TEST(ReadingProcess, ADocumentThatNeedsMoreMemoryThanItsLimitGivesNothing) {
    if (!addressSpaceIsLimited) {
        GTEST_SKIP() << "the address sanitizer's shadow memory leaves no room for the limit";
    }
    TempTree tree;
    const Limits tight{60s, std::uint64_t{256} << 20};
    const std::string letter =
        tree.file("letter.pdf", TestSupport::pdfWithPages({{"Dear Mr Okafor,"}}));
    const auto fits = DocumentReading::pdfPageTexts(letter, 2, 2000, tight);
    EXPECT_EQ(fits.ending, Ending::finished);
    EXPECT_EQ(fits.value.size(), 1U);

    // Half a gigabyte of text squeezed into a few hundred kilobytes.
    const std::string bomb = tree.file("bomb.pdf", TestSupport::inflatingPdf(std::size_t{512} << 20));
    const auto started = std::chrono::steady_clock::now();
    const auto read = DocumentReading::pdfPageTexts(bomb, 2, 2000, tight);
    EXPECT_EQ(read.ending, Ending::failed);
    EXPECT_TRUE(read.value.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
}

}  // namespace
}  // namespace qv
