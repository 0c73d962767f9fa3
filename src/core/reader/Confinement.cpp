#include "reader/Confinement.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "reader/SystemCallFilter.h"
#include "support/FileDescriptor.h"

namespace qv::Confinement {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool limitAddressSpace = false;
#else
constexpr bool limitAddressSpace = true;
#endif

// The last call number the job's filter was written to know of (set_mempolicy_home_node, Linux
// 5.17, the same number on both architectures). Later calls include fchmodat2, setxattrat,
// removexattrat and file_setattr, which change what this filter refuses to change.
constexpr long newestKnownCall = 450;

// What reaches into another process.
constexpr long otherProcessCalls[] = {__NR_ptrace,         __NR_process_vm_readv,
                                      __NR_process_vm_writev, __NR_pidfd_open,
                                      __NR_pidfd_getfd,    __NR_pidfd_send_signal,
                                      __NR_setpgid,        __NR_setsid};

// What changes a process's limits, scheduling or memory placement, given the process first.
constexpr long ownProcessCalls[] = {
    __NR_prlimit64,     __NR_sched_setaffinity, __NR_sched_setscheduler, __NR_sched_setparam,
    __NR_sched_setattr, __NR_migrate_pages,     __NR_move_pages};

// clone's flags that make a namespace (CLONE_NEWTIME is clone3's and unshare's only).
constexpr std::uint32_t namespaceFlags = CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS |
                                         CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID |
                                         CLONE_NEWNET;

// What starts a process or enters a namespace, besides clone.
constexpr long processCalls[] = {
#if defined(__x86_64__)
    __NR_fork, __NR_vfork,
#endif
    __NR_unshare, __NR_setns};

// What changes a file's permissions, owner, times or extended attributes.
constexpr long fileAttributeCalls[] = {
#if defined(__x86_64__)
    __NR_chmod,      __NR_chown,      __NR_lchown,  __NR_utime,     __NR_utimes,
    __NR_futimesat,
#endif
    __NR_fchmod,     __NR_fchmodat,   __NR_fchown,  __NR_fchownat,  __NR_utimensat,
    __NR_setxattr,   __NR_lsetxattr,  __NR_fsetxattr, __NR_removexattr, __NR_lremovexattr,
    __NR_fremovexattr};

// System V shared memory, message queues and semaphores, which reach those of every process of
// the user (the X server's shared window pictures among them).
constexpr long systemVCalls[] = {__NR_shmget, __NR_shmat,  __NR_shmdt,  __NR_shmctl,
                                 __NR_msgget, __NR_msgsnd, __NR_msgrcv, __NR_msgctl,
                                 __NR_semget, __NR_semop,  __NR_semtimedop, __NR_semctl};

// Memory files (whose code no file-system rule sees run), running a program from a descriptor,
// keys, and file watches.
constexpr long otherCalls[] = {__NR_memfd_create, __NR_memfd_secret, __NR_execveat,
                               __NR_keyctl,       __NR_add_key,      __NR_request_key,
#if defined(__x86_64__)
                               __NR_inotify_init,
#endif
                               __NR_inotify_init1, __NR_inotify_add_watch, __NR_fanotify_init,
                               __NR_fanotify_mark};

// personality(0xffffffff) only reports the personality.
constexpr std::uint32_t personalityQuery = 0xffffffff;

bool lowerLimit(int resource, rlim_t value) {
    rlimit current{};
    if (::getrlimit(resource, &current) != 0) return false;
    const rlim_t capped =
        current.rlim_max == RLIM_INFINITY ? value : std::min(value, current.rlim_max);
    const rlimit lowered{capped, capped};
    return ::setrlimit(resource, &lowered) == 0;
}

// The tasks (threads included) that the real user `user` runs now, as /proc lists them; none
// when /proc cannot be read.
std::optional<rlim_t> tasksOf(uid_t user) {
    DIR* const processes = ::opendir("/proc");
    if (processes == nullptr) return std::nullopt;
    rlim_t tasks = 0;
    char status[4096];
    while (const dirent* entry = ::readdir(processes)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/status";
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) continue;  // ended meanwhile
        const ssize_t got = ::read(file, status, sizeof status - 1);
        ::close(file);
        if (got <= 0) continue;
        status[got] = '\0';
        // "Uid:\t<real>\t<effective>...", "Threads:\t<count>".
        const char* const uid = std::strstr(status, "\nUid:");
        const char* const threads = std::strstr(status, "\nThreads:");
        if (uid == nullptr || threads == nullptr) continue;
        if (std::strtoul(uid + 5, nullptr, 10) != user) continue;
        tasks += std::strtoul(threads + 9, nullptr, 10);
    }
    ::closedir(processes);
    return tasks;
}

// Writes `text` to the existing file at `path` in one write.
bool writeWhole(const char* path, const std::string& text) {
    const FileDescriptor file(::open(path, O_WRONLY | O_CLOEXEC));
    return file.valid() &&
           ::write(file.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Moves this process into a user namespace of its own, its effective user and group mapped to
// themselves. False when the kernel refused the namespace (nothing changed) or the mapping.
bool enterOwnUserNamespace() {
    const std::string user = std::to_string(::geteuid());
    const std::string group = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER) != 0) return false;
    // An unprivileged process maps its group only after giving up setgroups.
    return writeWhole("/proc/self/setgroups", "deny") &&
           writeWhole("/proc/self/uid_map", user + " " + user + " 1") &&
           writeWhole("/proc/self/gid_map", group + " " + group + " 1");
}

}  // namespace

bool denyNetwork() {
    SystemCallFilter filter;
    filter.refuse(__NR_io_uring_setup, ENOSYS);
    filter.refuse(__NR_socket, EACCES);
    return filter.install();
}

bool confineJob(pid_t group) {
    SystemCallFilter filter;
    filter.refuseAbove(newestKnownCall, ENOSYS);
    filter.refuse(__NR_socket, EACCES);
    filter.refuse(__NR_socketpair, EACCES);
    for (const long call : otherProcessCalls) filter.refuse(call, EPERM);
    const auto leader = static_cast<std::uint32_t>(group);
    const auto wholeGroup = static_cast<std::uint32_t>(-group);
    // kill(0, ...) and kill(-group, ...) reach the job's group, kill(group, ...) its leader.
    for (const long call : {__NR_kill, __NR_rt_sigqueueinfo}) {
        filter.allowFirstArgument(call, {0, leader, wholeGroup}, EPERM);
    }
    for (const long call : {__NR_tkill, __NR_tgkill, __NR_rt_tgsigqueueinfo}) {
        filter.allowFirstArgument(call, {leader}, EPERM);
    }
    // Its own limits, scheduling and memory placement only (process 0); no priority at all, as
    // setpriority and ioprio_set name their process past the first argument.
    for (const long call : ownProcessCalls) filter.allowFirstArgument(call, {0}, EPERM);
    filter.refuse(__NR_setpriority, EPERM);
    filter.refuse(__NR_ioprio_set, EPERM);

    // Threads only: a new process or namespace is refused, clone3 (whose flags lie in memory the
    // filter cannot read) as if the kernel had none.
    filter.allowFirstArgumentBits(__NR_clone, CLONE_THREAD | namespaceFlags, CLONE_THREAD, EPERM);
    filter.refuse(__NR_clone3, ENOSYS);
    for (const long call : processCalls) filter.refuse(call, EPERM);

    for (const long call : fileAttributeCalls) filter.refuse(call, EPERM);
    for (const long call : systemVCalls) filter.refuse(call, EPERM);
    for (const long call : otherCalls) filter.refuse(call, EPERM);
    filter.allowFirstArgument(__NR_personality, {personalityQuery}, EPERM);
    filter.refuseFirstArgument(__NR_prctl, {PR_SET_PDEATHSIG}, EPERM);
    return filter.install();
}

bool dropCapabilities() {
    // Without the capability to do so (as any other user) there is nothing to drop here.
    for (int capability = 0; capability <= CAP_LAST_CAP; ++capability) {
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

void keepOnlyDescriptors(std::vector<int> kept) {
    std::sort(kept.begin(), kept.end());
    unsigned int next = STDERR_FILENO + 1;
    for (const int descriptor : kept) {
        if (descriptor < 0 || static_cast<unsigned int>(descriptor) < next) continue;
        if (static_cast<unsigned int>(descriptor) > next) {
            ::close_range(next, static_cast<unsigned int>(descriptor) - 1, 0);
        }
        next = static_cast<unsigned int>(descriptor) + 1;
    }
    ::close_range(next, UINT_MAX, 0);
}

bool limitResources(std::uint64_t addressSpaceBytes, std::uint32_t cpuSeconds) {
    if (!lowerLimit(RLIMIT_CORE, 0)) return false;
    // The soft limit sends SIGXCPU; the hard one a second later kills.
    rlimit cpu{};
    if (::getrlimit(RLIMIT_CPU, &cpu) != 0) return false;
    const rlim_t soft =
        cpu.rlim_max == RLIM_INFINITY ? cpuSeconds : std::min<rlim_t>(cpuSeconds, cpu.rlim_max);
    const rlim_t hard = cpu.rlim_max == RLIM_INFINITY ? soft + 1 : cpu.rlim_max;
    const rlimit lowered{soft, hard};
    if (::setrlimit(RLIMIT_CPU, &lowered) != 0) return false;
    return !limitAddressSpace || lowerLimit(RLIMIT_AS, addressSpaceBytes);
}

bool tasksCanBeCountedApart() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(enterOwnUserNamespace() ? EXIT_SUCCESS : EXIT_FAILURE);
    if (child < 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS;
}

bool limitTasks(std::uint32_t more, bool apart) {
    // In a namespace of its own, this process is the one task counted so far.
    if (apart) return enterOwnUserNamespace() && lowerLimit(RLIMIT_NPROC, rlim_t{1} + more);
    const std::optional<rlim_t> running = tasksOf(::getuid());
    return running && lowerLimit(RLIMIT_NPROC, *running + more);
}

bool dieWithParent(pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) == 0 && ::getppid() == parent;
}

}  // namespace qv::Confinement
