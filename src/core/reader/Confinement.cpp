#include "reader/Confinement.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace qv::Confinement {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t nativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t nativeArchitecture = AUDIT_ARCH_AARCH64;
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr bool limitAddressSpace = false;
#else
constexpr bool limitAddressSpace = true;
#endif

constexpr std::uint32_t refuse(int error) {
    return SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA);
}

bool lowerLimit(int resource, rlim_t value) {
    rlimit current{};
    if (::getrlimit(resource, &current) != 0) return false;
    const rlim_t capped =
        current.rlim_max == RLIM_INFINITY ? value : std::min(value, current.rlim_max);
    const rlimit lowered{capped, capped};
    return ::setrlimit(resource, &lowered) == 0;
}

#if defined(__x86_64__) || defined(__aarch64__)
// A seccomp filter written as rules, each deciding one system call and passing the others on to
// the next; what no rule decides is allowed.
class Filter {
public:
    // Calls of another architecture's table could name other numbers: none is allowed; nor is
    // the x32 numbering of this one.
    Filter() {
        static constexpr std::uint32_t x32Bit = 0x40000000;
        add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nativeArchitecture, 1, 0));
        add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        loadNumber();
        add(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, x32Bit, 0, 1));
        add(BPF_STMT(BPF_RET | BPF_K, refuse(ENOSYS)));
    }

    // The call `number` fails with `error`.
    void refuseCall(long number, int error) {
        add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1));
        add(BPF_STMT(BPF_RET | BPF_K, refuse(error)));
    }

    // The call `number` goes through only when its first argument (as the 32-bit number the
    // kernel reads it as) is one of `allowed`; otherwise it fails with `error`.
    void limitFirstArgument(long number, const std::vector<std::uint32_t>& allowed, int error) {
        const auto count = static_cast<std::uint8_t>(allowed.size());
        // Another call skips the load, the comparisons, the two returns and the reload.
        add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0,
                     static_cast<std::uint8_t>(count + 4)));
        add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
        for (std::uint8_t index = 0; index < count; ++index) {
            // A match jumps past the comparisons left and the refusal.
            add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, allowed[index],
                         static_cast<std::uint8_t>(count - index), 0));
        }
        add(BPF_STMT(BPF_RET | BPF_K, refuse(error)));
        add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        loadNumber();
    }

    // Installs the filter on this process and all it starts, with no privileges to gain.
    bool install() {
        add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        const sock_fprog program{static_cast<unsigned short>(code_.size()), code_.data()};
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    }

private:
    void add(sock_filter instruction) { code_.push_back(instruction); }
    void loadNumber() { add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))); }

    std::vector<sock_filter> code_;
};
#endif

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

}  // namespace

bool denyNetwork() {
#if defined(__x86_64__) || defined(__aarch64__)
    Filter filter;
    filter.refuseCall(__NR_io_uring_setup, ENOSYS);
    filter.refuseCall(__NR_socket, EACCES);
    return filter.install();
#else
    return false;
#endif
}

bool confineJob(pid_t group) {
#if defined(__x86_64__) || defined(__aarch64__)
    Filter filter;
    filter.refuseCall(__NR_socket, EACCES);
    filter.refuseCall(__NR_socketpair, EACCES);
    for (const long call : {__NR_ptrace, __NR_process_vm_readv, __NR_process_vm_writev,
                            __NR_pidfd_open, __NR_pidfd_getfd, __NR_pidfd_send_signal,
                            __NR_setpgid, __NR_setsid}) {
        filter.refuseCall(call, EPERM);
    }
    const auto leader = static_cast<std::uint32_t>(group);
    const auto wholeGroup = static_cast<std::uint32_t>(-group);
    // kill(0, ...) and kill(-group, ...) reach the job's group, kill(group, ...) its leader.
    for (const long call : {__NR_kill, __NR_rt_sigqueueinfo}) {
        filter.limitFirstArgument(call, {0, leader, wholeGroup}, EPERM);
    }
    for (const long call : {__NR_tkill, __NR_tgkill, __NR_rt_tgsigqueueinfo}) {
        filter.limitFirstArgument(call, {leader}, EPERM);
    }
    return filter.install();
#else
    static_cast<void>(group);
    return false;
#endif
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

bool limitProcesses(std::uint32_t more) {
    const std::optional<rlim_t> running = tasksOf(::getuid());
    return running && lowerLimit(RLIMIT_NPROC, *running + more);
}

bool dieWithParent(pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) == 0 && ::getppid() == parent;
}

}  // namespace qv::Confinement
