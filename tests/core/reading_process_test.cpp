#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

    const std::map<std::string, std::string> seen = confinedShell(
        tree,
        "echo secret=${QV_SECRET_OF_THE_APPLICATION-none}; echo home=${HOME-none}; "
        "echo tmpdir=$TMPDIR; echo pwd=$PWD; echo fds=\" $(ls /proc/self/fd | tr '\\n' ' ')\"; "
        "echo as=$(ulimit -v); echo cpu=$(ulimit -t); echo core=$(ulimit -c); "
        "echo network=$( (echo > /dev/tcp/127.0.0.1/9) 2>&1 | head -1)",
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
        {"-c", "echo \"$TMPDIR\" > \"$0\"; touch \"$TMPDIR/left\"; exec sleep 600", noted},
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
                     application, "signal", std::to_string(helpers.front())});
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
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}

// Everything a job started ends with it: at its deadline, and when the application ends.
TEST(ReadingProcess, AJobsWholeProcessGroupIsKilledAtItsDeadline) {
    TempTree tree;
    const std::string noted = tree.path("pids.txt");
    const DocumentReading::Read<int> run = DocumentReading::runProgram(
        "/bin/bash",
        {"-c", "sleep 600 & echo $! > \"$0\"; (sleep 600 & echo $! >> \"$0\"); exec sleep 600",
         noted},
        {1s, gibibyte}, {}, noted);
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
                         "sleep 600 & echo $! >> \"$0\"; (sleep 600 & echo $! >> \"$0\"); "
                         "echo ready >> \"$0\"; exec sleep 600",
                         noted};
    const std::optional<pid_t> application = ChildProcess::start(request);
    ASSERT_TRUE(application.has_value());
    ASSERT_TRUE(waitUntil([&] {
        return TestSupport::readFile(noted).find("ready") != std::string::npos;
    }));
    std::vector<pid_t> started;
    std::istringstream pids(TestSupport::readFile(noted));
    for (pid_t pid = 0; pids >> pid;) started.push_back(pid);
    ASSERT_EQ(started.size(), 2U);
    for (const pid_t helper : TestSupport::liveChildren(*application)) {
        started.push_back(helper);
        for (const pid_t worker : TestSupport::liveChildren(helper)) started.push_back(worker);
    }
    ::kill(*application, SIGKILL);
    ::waitpid(*application, nullptr, 0);
    for (const pid_t pid : started) EXPECT_TRUE(TestSupport::processEnded(pid)) << pid;
}

// A job that forks without end stops at its process limit. The system holds root to no such
// limit, so as root the job runs as the user nobody.
TEST(ReadingProcess, AJobThatForksWithoutEndStopsAtItsProcessLimit) {
    TempTree tree;
    ::chmod(tree.root().c_str(), 0755);
    const std::string output = tree.file("fork-output.txt", "");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(output.c_str(), 65534, 65534), 0);
    }
    ChildProcess::Request request;
    request.program = QV_READING_JOB_CHILD;
    request.arguments = {"--as-nobody", "30000", output, QV_CONFINED_PROBE, output, "fork", "300"};
    request.captureOutput = true;
    const ChildProcess::Result ran = ChildProcess::run(request);
    ASSERT_TRUE(ran.succeeded()) << ran.output;
    EXPECT_EQ(ran.output, std::to_string(static_cast<int>(Ending::finished)) + " 0\n");
    const std::string forked = valuesIn(output)["fork"];
    ASSERT_FALSE(forked.empty()) << TestSupport::readFile(output);
    EXPECT_GT(std::stoi(forked), 0);
    EXPECT_LE(std::stoi(forked), 64);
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
