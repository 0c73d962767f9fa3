// Crash capture in real forked child processes: each child installs the reporter, crashes for
// real, and the parent reads what it left in the crash folder and how it died.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/EntryNames.h"
#include "core/TempTree.h"
#include "crash/CrashFiles.h"
#include "crash/CrashReporter.h"
#include "crash/ReportHeader.h"

// Named, exported functions (the test links with -rdynamic), so their names show in stack lines.
namespace CrashTest {

// Declared in a named namespace because the reports must show the type as
// "CrashTest::ExportFailure". The inherited constructors pass the message on to what(), and the
// tests expect it as the report's reason.
struct ExportFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The attribute noinline keeps a stack frame of its own for this function; the test that looks for
// "touchForbiddenPage" in the stack lines depends on it.
[[gnu::noinline]] void touchForbiddenPage() {
    // The mapping itself succeeds, but PROT_NONE allows neither reads nor writes, so the store
    // below raises SIGSEGV. Going through volatile keeps the compiler from dropping a store whose
    // value nobody reads.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Touching a mapped page past the end of a file is a bus error.
[[gnu::noinline]] void touchPastEndOfFile() {
    // A writable array, not a string literal, because mkstemp replaces the six X characters in
    // place.
    char name[] = "/tmp/qv-crash-bus-XXXXXX";
    // The new file is empty and stays that way. Its name is removed at once, while the descriptor
    // keeps it usable, so nothing is left in /tmp when the process dies.
    const int fd = ::mkstemp(name);
    ::unlink(name);
    // With a file length of zero the whole page lies past the end, so mapping it works and the
    // first store raises SIGBUS.
    void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Each call takes at least the 512 bytes of its array, so a stack of 8 MiB is used up after at
// most about 16,000 calls, long before depth could overflow an int.
[[gnu::noinline]] int recurseForever(int depth) {
    if (depth < 0) return 0;  // never: only keeps the compiler from seeing endless recursion
    volatile char frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    // Adding to the result after the call keeps this from being a tail call, which an optimizer
    // could turn into a loop that uses no stack. The volatile array has to be read for the same
    // sum.
    return recurseForever(depth + 1) + frame[(depth + 1) % 512];
}

// Kept apart from failUncaught so that the throwing function has its own frame, which the
// exception test expects to find in the stack lines.
[[gnu::noinline]] void throwExportFailure(const std::string& message) {
    throw ExportFailure(message);
}

// An int has no what(), so this gives the reporter an exception with a type name but no reason
// text.
[[gnu::noinline]] void throwNumber() {
    throw 42;
}

// An exception leaving a noexcept function is never caught: the runtime terminates at once.
void failUncaught(const std::string& message) noexcept {
    // Without the noexcept boundary the exception would unwind through runChild into GoogleTest,
    // which by default catches what a test body throws, and the forked child would carry on as a
    // second test run.
    throwExportFailure(message);
}
void failUncaughtWithNumber() noexcept {
    throwNumber();
}

}  // namespace CrashTest

namespace {

namespace fs = std::filesystem;
using qv::TestSupport::readFile;
using qv::TestSupport::TempTree;
using ::testing::HasSubstr;
using ::testing::Not;

std::string executablePath() {
    return fs::read_symlink("/proc/self/exe").string();
}

// A home folder that holds this test program, so every stack line of the program's own frames
// would name it unless the reporter scrubs it.
std::string homeAboveExecutable() {
    // Drops the file name and then its folder: a program at /w/build/tests/app gives /w/build.
    return fs::path(executablePath()).parent_path().parent_path().string();
}

// Looks up the real user id in the password database. An id without an entry, as containers may
// have, gives an empty name, which the exception test allows for.
std::string loginName() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : "";
}

// Every crash happens in a child process, so the signal handlers and environment variables set
// there never reach the test program itself. The parent learns about the crash in two ways: the
// wait status from runChild and the files in the crash folder of this test's own tree.
class CrashCapture : public ::testing::Test {
protected:
    std::string crashFolder() const { return tree.path("data/Quorvantel/crashes"); }

    // Runs `crash` in a forked child that installed the reporter, with the data folder in the
    // test's tree and the home folder above this program. Returns the child's wait status.
    int runChild(const std::function<void()>& crash) const {
        // Output still buffered at the fork would exist in both processes and could be printed
        // twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // Soft and hard limit are both zero, so the deliberate crashes leave no core files
            // behind.
            const rlimit noCoreFile{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCoreFile);
            ::setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
            ::setenv("HOME", homeAboveExecutable().c_str(), 1);
            // Comes after the environment is set, so that folders looked up from here on are the
            // test's, and before crash(), which is not expected to return. If it does return,
            // _exit ends the child without running destructors or exit handlers copied from the
            // parent.
            qv::CrashReporter::install();
            crash();
            ::_exit(0);
        }
        // The raw status goes back to the caller, which must decode it with WIFSIGNALED and
        // WTERMSIG. A crash function that returned shows up as a normal exit with code 0.
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    std::vector<std::string> crashFiles() const { return qv::TestSupport::entryNames(crashFolder()); }

    TempTree tree;
};

// One way to die: the function runs in the child, the signal number is compared with the wait
// status, and the signal name with the text of the report.
struct FatalCase {
    const char* what;
    std::function<void()> crash;
    int signal;
    const char* signalName;
};

// Everything after the header: the lines after the third.
std::string afterHeader(const std::string& report) {
    // Always the start of a line, or npos once the newlines run out. For "a\nb\nc\nkind: x\n" it
    // moves through 2, 4 and 6, and the result is "kind: x\n".
    std::size_t at = 0;
    for (int line = 0; line < 3 && at != std::string::npos; ++line) {
        at = report.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? std::string() : report.substr(at);
}

// The stack lines at the end of a report, after the line "---".
std::vector<std::string> stackLines(const std::string& report) {
    std::vector<std::string> lines;
    const std::size_t separator = report.find("\n---\n");
    if (separator == std::string::npos) return lines;
    // Skips the five characters of the separator, whose first newline still belongs to the line
    // before it.
    std::string rest = report.substr(separator + 5);
    // Each pass takes one line off the front, up to and including its newline. Text after the last
    // newline is not returned, so a report has to end with a newline for its last frame to count.
    for (std::size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1)) {
        lines.push_back(rest.substr(0, end));
    }
    return lines;
}

void expectScrubbedStack(const std::string& report, const std::string& functionName) {
    const std::vector<std::string> lines = stackLines(report);
    ASSERT_FALSE(lines.empty()) << report;
    // The endless recursion leaves thousands of frames, so a report has to stop at a fixed number
    // of lines.
    EXPECT_LE(lines.size(), 128U);
    // A frame the system cannot place is printed as its address alone.
    const std::regex frame(R"((?:[^/ ]*\(.*\))?\[0x[0-9a-f]+\])");
    // The module part may hold neither a slash nor a space: "tool(run+0x1)[0x1]" matches, while
    // "/home/ann/tool(run+0x1)[0x1]" does not.
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, frame)) << line;
    }
    EXPECT_THAT(report, HasSubstr(functionName));
    EXPECT_THAT(report, HasSubstr(fs::path(executablePath()).filename().string() + "("));
}

TEST_F(CrashCapture, EachFatalSignalLeavesOneScrubbedReportAndStillKills) {
    const std::vector<FatalCase> cases = {
        {"a real segmentation fault", CrashTest::touchForbiddenPage, SIGSEGV, "SIGSEGV"},
        {"abort", [] { std::abort(); }, SIGABRT, "SIGABRT"},
        {"a real bus error", CrashTest::touchPastEndOfFile, SIGBUS, "SIGBUS"},
        {"SIGILL", [] { ::raise(SIGILL); }, SIGILL, "SIGILL"},
        {"SIGFPE", [] { ::raise(SIGFPE); }, SIGFPE, "SIGFPE"},
        {"SIGTRAP", [] { ::raise(SIGTRAP); }, SIGTRAP, "SIGTRAP"},
        {"a stack overflow", [] { CrashTest::recurseForever(0); }, SIGSEGV, "SIGSEGV"},
    };
    const std::string home = homeAboveExecutable();
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one tree, so the folder is emptied first; otherwise the check for
        // exactly one file would count earlier cases too.
        fs::remove_all(crashFolder());
        // The seconds in the file name must fall between the two clock readings. Both bounds are
        // inclusive because a crash often starts and ends within the same second.
        const std::time_t before = std::time(nullptr);
        const int status = runChild(c.crash);
        const std::time_t after = std::time(nullptr);

        ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const std::vector<std::string> files = crashFiles();
        ASSERT_EQ(files.size(), 1U);
        std::smatch name;
        ASSERT_TRUE(std::regex_match(files[0], name, std::regex(R"(([0-9]+)-signal\.crash)")))
            << files[0];
        const std::time_t crashedAt = std::stoll(name[1]);
        EXPECT_GE(crashedAt, before);
        EXPECT_LE(crashedAt, after);

        const std::string path = crashFolder() + "/" + files[0];
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask removes the file type bits, leaving the permissions: only the owner may read
        // and write a report.
        EXPECT_EQ(info.st_mode & 0777, 0600U);

        const std::string report = readFile(path);
        // Cutting the part after the header off the end leaves the header alone. It is compared
        // with what reportHeader() returns in this process, so the child must produce the same
        // text while crashing.
        EXPECT_EQ(report.substr(0, report.size() - afterHeader(report).size()),
                  qv::CrashReporter::reportHeader());
        EXPECT_TRUE(afterHeader(report).starts_with(std::string("kind: signal\nsignal: ") +
                                                    c.signalName + "\n---\n"))
            << report;
        expectScrubbedStack(report, "");
        EXPECT_THAT(report, Not(HasSubstr(home)));
    }
}

TEST_F(CrashCapture, TheStackNamesTheFunctionThatCrashed) {
    runChild(CrashTest::touchForbiddenPage);
    const std::vector<std::string> files = crashFiles();
    ASSERT_EQ(files.size(), 1U);
    expectScrubbedStack(readFile(crashFolder() + "/" + files[0]), "touchForbiddenPage");
}

TEST_F(CrashCapture, AnUncaughtExceptionIsReportedOnceWithItsTypeAndScrubbedReason) {
    const std::string home = homeAboveExecutable();
    const std::string user = loginName();
    // Holds one bare path and one quoted path, both with spaces, plus the login name. The bare
    // path has to be scrubbed up to the colon, the quoted one up to its closing quote.
    const std::string message = "cannot write " + home +
                                "/Documents/tax return 2024.pdf: permission denied for " + user +
                                ", see \"" + home + "/My Files/notes.txt\"";
    const std::time_t before = std::time(nullptr);
    const int status = runChild([&] { CrashTest::failUncaught(message); });
    const std::time_t after = std::time(nullptr);

    ASSERT_TRUE(WIFSIGNALED(status));
    // An uncaught exception ends in std::terminate, which aborts. SIGABRT is reported by itself in
    // other cases, so the reporter must not write a second file for this one.
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::vector<std::string> files = crashFiles();
    ASSERT_EQ(files.size(), 1U) << "reported again as the abort that follows";
    std::smatch name;
    ASSERT_TRUE(std::regex_match(files[0], name, std::regex(R"(([0-9]+)-exception\.crash)")));
    EXPECT_GE(std::stoll(name[1]), before);
    EXPECT_LE(std::stoll(name[1]), after);

    const std::string report = readFile(crashFolder() + "/" + files[0]);
    const std::string expectedUser = user.empty() ? "" : "<user>";
    EXPECT_TRUE(afterHeader(report).starts_with(
        "kind: exception\nname: CrashTest::ExportFailure\nreason: cannot write <path>: "
        "permission denied for " +
        expectedUser + ", see \"<path>\"\n---\n"))
        << report;
    expectScrubbedStack(report, "throwExportFailure");
    EXPECT_TRUE(report.ends_with("\n"));
    EXPECT_THAT(report, Not(HasSubstr(home)));
    EXPECT_THAT(report, Not(HasSubstr("tax return")));
}

TEST_F(CrashCapture, AnExceptionOnAnotherThreadIsReportedToo) {
    // The exception kills the whole process from the worker thread, so join() never returns in the
    // child.
    const int status =
        runChild([] { std::thread([] { CrashTest::failUncaught("worker failed"); }).join(); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    const std::vector<std::string> files = crashFiles();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_TRUE(afterHeader(readFile(crashFolder() + "/" + files[0]))
                    .starts_with("kind: exception\nname: CrashTest::ExportFailure\nreason: worker "
                                 "failed\n---\n"));
}

TEST_F(CrashCapture, AnExceptionWithoutAReasonSaysUnknown) {
    runChild(CrashTest::failUncaughtWithNumber);
    const std::vector<std::string> files = crashFiles();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_TRUE(afterHeader(readFile(crashFolder() + "/" + files[0]))
                    .starts_with("kind: exception\nname: int\nreason: unknown\n---\n"));
}

TEST_F(CrashCapture, TerminatingWithoutAnExceptionIsReportedAsTheAbort) {
    // With no exception in flight there is no type or reason to describe, so only the SIGABRT that
    // follows is reported, as a signal.
    const int status = runChild([] { std::terminate(); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    const std::vector<std::string> files = crashFiles();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_TRUE(files[0].ends_with("-signal.crash"));
}

TEST_F(CrashCapture, AReportOfTheSameSecondDoesNotReplaceTheEarlierOne) {
    // Earlier reports for every second the child may crash in.
    fs::create_directories(crashFolder());
    const std::time_t now = std::time(nullptr);
    // Covers now - 1 up to now + 10, which makes 12 files and gives the child about ten seconds to
    // crash in.
    for (std::time_t second = now - 1; second <= now + 10; ++second) {
        TempTree::writeFile(crashFolder() + "/" + std::to_string(second) + "-signal.crash",
                            "earlier report");
    }
    runChild([] { std::abort(); });

    std::vector<std::string> added;
    for (const std::string& file : crashFiles()) {
        const std::string content = readFile(crashFolder() + "/" + file);
        if (content != "earlier report") added.push_back(file);
    }
    ASSERT_EQ(added.size(), 1U);
    // A taken name gets a counter after the seconds, as in 1700000000-2-signal.crash.
    EXPECT_TRUE(std::regex_match(added[0], std::regex(R"([0-9]+-2-signal\.crash)"))) << added[0];
    // The 12 prepared files plus the new one. A replaced report would leave 12.
    EXPECT_EQ(crashFiles().size(), 13U);
}

// SIGTERM is a request to quit and no crash, so it must keep its default effect and leave no file.
TEST_F(CrashCapture, OtherSignalsAreLeftAlone) {
    const int status = runChild([] { ::raise(SIGTERM); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(crashFiles().empty());
}

TEST(ReportHeader, ReadsTheSystemAndTheMachine) {
    struct Case {
        const char* osRelease;
        const char* expected;
    };
    // PRETTY_NAME wins, whether double quoted, single quoted or bare, and escaped quotes inside it
    // are resolved. When it is empty or absent, NAME and VERSION_ID are joined, with "Linux"
    // standing in for a missing NAME.
    const std::vector<Case> cases = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Fedora Linux 40'\n", "Fedora Linux 40"},
        {"PRETTY_NAME=Arch\n", "Arch"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"NAME=Alpine\nVERSION_ID=3.20\nPRETTY_NAME=\n", "Alpine 3.20"},
        {"NAME=Gentoo\n", "Gentoo"},
        {"VERSION_ID=7\n", "Linux 7"},
        {"", "Linux"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv::CrashReporter::systemVersionFrom(c.osRelease), c.expected) << c.osRelease;
    }

    TempTree tree;
    EXPECT_EQ(qv::CrashReporter::hardwareModelFrom(tree.file("model", "ThinkPad X1 Carbon\n")),
              "ThinkPad X1 Carbon");
    // A file with only white space and a file that does not exist both count as an unknown model.
    EXPECT_EQ(qv::CrashReporter::hardwareModelFrom(tree.file("blank", " \n")), "unknown");
    EXPECT_EQ(qv::CrashReporter::hardwareModelFrom(tree.path("missing")), "unknown");

    const std::string header = qv::CrashReporter::reportHeader();
    // Exactly three lines, which is what afterHeader relies on when it skips three newlines.
    EXPECT_EQ(header, "Wendix " + qv::CrashReporter::appVersion() + " (" +
                          qv::CrashReporter::buildNumber() + ")\nthe system " +
                          qv::CrashReporter::systemVersion() + "\n" +
                          qv::CrashReporter::hardwareModel() + "\n");
}

TEST(CrashFileNames, TellTheKindAndTheFailedSends) {
    using namespace qv::CrashFiles;
    EXPECT_EQ(reportKind("1700000000-exception.crash"), "exception");
    EXPECT_EQ(reportKind("1700000000-2-exception.tried1.crash"), "exception");
    EXPECT_EQ(reportKind("1700000000-signal.crash"), "signal");
    // A name that tells no kind counts as a signal.
    EXPECT_EQ(reportKind("anything.crash"), "signal");

    struct Case {
        const char* name;
        int failed;
        const char* withTwo;
    };
    // Only "tried" followed by a number is a count. It is replaced when present and otherwise
    // inserted before ".crash", so "a.tried.crash" has no failed sends and becomes
    // "a.tried.tried2.crash".
    const std::vector<Case> cases = {
        {"1700000000-signal.crash", 0, "1700000000-signal.tried2.crash"},
        {"1700000000-2-exception.tried1.crash", 1, "1700000000-2-exception.tried2.crash"},
        {"a.tried.crash", 0, "a.tried.tried2.crash"},
        {"a.triedx.crash", 0, "a.triedx.tried2.crash"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failedSends(c.name), c.failed) << c.name;
        EXPECT_EQ(withFailedSends(c.name, 2), c.withTwo) << c.name;
    }
}

}  // namespace
