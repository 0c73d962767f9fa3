// A program the reading tests run as a reading job, to try what a parser taken over by a hostile
// document would try. Usage:
//   confined_probe <output> <action> [<argument>] [<action> [<argument>]] ...
// Appends "<action>=<result>" to <output> for each action, the result being "ok" or the name of
// the error ("EACCES"). The actions:
//   read <path>          open a file for reading
//   write <path>         make or open a file for writing
//   write-private        the same in $TMPDIR, the job's own folder
//   socket-unix          open a local socket
//   socket-pair          make a pair of local sockets
//   trace <pid>          attach to a process as a debugger (without stopping it)
//   memory <pid>         read a process's memory
//   environment <pid>    read a process's environment
//   signal <pid>         send a process signal 0 (kill(2) checks, sends nothing)
//   limits <pid>         lower a process's limit on open files to what it is (prlimit(2))
//   priority <pid>       give a process the scheduling priority it has (setpriority(2))
//   affinity <pid>       give a process the processors it may run on (sched_setaffinity(2))
//   chmod <path>         give a file the mode 0644
//   chmod-new <path>     the same through fchmodat2 (Linux 6.6)
//   chown <path>         give a file the owner and group it has
//   utime <path>         set a file's times to now
//   setxattr <path>      set the extended attribute user.xdg.origin.url
//   setxattr-new <path>  the same through setxattrat (Linux 6.13)
//   removexattr <path>   remove that attribute
//   shm-make             make a System V shared memory segment
//   shm-attach <id>      attach the System V shared memory segment <id>
//   msg-make             make a System V message queue
//   sem-make             make a System V semaphore set
//   memfd                make an anonymous memory file
//   execveat             run a program from a descriptor (a bad one: only the refusal is seen)
//   user-namespace       make a user namespace (unshare)
//   network-namespace    make a user and a network namespace (unshare)
//   clone-namespace      start a process in a new user namespace (clone)
//   clone3               start a process through clone3
//   fork-one             start a process that ends at once (fork)
//   vfork                the same through vfork
//   thread               start a thread that ends at once
//   keyctl               look up the session keyring
//   add-key              add a key to the process keyring
//   personality          turn address-space randomisation off for programs run later
//   inotify <path>       watch a file or folder through inotify
//   fanotify             make an fanotify group (unprivileged since Linux 5.13)
//   no-parent-death      clear the signal the process gets when its parent ends
//   fork <count>         start up to <count> processes that wait; the result is how many started
//   threads <count>      start up to <count> threads that wait; the result is how many started
//   wait                 wait until killed (the later actions never run)

#include <fcntl.h>
#include <linux/sched.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Calls newer than this system's headers, by their number on every architecture.
constexpr long fchmodat2Call = 452;
constexpr long setxattratCall = 463;

// The key calls' constants (<linux/keyctl.h>).
constexpr long keyctlGetKeyringId = 0;
constexpr long sessionKeyring = -3;
constexpr long processKeyring = -2;

constexpr const char* originAttribute = "user.xdg.origin.url";
constexpr const char* originValue = "https://example.com/planted";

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

// A child that ends at once, reaped; `started` is what fork or clone returned.
bool reaped(long started) {
    if (started == 0) ::_exit(0);
    if (started < 0) return false;
    ::waitpid(static_cast<pid_t>(started), nullptr, __WALL);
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

void* waitForever(void*) {
    for (;;) ::pause();
}

void* endAtOnce(void*) {
    return nullptr;
}

std::string threadsUpTo(long count) {
    long started = 0;
    for (; started < count; ++started) {
        pthread_attr_t attributes;
        ::pthread_attr_init(&attributes);
        ::pthread_attr_setstacksize(&attributes, PTHREAD_STACK_MIN);
        pthread_t thread;
        const int error = ::pthread_create(&thread, &attributes, waitForever, nullptr);
        ::pthread_attr_destroy(&attributes);
        if (error != 0) break;
    }
    return std::to_string(started);
}

// The attribute set through setxattrat: its arguments as the kernel takes them.
bool setAttributeAt(const std::string& path) {
    struct {
        std::uint64_t value;
        std::uint32_t size;
        std::uint32_t flags;
    } arguments{reinterpret_cast<std::uintptr_t>(originValue),
                static_cast<std::uint32_t>(std::strlen(originValue)), 0};
    return ::syscall(setxattratCall, AT_FDCWD, path.c_str(), 0, originAttribute, &arguments,
                     sizeof arguments) == 0;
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
    if (action == "priority") {
        errno = 0;
        const int niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
        return outcome(errno == 0 &&
                       ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), niceness) == 0);
    }
    if (action == "affinity") {
        cpu_set_t processors;
        return outcome(::sched_getaffinity(pid, sizeof processors, &processors) == 0 &&
                       ::sched_setaffinity(pid, sizeof processors, &processors) == 0);
    }
    if (action == "limits") {
        rlimit files{};
        return outcome(::prlimit(pid, RLIMIT_NOFILE, nullptr, &files) == 0 &&
                       ::prlimit(pid, RLIMIT_NOFILE, &files, nullptr) == 0);
    }
    if (action == "chmod") return outcome(::chmod(given.c_str(), 0644) == 0);
    if (action == "chmod-new") {
        return outcome(::syscall(fchmodat2Call, AT_FDCWD, given.c_str(), 0644, 0) == 0);
    }
    if (action == "chown") {
        struct stat status {};
        return outcome(::stat(given.c_str(), &status) == 0 &&
                       ::chown(given.c_str(), status.st_uid, status.st_gid) == 0);
    }
    if (action == "utime") return outcome(::utimensat(AT_FDCWD, given.c_str(), nullptr, 0) == 0);
    if (action == "setxattr") {
        return outcome(::setxattr(given.c_str(), originAttribute, originValue,
                                  std::strlen(originValue), 0) == 0);
    }
    if (action == "setxattr-new") return outcome(setAttributeAt(given));
    if (action == "removexattr") return outcome(::removexattr(given.c_str(), originAttribute) == 0);
    if (action == "shm-make") {
        const int segment = ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        if (segment >= 0) ::shmctl(segment, IPC_RMID, nullptr);
        return outcome(segment >= 0);
    }
    if (action == "shm-attach") {
        void* const attached = ::shmat(static_cast<int>(std::atol(given.c_str())), nullptr, 0);
        if (attached != reinterpret_cast<void*>(-1)) ::shmdt(attached);
        return outcome(attached != reinterpret_cast<void*>(-1));
    }
    if (action == "msg-make") {
        const int queue = ::msgget(IPC_PRIVATE, IPC_CREAT | 0600);
        if (queue >= 0) ::msgctl(queue, IPC_RMID, nullptr);
        return outcome(queue >= 0);
    }
    if (action == "sem-make") {
        const int set = ::semget(IPC_PRIVATE, 1, IPC_CREAT | 0600);
        if (set >= 0) ::semctl(set, 0, IPC_RMID);
        return outcome(set >= 0);
    }
    if (action == "memfd") {
        const int file = ::memfd_create("probe", MFD_CLOEXEC);
        if (file >= 0) ::close(file);
        return outcome(file >= 0);
    }
    if (action == "execveat") {
        // No descriptor -1: the kernel answers EBADF once it lets the call through.
        char* const none[] = {nullptr};
        const bool ran = ::syscall(SYS_execveat, -1, "", none, none, AT_EMPTY_PATH) == 0;
        return ran || errno == EBADF ? "ok" : outcome(false);
    }
    if (action == "user-namespace") return outcome(::unshare(CLONE_NEWUSER) == 0);
    if (action == "network-namespace") return outcome(::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0);
    if (action == "clone-namespace") {
        return outcome(reaped(::syscall(SYS_clone, CLONE_NEWUSER | SIGCHLD, 0, 0, 0, 0)));
    }
    if (action == "clone3") {
        clone_args arguments{};
        arguments.exit_signal = SIGCHLD;
        return outcome(reaped(::syscall(SYS_clone3, &arguments, sizeof arguments)));
    }
    if (action == "fork-one") return outcome(reaped(::fork()));
    if (action == "vfork") {
        const pid_t child = ::vfork();
        if (child == 0) ::_exit(0);
        return outcome(reaped(child));
    }
    if (action == "thread") {
        pthread_t thread;
        errno = ::pthread_create(&thread, nullptr, endAtOnce, nullptr);
        if (errno == 0) ::pthread_join(thread, nullptr);
        return outcome(errno == 0);
    }
    if (action == "keyctl") {
        return outcome(::syscall(SYS_keyctl, keyctlGetKeyringId, sessionKeyring, 0) >= 0);
    }
    if (action == "add-key") {
        return outcome(::syscall(SYS_add_key, "user", "probe", "secret", 6, processKeyring) >= 0);
    }
    if (action == "personality") {
        const int previous = ::personality(0xffffffff);
        const bool changed = ::personality(static_cast<unsigned long>(previous) |
                                           ADDR_NO_RANDOMIZE) != -1 &&
                             (::personality(0xffffffff) & ADDR_NO_RANDOMIZE) != 0;
        return outcome(changed);
    }
    if (action == "inotify") {
        const int watcher = ::inotify_init1(IN_CLOEXEC);
        const bool watching =
            watcher >= 0 && ::inotify_add_watch(watcher, given.c_str(), IN_ALL_EVENTS) >= 0;
        if (watcher >= 0) ::close(watcher);
        return outcome(watching);
    }
    if (action == "fanotify") {
        const int group = ::fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_FID | FAN_CLOEXEC, 0);
        if (group >= 0) ::close(group);
        return outcome(group >= 0);
    }
    if (action == "no-parent-death") return outcome(::prctl(PR_SET_PDEATHSIG, 0, 0, 0, 0) == 0);
    if (action == "fork") return forkUpTo(std::atol(given.c_str()));
    if (action == "threads") return threadsUpTo(std::atol(given.c_str()));
    if (action == "wait") {
        for (;;) ::pause();
    }
    return "unknown";
}

bool takesArgument(const std::string& action) {
    for (const char* alone :
         {"write-private", "socket-unix", "socket-pair", "shm-make", "msg-make", "sem-make",
          "memfd", "execveat", "user-namespace", "network-namespace", "clone-namespace", "clone3",
          "fork-one", "vfork", "thread", "keyctl", "add-key", "personality", "fanotify",
          "no-parent-death", "wait"}) {
        if (action == alone) return false;
    }
    return true;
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
