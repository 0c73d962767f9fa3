#pragma once
// What keeps a reading worker in its place: no network, no privileges to gain, no descriptors
// but its own, bounded memory and processor time, and no life beyond its parent's.
// For the reading helper's single-threaded processes only.

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace qv::Confinement {

// From now on, for this process and every process it starts: no privileges can be gained, and
// opening a socket of any family but local ones fails (as does setting up io_uring, which
// could open one). False when the kernel refused (nothing is then changed).
bool denyNetwork();

// Closes every descriptor above standard error except `kept` (negative entries are ignored).
void keepOnlyDescriptors(std::vector<int> kept);

// Limits this process (and what it starts) to `addressSpaceBytes` of address space (not in
// builds with the address sanitizer, whose shadow memory alone is larger) and `cpuSeconds` of
// processor time, and lets it write no core file. False when a limit could not be set.
bool limitResources(std::uint64_t addressSpaceBytes, std::uint32_t cpuSeconds);

// Makes this process die with SIGKILL when its parent ends. False when the parent `parent` is
// already gone.
bool dieWithParent(pid_t parent);

}  // namespace qv::Confinement
