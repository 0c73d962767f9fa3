#pragma once
// Passes over many records that ask the memory ahead for what later steps will read, so that a
// pass over thousands of scattered records waits on memory about as long as one step.

#include <cstddef>

namespace qv {

// How many steps ahead a pass asks the memory for what it will read.
inline constexpr std::size_t prefetchDistance = 8;

// A stretch of memory that a step of a pass reads.
struct Block {
    const void* data = nullptr;
    std::size_t bytes = 0;
};

// Asks the memory for every cache line of the block. Always inlined: GCC takes a call to a
// function that does nothing but prefetch for one without effect, and drops it.
[[gnu::always_inline]] inline void prefetch(const Block& block) {
    constexpr std::size_t line = 64;
    const char* at = static_cast<const char*>(block.data);
    for (std::size_t offset = 0; offset < block.bytes; offset += line) {
        __builtin_prefetch(at + offset);
    }
}

// Runs `step(i)` for each i below `count`: before step i it asks the memory, for step
// i + 2 x prefetchDistance, for the block `firstRead` names (found without reading memory), and
// for step i + prefetchDistance, for the blocks `laterReads` names (found through the first read).
template <typename FirstRead, typename LaterReads, typename Step>
void walkAhead(std::size_t count, FirstRead&& firstRead, LaterReads&& laterReads, Step&& step) {
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 2 * prefetchDistance < count) prefetch(firstRead(i + 2 * prefetchDistance));
        if (i + prefetchDistance < count) {
            for (const Block& block : laterReads(i + prefetchDistance)) prefetch(block);
        }
        step(i);
    }
}

}  // namespace qv
