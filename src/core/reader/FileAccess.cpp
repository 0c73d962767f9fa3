#include "reader/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "support/FileDescriptor.h"

namespace qv::FileAccess {
namespace {

// Landlock's interface as the kernel defines it, also where this system's headers are older.
struct RulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;  // from version 4
    std::uint64_t scoped = 0;            // from version 6
};

struct [[gnu::packed]] PathBeneath {
    std::uint64_t allowedAccess = 0;
    std::int32_t parentFd = -1;
};

constexpr unsigned int askVersion = 1U << 0;  // LANDLOCK_CREATE_RULESET_VERSION
constexpr int pathBeneathRule = 1;            // LANDLOCK_RULE_PATH_BENEATH

// LANDLOCK_ACCESS_FS_*.
constexpr std::uint64_t execute = 1ULL << 0;
constexpr std::uint64_t writeFile = 1ULL << 1;
constexpr std::uint64_t readFile = 1ULL << 2;
constexpr std::uint64_t readDir = 1ULL << 3;
constexpr std::uint64_t makeChar = 1ULL << 6;
constexpr std::uint64_t makeBlock = 1ULL << 11;
constexpr std::uint64_t firstVersionRights = (1ULL << 13) - 1;  // execute to make-symlink
constexpr std::uint64_t refer = 1ULL << 13;                     // from version 2
constexpr std::uint64_t truncate = 1ULL << 14;                  // from version 3
// The only rights a rule on a file (not a folder) may give.
constexpr std::uint64_t fileRights = execute | writeFile | readFile | truncate;

// LANDLOCK_ACCESS_NET_BIND_TCP and _CONNECT_TCP, from version 4.
constexpr std::uint64_t tcpRights = (1ULL << 0) | (1ULL << 1);
// LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET and _SIGNAL, from version 6.
constexpr std::uint64_t scopes = (1ULL << 0) | (1ULL << 1);

// The system's files, read (and run) by the parsers and the programs a job runs. A folder this
// system does not have is passed over.
constexpr const char* systemFolders[] = {
    "/usr", "/lib", "/lib32", "/lib64", "/libx32", "/bin", "/sbin", "/etc", "/opt", "/nix/store",
    // Ghostscript's font map, and the fonts' cache.
    "/var/lib/ghostscript", "/var/cache/fontconfig",
    // The processors the libraries count.
    "/sys/devices/system/cpu"};

class Ruleset {
public:
    explicit Ruleset(int version) {
        RulesetAttributes attributes;
        attributes.handledAccessFs = firstVersionRights;
        if (version >= 2) attributes.handledAccessFs |= refer;
        if (version >= 3) attributes.handledAccessFs |= truncate;
        if (version >= 4) attributes.handledAccessNet = tcpRights;
        if (version >= 6) attributes.scoped = scopes;
        handled_ = attributes.handledAccessFs;
        // Older kernels take the whole structure as long as what they do not know is zero.
        descriptor_.reset(static_cast<int>(
            ::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0U)));
    }

    bool valid() const { return descriptor_.valid(); }
    std::uint64_t handled() const { return handled_; }

    // Allows `rights` (as far as they are handled) at and below the item open as `item`, or for
    // a file, on it alone.
    bool allow(int item, std::uint64_t rights) {
        struct stat status {};
        if (::fstat(item, &status) != 0) return false;
        PathBeneath rule;
        rule.allowedAccess = rights & handled_ & (S_ISDIR(status.st_mode) ? ~0ULL : fileRights);
        rule.parentFd = item;
        if (rule.allowedAccess == 0) return true;
        return ::syscall(SYS_landlock_add_rule, descriptor_.get(), pathBeneathRule, &rule, 0U) ==
               0;
    }

    // As `allow`, for the item at `path`; false when it is not there.
    bool allow(const char* path, std::uint64_t rights) {
        const FileDescriptor item(::open(path, O_PATH | O_CLOEXEC));
        return item.valid() && allow(item.get(), rights);
    }

    // As `allow`, for this process's own folder in /proc. The rule holds the folder as it is now,
    // and /proc makes the folder anew whenever the kernel has dropped it from its caches: the
    // folder is kept open for the life of the process, also in any program it runs next, so
    // that it stays the one the rule names.
    bool allowOwnProcessFolder(std::uint64_t rights) {
        const std::string path = "/proc/" + std::to_string(::getpid());
        const int folder = ::open(path.c_str(), O_PATH | O_DIRECTORY);
        return folder >= 0 && allow(folder, rights);
    }

    bool restrictSelf() {
        return ::syscall(SYS_landlock_restrict_self, descriptor_.get(), 0U) == 0;
    }

private:
    FileDescriptor descriptor_;
    std::uint64_t handled_ = 0;
};

}  // namespace

Outcome confine(const Job& job) {
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, askVersion);
    if (version < 1) {
        return errno == ENOSYS || errno == EOPNOTSUPP ? Outcome::unsupported : Outcome::failed;
    }
    Ruleset rules(static_cast<int>(version));
    if (!rules.valid()) return Outcome::failed;

    const std::uint64_t reading = readFile | readDir | execute;
    for (const char* folder : systemFolders) rules.allow(folder, reading);
    // Its own descriptors, limits and maps; nothing of another process.
    if (job.allOfProc ? !rules.allow("/proc", readFile | readDir)
                      : !rules.allowOwnProcessFolder(readFile | readDir)) {
        return Outcome::failed;
    }
    // The recogniser's models, where they are kept apart from the system's.
    if (const char* models = std::getenv("TESSDATA_PREFIX"); models != nullptr && *models == '/') {
        rules.allow(models, reading);
    }
    rules.allow("/dev/null", readFile | writeFile | truncate);
    for (const char* device : {"/dev/zero", "/dev/random", "/dev/urandom"}) {
        rules.allow(device, readFile);
    }

    // Everything in its own folder but devices and running what it wrote there.
    const std::uint64_t own = rules.handled() & ~(execute | makeChar | makeBlock);
    if (!rules.allow(job.privateFolder.c_str(), own)) return Outcome::failed;
    if (job.input >= 0 && !rules.allow(job.input, readFile)) return Outcome::failed;
    if (job.output >= 0 && !rules.allow(job.output, readFile | writeFile | truncate)) {
        return Outcome::failed;
    }
    if (job.program.starts_with('/') && !rules.allow(job.program.c_str(), readFile | execute)) {
        return Outcome::failed;
    }
    return rules.restrictSelf() ? Outcome::confined : Outcome::failed;
}

}  // namespace qv::FileAccess
