/*
 * Assembles a classic BPF program, one short block of instructions for each rule, and installs it
 * through seccomp. The blocks run in the order the rules were added and the first that returns a
 * verdict wins, so an earlier rule hides a later one for the same call. Every block starts with
 * the call number in the accumulator; a block that loads an argument must load the number again
 * before the next begins.
 */
#include "reader/SystemCallFilter.h"

#include <linux/audit.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstddef>

namespace qv {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t nativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t nativeArchitecture = AUDIT_ARCH_AARCH64;
#else
// Only lets the file compile on other machines, where `install` stops before using it.
constexpr std::uint32_t nativeArchitecture = 0;
#endif

// x32 calls report the same architecture as native x86-64 ones and differ only by this bit in
// their number.
constexpr std::uint32_t x32Bit = 0x40000000;

constexpr std::uint32_t callNumber(long number) {
    return static_cast<std::uint32_t>(number);
}

// Jump distances are 8 bits wide. The longest is `count + 3`, so a list may hold at most 252
// values.
constexpr std::uint8_t jump(std::size_t instructions) {
    return static_cast<std::uint8_t>(instructions);
}

}  // namespace

SystemCallFilter::SystemCallFilter() {
    add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    // A match skips the kill.
    add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nativeArchitecture, 1, 0));
    add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    loadNumber();
    add(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, x32Bit, 0, 1));
    fail(ENOSYS);
}

void SystemCallFilter::refuse(long number, int error) {
    add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, callNumber(number), 0, 1));
    fail(error);
}

// The comparison is strict, so `number` itself passes on to the next rule.
void SystemCallFilter::refuseAbove(long number, int error) {
    add(BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, callNumber(number), 0, 1));
    fail(error);
}

void SystemCallFilter::allowFirstArgument(long number, const std::vector<std::uint32_t>& allowed,
                                          int error) {
    firstArgumentRule(number, allowed, false, error);
}

void SystemCallFilter::refuseFirstArgument(long number, const std::vector<std::uint32_t>& refused,
                                           int error) {
    // With an empty list the shared layout would run straight into the refusal and fail every such
    // call. For an allowed list that is the right result.
    if (!refused.empty()) firstArgumentRule(number, refused, true, error);
}

void SystemCallFilter::firstArgumentRule(long number, const std::vector<std::uint32_t>& listed,
                                         bool listedFail, int error) {
    // With two values listed, another call jumps 5. When allowing, a match on the first jumps 2,
    // over the second comparison and the refusal; when refusing, it jumps 1, onto the refusal.
    const std::size_t count = listed.size();
    // Another call skips the load, the comparisons, the refusal and the reload.
    add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, callNumber(number), 0, jump(count + 3)));
    loadFirstArgument();
    for (std::size_t index = 0; index < count; ++index) {
        // The comparisons left after this one, which a match jumps over.
        const std::size_t left = count - 1 - index;
        if (listedFail) {
            // A match goes to the refusal; the last comparison's mismatch past it, to the reload.
            const bool last = left == 0;
            add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, listed[index], jump(left), jump(last ? 1 : 0)));
        } else {
            // A match goes past the refusal, to the reload; the last mismatch to the refusal.
            add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, listed[index], jump(left + 1), 0));
        }
    }
    fail(error);
    loadNumber();
}

// `required` must lie within `mask`, or nothing matches. With mask 3 and required 1, an argument
// of 5 passes (5 & 3 = 1) and 3 fails.
void SystemCallFilter::allowFirstArgumentBits(long number, std::uint32_t mask,
                                              std::uint32_t required, int error) {
    // Another call skips the load, the mask, the comparison, the refusal and the reload.
    add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, callNumber(number), 0, 5));
    loadFirstArgument();
    add(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, mask));
    add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, required, 1, 0));
    fail(error);
    loadNumber();
}

bool SystemCallFilter::install() {
    if (!supported) return false;
    // The final allow goes into a copy, so that rules can still be added to `code_` afterwards.
    std::vector<sock_filter> program = code_;
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Without privileges, the kernel accepts a filter only once this flag is set, so it comes
    // first.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

void SystemCallFilter::add(sock_filter instruction) {
    code_.push_back(instruction);
}

void SystemCallFilter::loadNumber() {
    add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
}

void SystemCallFilter::loadFirstArgument() {
    add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
}

// The error fills the low 16 bits of the verdict; the call is not carried out.
void SystemCallFilter::fail(int error) {
    add(BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)));
}

}  // namespace qv
