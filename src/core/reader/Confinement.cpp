#include "reader/Confinement.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>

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

}  // namespace

bool denyNetwork() {
#if defined(__x86_64__) || defined(__aarch64__)
    static constexpr std::uint32_t x32Bit = 0x40000000;
    std::array filter = {
        // Calls of another architecture's table could name other numbers: none is allowed.
        sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nativeArchitecture, 1, 0),
        sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        // The x32 numbering of the same architecture.
        sock_filter BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, x32Bit, 0, 1),
        sock_filter BPF_STMT(BPF_RET | BPF_K, refuse(ENOSYS)),
        sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        sock_filter BPF_STMT(BPF_RET | BPF_K, refuse(ENOSYS)),
        sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 1, 0),
        sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The family: the low half of the first argument.
        sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 0, 1),
        sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        sock_filter BPF_STMT(BPF_RET | BPF_K, refuse(EACCES)),
    };
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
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

bool dieWithParent(pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) == 0 && ::getppid() == parent;
}

}  // namespace qv::Confinement
