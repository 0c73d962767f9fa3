#pragma once
// What the fuzzing targets share: the input as text, a check that stops the run with the failed
// condition (libFuzzer saves the input as a crash), and files for parsers that read one.
// A fuzzer runs its inputs one after another on one thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::Fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Prints where and what failed and aborts.
[[noreturn]] void failCheck(const char* condition, const char* file, int line);

// Writes `bytes` to the file `name` (a plain name, no folders) in this process's private scratch
// folder, replacing what an earlier input left there, and returns its path. The folder is made
// below the temporary folder on first use and removed at exit; a folder that cannot be made or
// a file that cannot be written stops the run.
std::string scratchFile(std::string_view name, std::string_view bytes);

// The private scratch folder itself, for targets that lay out several files.
const std::string& scratchFolder();

// Writes `bytes` to `path`, making missing folders on the way; stops the run when it cannot.
void writeFile(const std::string& path, std::string_view bytes);

}  // namespace qv::Fuzz

// Stops the run when `condition` is false: a contract of the code under test was broken.
#define QV_FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::qv::Fuzz::failCheck(#condition, __FILE__, __LINE__))
