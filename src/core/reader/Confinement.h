#pragma once
// What keeps a reading worker in its place: no network and no local sockets, no privileges to
// gain or keep, no descriptors but its own, bounded memory, processor time and processes, no
// reach into other processes, and no life beyond its parent's. What it may touch of the file
// system is in FileAccess.h.
// For the reading helper's single-threaded processes only.

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace qv::Confinement {

// From now on, for this process and every process it starts: no privileges can be gained, and
// opening a socket of any family fails (as does setting up io_uring, which could open one);
// socket pairs stay, for the helper's channel to each worker. False when the kernel refused
// (nothing is then changed).
bool denyNetwork();

// From now on, for this process (a job's worker, the leader of the process group `group` that
// holds the job) and every process it starts: no socket or socket pair of any family; no tracing
// of another process, no reading or writing of its memory, no handle on it; no leaving the job's
// process group or session; and no signal to anything outside the job: a signal may go to the
// job's group as a whole or to its leader (and its threads) only. False when the kernel refused.
bool confineJob(pid_t group);

// Gives up every capability for good (the bounding and ambient sets included), so that a worker
// of an application run by root is held by the limits and checks that hold any other user: the
// process limit, file permissions, and the refusal to look into processes that are not
// dumpable. False when the capabilities could not be cleared.
bool dropCapabilities();

// Closes every descriptor above standard error except `kept` (negative entries are ignored).
void keepOnlyDescriptors(std::vector<int> kept);

// Limits this process (and what it starts) to `addressSpaceBytes` of address space (not in
// builds with the address sanitizer, whose shadow memory alone is larger) and `cpuSeconds` of
// processor time, and lets it write no core file. False when a limit could not be set.
bool limitResources(std::uint64_t addressSpaceBytes, std::uint32_t cpuSeconds);

// Lets this user start no more than `more` processes and threads beyond those it runs now
// (the system counts them for the user as a whole, so the limit is what runs plus `more`). The
// system does not hold root to it. False when the limit could not be set.
bool limitProcesses(std::uint32_t more);

// Makes this process die with SIGKILL when its parent ends. False when the parent `parent` is
// already gone.
bool dieWithParent(pid_t parent);

}  // namespace qv::Confinement
