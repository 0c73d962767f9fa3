#pragma once
// A seccomp filter written as rules, each deciding one system call (or all calls above a number)
// and passing the others on to the next; what no rule decides is allowed. Calls of another
// architecture's table, whose numbers could mean other calls, are never allowed, nor is the x32
// numbering of this one. Argument rules compare an argument as the 32-bit number the kernel reads
// it as (a process id, a set of flags, an option).
// Built for x86-64 and AArch64 only: elsewhere `supported` is false and `install` fails.

#include <linux/filter.h>

#include <cstdint>
#include <vector>

namespace qv {

class SystemCallFilter {
public:
    static constexpr bool supported =
#if defined(__x86_64__) || defined(__aarch64__)
        true;
#else
        false;
#endif

    SystemCallFilter();

    // The call `number` fails with `error`.
    void refuse(long number, int error);

    // Every call numbered above `number` fails with `error`.
    void refuseAbove(long number, int error);

    // The call `number` goes through only when its first argument is one of `allowed`;
    // otherwise it fails with `error`.
    void allowFirstArgument(long number, const std::vector<std::uint32_t>& allowed, int error);

    // The call `number` fails with `error` when its first argument is one of `refused`.
    void refuseFirstArgument(long number, const std::vector<std::uint32_t>& refused, int error);

    // The call `number` goes through only when the bits `mask` of its first argument are
    // exactly `required`; otherwise it fails with `error`.
    void allowFirstArgumentBits(long number, std::uint32_t mask, std::uint32_t required,
                                int error);

    // Installs the filter on this process and all it starts, with no privileges to gain; it
    // stays for good, beside any installed before. False when the kernel refused it.
    bool install();

private:
    // The call `number` fails with `error` when its first argument is one of `listed`
    // (`listedFail`), or when it is none of them.
    void firstArgumentRule(long number, const std::vector<std::uint32_t>& listed, bool listedFail,
                           int error);
    void add(sock_filter instruction);
    void loadNumber();
    void loadFirstArgument();
    // Returns `error` for the call now being decided.
    void fail(int error);

    std::vector<sock_filter> code_;
};

}  // namespace qv
