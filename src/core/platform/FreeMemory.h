#pragma once
// Handing the memory the process freed back to the system. The allocator keeps freed blocks for
// later use; an application that runs all day in the background should not hold on to what one
// busy moment (a window drawn, a folder read) left behind once it is idle again.
//
// Safe from any thread; it takes the allocator's locks one arena at a time, so call it when the
// process is idle, not on a path that must answer quickly.

namespace qv::FreeMemory {

// Returns the allocator's free pages to the system (every arena, not only the top of the heap).
// Nothing else changes: no block in use moves. A no-op where the allocator offers no such call.
void returnToSystem();

}  // namespace qv::FreeMemory
