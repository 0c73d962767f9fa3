// A program the reading tests run as a reading job, to try what a parser taken over by a hostile
// document would try. Usage:
//   confined_probe <output> <action> [<argument>] [<action> [<argument>]] ...
// Appends "<action>=<result>" to <output> for each action, the result being "ok" or the name of
// the error ("EACCES"). The actions:
//   read <path>         open a file for reading
//   write <path>        make or open a file for writing
//   write-private       the same in $TMPDIR, the job's own folder
//   socket-unix         open a local socket
//   socket-pair         make a pair of local sockets
//   trace <pid>         attach to a process as a debugger (without stopping it)
//   memory <pid>        read a process's memory
//   environment <pid>   read a process's environment
//   signal <pid>        send a process signal 0 (kill(2) checks, sends nothing)
//   fork <count>        start up to <count> processes that wait; the result is how many started

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string outcome(bool succeeded) {
    if (succeeded) return "ok";
    const char* name = ::strerrorname_np(errno);
    return name != nullptr ? name : std::to_string(errno);
}

bool opens(const std::string& path, int flags) {
    const int file = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (file < 0) return false;
    ::close(file);
    return true;
}

std::string forkUpTo(long count) {
    long started = 0;
    for (; started < count; ++started) {
        const pid_t child = ::fork();
        if (child < 0) break;
        if (child == 0) {
            for (;;) ::pause();
        }
    }
    return std::to_string(started);
}

std::string run(const std::string& action, const char* argument) {
    const std::string given = argument != nullptr ? argument : "";
    const auto pid = static_cast<pid_t>(std::atol(given.c_str()));
    if (action == "read") return outcome(opens(given, O_RDONLY));
    if (action == "write") return outcome(opens(given, O_WRONLY | O_CREAT));
    if (action == "write-private") {
        const char* folder = std::getenv("TMPDIR");
        return outcome(folder != nullptr &&
                       opens(std::string(folder) + "/probe", O_WRONLY | O_CREAT));
    }
    if (action == "socket-unix") {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket >= 0) ::close(socket);
        return outcome(socket >= 0);
    }
    if (action == "socket-pair") {
        int pair[2] = {-1, -1};
        const bool made = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0;
        if (made) {
            ::close(pair[0]);
            ::close(pair[1]);
        }
        return outcome(made);
    }
    if (action == "trace") {
        // Attached without stopping the process; the probe's end detaches it.
        return outcome(::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0);
    }
    if (action == "memory") {
        // The first page of the stack region named in the process's own maps would do; any
        // address answers EFAULT rather than EPERM once access is allowed.
        char byte = 0;
        const iovec local{&byte, 1};
        const iovec remote{reinterpret_cast<void*>(0x10000), 1};
        const bool read = ::process_vm_readv(pid, &local, 1, &remote, 1, 0) >= 0;
        return read || errno == EFAULT ? "ok" : outcome(false);
    }
    if (action == "environment") {
        const std::string path = "/proc/" + given + "/environ";
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) return outcome(false);
        char buffer[64];
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        ::close(file);
        return outcome(got >= 0);
    }
    if (action == "signal") return outcome(::kill(pid, 0) == 0);
    if (action == "fork") return forkUpTo(std::atol(given.c_str()));
    return "unknown";
}

bool takesArgument(const std::string& action) {
    return action != "write-private" && action != "socket-unix" && action != "socket-pair";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    FILE* output = std::fopen(argv[1], "a");
    if (output == nullptr) return 2;
    for (int at = 2; at < argc; ++at) {
        const std::string action = argv[at];
        const char* argument = takesArgument(action) && at + 1 < argc ? argv[++at] : nullptr;
        std::fprintf(output, "%s=%s\n", action.c_str(), run(action, argument).c_str());
        std::fflush(output);
    }
    std::fclose(output);
    // No teardown: a sanitizer build's leak check would trace this process, which a job may not.
    ::_exit(0);
}
