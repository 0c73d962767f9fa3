/*
 * Starts programs through posix_spawn and, for callers that wait, follows them to their end. Both
 * entry points share one spawn step, which prepares arguments, environment, descriptors and signal
 * state before the program begins. The waiting path then reads output until the pipe closes,
 * watches for the exit without collecting it, and reaps last, all under a single deadline. Reaping
 * comes last because an unreaped child keeps its process number, which the kill on time-out relies
 * on.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "support/Deadline.h"
#include "support/FileDescriptor.h"

extern char** environ;

namespace qv::ChildProcess {
namespace {

using Clock = std::chrono::steady_clock;

// Reads standard output until the child closes it or the deadline passes. Returns false on
// the deadline.
bool drainOutput(int pipe, std::string& output, Clock::time_point deadline) {
    std::array<char, 65536> buffer{};
    for (;;) {
        pollfd waiting{pipe, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // Zero means the deadline passed; a poll error ends the reading but counts as in time,
        // leaving awaitExit to decide.
        if (ready <= 0) return ready < 0;
        const ssize_t count = ::read(pipe, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        // End of file comes only once every holder of the write end has closed it, including
        // processes the child started that inherited it.
        if (count <= 0) return true;
        output.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

// Waits for the child to end until the deadline. Returns false on the deadline.
bool awaitExit(pid_t child, Clock::time_point deadline) {
    // A process descriptor turns readable when the child ends, so the poll below wakes at once
    // instead of at intervals.
    FileDescriptor handle(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    for (;;) {
        siginfo_t info{};
        // WNOWAIT leaves the child unreaped for reap(). With WNOHANG a child still running also
        // yields 0, but si_pid then stays 0, hence the second test.
        if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child) {
            return true;
        }
        if (millisecondsUntil(deadline) == 0) return false;
        if (handle.get() >= 0) {
            pollfd waiting{handle.get(), POLLIN, 0};
            ::poll(&waiting, 1, millisecondsUntil(deadline));
        } else {
            // Kernels without process descriptors: look again shortly.
            ::usleep(20000);
        }
    }
}

// Blocks until the child ends, so run() calls it only after seeing the exit or sending SIGKILL. A
// program that ends with exit(3) gives exited and 3; one ended by a signal keeps exitStatus at -1.
Result reap(pid_t child) {
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    Result result;
    if (reaped != child) {
        result.outcome = Outcome::killed;  // reaped by someone else: its status is unknown
    } else if (WIFEXITED(status)) {
        result.outcome = Outcome::exited;
        result.exitStatus = WEXITSTATUS(status);
    } else {
        result.outcome = Outcome::killed;
    }
    return result;
}

// Starts the program with `output` (or the null device) as its standard output; -1 when it
// cannot start.
pid_t spawn(const Request& request, int output) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> environment;
    // A present but empty list still gets its terminator and gives the program an empty
    // environment; only an absent one passes on this process's own.
    if (request.environment) {
        for (const std::string& entry : *request.environment) {
            environment.push_back(const_cast<char*>(entry.c_str()));
        }
        environment.push_back(nullptr);
    }

    // Copies far enough up that placing one at 3, 4, ... can never overwrite another.
    const int firstClosed = STDERR_FILENO + 1 + static_cast<int>(request.descriptors.size());
    std::vector<FileDescriptor> handed;
    for (const int descriptor : request.descriptors) {
        // With two descriptors firstClosed is 3 + 2 = 5, so the copies land at 5 or above while
        // their targets are 3 and 4.
        handed.emplace_back(::fcntl(descriptor, F_DUPFD_CLOEXEC, firstClosed));
        if (!handed.back().valid()) return -1;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        // Actions run in the order added: the pipe must reach standard output before the loop
        // below fills 3, 4, ..., since its own number may be one of those.
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (std::size_t index = 0; index < handed.size(); ++index) {
        // dup2 clears close-on-exec on the target, so the program keeps 3, 4, ... while the copies
        // are closed.
        posix_spawn_file_actions_adddup2(&actions, handed[index].get(),
                                         STDERR_FILENO + 1 + static_cast<int>(index));
    }
    // Descriptors other threads opened without close-on-exec must not reach the program (nor
    // keep its pipes open after it ends).
    posix_spawn_file_actions_addclosefrom_np(&actions, firstClosed);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own lets a time-out end the program together with anything it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default in case
    // this process ignores it.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t nothingBlocked;
    sigemptyset(&nothingBlocked);
    // The signal mask is inherited too; signals blocked in the calling thread would otherwise stay
    // blocked in the program.
    posix_spawnattr_setsigmask(&attributes, &nothingBlocked);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char** const environmentPointers = request.environment ? environment.data() : environ;
    pid_t child = -1;
    const int failure = request.program.find('/') == std::string::npos
                            ? ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(),
                                             environmentPointers)
                            : ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(),
                                            environmentPointers);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failure == 0 ? child : -1;
}

}  // namespace

Result run(const Request& request) {
    int outputPipe[2] = {-1, -1};
    if (request.captureOutput && ::pipe2(outputPipe, O_CLOEXEC) != 0) return {};
    FileDescriptor readEnd(outputPipe[0]);
    FileDescriptor writeEnd(outputPipe[1]);
    const pid_t child = spawn(request, writeEnd.get());
    // While this process holds the write end, the pipe cannot reach end of file and drainOutput
    // would wait until the deadline.
    writeEnd.reset();
    if (child < 0) return {};

    // One deadline covers both reading and waiting: if reading takes 50 of 60 seconds, 10 remain
    // for the exit.
    const Clock::time_point deadline = Clock::now() + request.timeout;
    std::string output;
    bool inTime = !request.captureOutput || drainOutput(readEnd.get(), output, deadline);
    inTime = inTime && awaitExit(child, deadline);
    // The negative number addresses the whole group. Both kills must precede the reap, after which
    // the number could belong to another process.
    if (!inTime) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        reap(child);
        Result result;
        result.outcome = Outcome::timedOut;
        result.output = std::move(output);
        return result;
    }
    Result result = reap(child);
    result.output = std::move(output);
    return result;
}

std::optional<pid_t> start(const Request& request) {
    const pid_t child = spawn(request, -1);
    if (child < 0) return std::nullopt;
    return child;
}

}  // namespace qv::ChildProcess
