#pragma once
// What keeps a reading worker in its place: no network and no local sockets, no privileges to
// gain or keep, no descriptors but its own, bounded memory, processor time and tasks, no reach
// into other processes or other users' shared memory, no changes to any file's permissions,
// owner, times or attributes, and no life beyond its parent's. What it may touch of the file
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

// From now on, for this process (one of a job's processes, which the process group `group` holds,
// led by the job's worker) and every process it starts:
//  - no socket or socket pair of any family;
//  - no tracing of another process, no reading or writing of its memory, no handle on it, no
//    change to its limits; no leaving the job's process group or session; no signal to anything
//    outside the job: a signal may go to the job's group as a whole or to its leader (and its
//    threads) only;
//  - no process of its own: it may start threads only (so the job's address-space limit bounds
//    the whole job), and no namespace of any kind (the call that makes one fails, as does clone3,
//    with ENOSYS, for which the C library falls back to clone);
//  - no change to any file's permissions, owner, times or extended attributes, anywhere;
//  - no System V shared memory, message queues or semaphores;
//  - no anonymous memory files and no running a program from a descriptor; no keys; no change of
//    personality (asking for it stays); no inotify or fanotify watches;
//  - no change to the signal it gets when its parent ends;
//  - no call this filter was not written to know of (numbered above set_mempolicy_home_node,
//    Linux 5.17): each fails with ENOSYS, as on a kernel without it.
// False when the kernel refused.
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

// Whether this system lets the reading helper's workers count their tasks apart from the user's
// others (see `limitTasks`): tried once in a short-lived child. For the helper, before it forks
// any worker.
bool tasksCanBeCountedApart();

// Lets this process, and the processes it starts, run no more than `more` processes and threads
// beyond this one. With `apart` (as `tasksCanBeCountedApart` answered), this process first moves
// into a user namespace of its own, its user and group mapped to themselves (the files it reaches
// and the processes it may signal stay the same), where the system counts the job's tasks alone.
// Without, the system counts the user's tasks as a whole and the limit is what the user runs now,
// read from /proc process by process, plus `more`. The system does not hold root to it. False
// when the limit could not be set; with `apart`, the process may then be in a namespace of its own
// without its user mapped, and must not run the job.
bool limitTasks(std::uint32_t more, bool apart);

// Makes this process die with SIGKILL when its parent ends. False when the parent `parent` is
// already gone.
bool dieWithParent(pid_t parent);

}  // namespace qv::Confinement
