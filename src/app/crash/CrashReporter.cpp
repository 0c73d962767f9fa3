#include "crash/CrashReporter.h"

#include <cxxabi.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <typeinfo>

#include "crash/CrashFiles.h"
#include "crash/CrashText.h"
#include "crash/ReportHeader.h"

namespace qv::CrashReporter {
namespace {

// Everything the handlers use lives here, prepared by `install`, so that the signal path never
// allocates. Written only by `install` and by the one thread that claimed the crash.

// The signals caught, in the order their handlers are installed, and the names reports give them.
struct CaughtSignal {
    int number;
    std::string_view name;
};
constexpr CaughtSignal caughtSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},
    {SIGILL, "SIGILL"},   {SIGFPE, "SIGFPE"},   {SIGTRAP, "SIGTRAP"},
};
constexpr std::size_t maxFrames = 128;
constexpr std::size_t maxPrefixLength = 960;
// Reports of one second beyond this many are not written.
constexpr int maxReportsPerSecond = 100;

char pathBuffer[1024];  // the crash folder's path and "/", then the file name and a NUL
std::size_t crashDirLength = 0;
char headerBuffer[512];
std::size_t headerLength = 0;
void* backtraceBuffer[maxFrames];
char digitScratch[24];  // decimal digits, least significant first

char userBuffer[256];
std::string_view userName;  // the login name, taken out of what reports say

// The symbolising writer prints straight to a descriptor; frames go to this in-memory file first
// so that each line can be scrubbed before it reaches the report.
int frameScratch = -1;
char readBuffer[4096];
char lineBuffer[4096];
char scrubbedBuffer[4096];

// The thread that is writing a crash report, 0 while none is.
std::atomic<pid_t> crashingThread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// The stack the signal handler runs on in the main thread, so that a stack overflow still gets
// its report.
alignas(16) char alternateStack[64 * 1024];

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

// A fixed text, written without measuring it at run time.
template <std::size_t N>
void writeStatic(int fd, const char (&text)[N]) {
    writeAll(fd, std::string_view(text, N - 1));
}

// Appends the decimal digits of `value` (0 when it is not positive) to `pathBuffer` at `at`,
// stopping short of the buffer's last byte; returns the position after them.
std::size_t appendDecimal(std::size_t at, long long value) {
    std::size_t count = 0;
    do {
        digitScratch[count++] = static_cast<char>('0' + (value > 0 ? value % 10 : 0));
        value /= 10;
    } while (value > 0 && count < sizeof digitScratch);
    while (count > 0 && at < sizeof pathBuffer - 1) pathBuffer[at++] = digitScratch[--count];
    return at;
}

// Builds "<crash folder>/<seconds>[-<sequence>]<nameEnd>" with a NUL in `pathBuffer`.
void buildPath(std::time_t seconds, int sequence, std::string_view nameEnd) {
    std::size_t at = appendDecimal(crashDirLength, seconds);
    if (sequence > 1 && at < sizeof pathBuffer - 1) {
        pathBuffer[at++] = '-';
        at = appendDecimal(at, sequence);
    }
    for (const char c : nameEnd) {
        if (at < sizeof pathBuffer - 1) pathBuffer[at++] = c;
    }
    pathBuffer[at] = '\0';
}

// Creates a new crash file named by the current second, numbering it when a report of that
// second exists already. Returns its descriptor, or -1 when none could be created.
int createCrashFile(std::string_view nameEnd) {
    const std::time_t now = std::time(nullptr);
    for (int sequence = 1; sequence <= maxReportsPerSecond; ++sequence) {
        buildPath(now, sequence, nameEnd);
        const int fd = ::open(pathBuffer, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void writeStackLine(int fd, std::string_view line) {
    CrashText::BoundedWriter out(scrubbedBuffer, sizeof scrubbedBuffer - 1);
    CrashText::scrubStackLine(line, userName, out);
    scrubbedBuffer[out.size()] = '\n';
    writeAll(fd, std::string_view(scrubbedBuffer, out.size() + 1));
}

// Writes the calling thread's stack, one scrubbed line per frame; returns the number of lines.
// A line longer than the line buffer is cut.
int writeFrames(int fd) {
    const int count = ::backtrace(backtraceBuffer, static_cast<int>(maxFrames));
    if (count <= 0 || frameScratch < 0) return 0;
    if (::ftruncate(frameScratch, 0) != 0 || ::lseek(frameScratch, 0, SEEK_SET) != 0) return 0;
    ::backtrace_symbols_fd(backtraceBuffer, count, frameScratch);
    if (::lseek(frameScratch, 0, SEEK_SET) != 0) return 0;

    int lines = 0;
    std::size_t lineLength = 0;
    for (;;) {
        const ssize_t got = ::read(frameScratch, readBuffer, sizeof readBuffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (const char c : std::string_view(readBuffer, static_cast<std::size_t>(got))) {
            if (c == '\n') {
                writeStackLine(fd, std::string_view(lineBuffer, lineLength));
                ++lines;
                lineLength = 0;
            } else if (lineLength < sizeof lineBuffer) {
                lineBuffer[lineLength++] = c;
            }
        }
    }
    if (lineLength > 0) {
        writeStackLine(fd, std::string_view(lineBuffer, lineLength));
        ++lines;
    }
    return lines;
}

// The name a report gives the signal.
std::string_view signalName(int sig) {
    for (const CaughtSignal& caught : caughtSignals) {
        if (caught.number == sig) return caught.name;
    }
    return "SIGNAL";
}

// True when the calling thread may write the crash report. While another thread writes one, this
// thread waits for good: that thread ends the process when it is done. False when the calling
// thread is itself the one writing (it crashed while doing so), so it must not write again.
bool claimCrash() {
    const pid_t self = ::gettid();
    pid_t writer = 0;
    if (crashingThread.compare_exchange_strong(writer, self)) return true;
    if (writer == self) return false;
    for (;;) ::pause();
}

void restoreDefaultAction(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

void writeSignalReport(int sig) {
    const int fd = createCrashFile(CrashFiles::signalNameEnd);
    if (fd < 0) return;
    writeAll(fd, std::string_view(headerBuffer, headerLength));
    writeStatic(fd, "kind: signal\nsignal: ");
    writeAll(fd, signalName(sig));
    writeStatic(fd, "\n---\n");
    writeFrames(fd);
    ::close(fd);
}

// The caught signal's handler: async-signal-safe calls and the prepared storage only.
void handleSignal(int sig) {
    if (claimCrash()) writeSignalReport(sig);
    // The signal stays blocked until this handler returns; then it arrives again with its default
    // action and ends the process as it would have without the reporter.
    restoreDefaultAction(sig);
    ::raise(sig);
}

// The current exception's reason, scrubbed and kept on one line, or "unknown" for an exception
// that is not a std::exception.
void writeReason(int fd) {
    try {
        throw;
    } catch (const std::exception& error) {
        CrashText::BoundedWriter out(scrubbedBuffer, sizeof scrubbedBuffer);
        CrashText::scrubFreeText(error.what(), userName, out);
        std::replace_if(
            scrubbedBuffer, scrubbedBuffer + out.size(),
            [](char c) { return c == '\n' || c == '\r'; }, ' ');
        writeAll(fd, out.text());
    } catch (...) {
        writeStatic(fd, "unknown");
    }
}

void writeExceptionReport(const std::type_info& type) {
    const int fd = createCrashFile(CrashFiles::exceptionNameEnd);
    if (fd < 0) return;
    writeAll(fd, std::string_view(headerBuffer, headerLength));
    writeStatic(fd, "kind: exception\nname: ");
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    writeAll(fd, demangled != nullptr ? demangled : type.name());
    std::free(demangled);
    writeStatic(fd, "\nreason: ");
    writeReason(fd);
    writeStatic(fd, "\n---\n");
    if (writeFrames(fd) == 0) writeStatic(fd, "\n");
    ::close(fd);
}

[[noreturn]] void handleTerminate() {
    // The abort below reaches the signal handler on this thread, which finds the crash claimed
    // by this thread and so does not report it a second time. Without a current exception
    // (std::terminate called directly) the abort itself is the crash, reported as SIGABRT.
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        if (claimCrash()) writeExceptionReport(*type);
    }
    std::abort();
}

// Keeps the login name where the handlers can read it without allocating; a name too long for
// the buffer is not kept (a cut name would match the wrong text).
void rememberUserName() {
    const std::string name = loginName();
    if (name.size() > sizeof userBuffer) return;
    std::memcpy(userBuffer, name.data(), name.size());
    userName = std::string_view(userBuffer, name.size());
}

}  // namespace

void install() {
    const std::string folder = CrashFiles::crashFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    const std::string prefix = folder + "/";
    crashDirLength = std::min(prefix.size(), maxPrefixLength);
    std::memcpy(pathBuffer, prefix.data(), crashDirLength);

    const std::string header = reportHeader();
    headerLength = std::min(header.size(), sizeof headerBuffer);
    std::memcpy(headerBuffer, header.data(), headerLength);

    rememberUserName();
    frameScratch = ::memfd_create("crash-frames", MFD_CLOEXEC);
    // The first backtrace loads the unwinder, which allocates; here, not in a signal handler.
    ::backtrace(backtraceBuffer, static_cast<int>(maxFrames));

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    installExceptionHandler();

    struct sigaction action {};
    action.sa_handler = handleSignal;
    action.sa_flags = SA_ONSTACK;
    // A second fatal signal while the report is written is held back rather than re-entering the
    // handler; one raised by a fault in this thread then ends the process at once.
    sigemptyset(&action.sa_mask);
    for (const CaughtSignal& caught : caughtSignals) sigaddset(&action.sa_mask, caught.number);
    for (const CaughtSignal& caught : caughtSignals) ::sigaction(caught.number, &action, nullptr);
}

void installExceptionHandler() {
    std::set_terminate(handleTerminate);
}

}  // namespace qv::CrashReporter
