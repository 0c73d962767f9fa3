#pragma once
// The reading process: where downloaded documents are opened. PDF parsers, image decoders, text
// recognition and Ghostscript meet hostile files; a crash, a hang or runaway memory there must
// cost one document's features or one shrunk copy, never the application.
//
// Each job runs in a process of its own that the application never forks itself (it has many
// threads): the helper program `quorvantel-reader` is started once, on first use or ahead of it
// with `startHelper`, with a clean environment and no inherited descriptors, and forks a worker
// for every job. A worker
//   - has an address-space limit and a processor-time limit (a backstop to the deadline), and
//     can start no process but the one program of a job that runs one, and only a few threads
//     (not under root, which the system does not hold to it), so the address-space limit bounds
//     the job as a whole; writes no core file; cannot gain privileges and holds no capabilities;
//   - cannot open a socket of any family, trace or look into another process, or signal anything
//     outside its job; cannot reach System V shared memory, make namespaces or keys, watch
//     files, run code it wrote from memory, or change any file's permissions, owner, times or
//     extended attributes (see reader/Confinement.h);
//   - reads only the system's files (and its job's) and its own process's folder in /proc, and
//     writes only its job's files and its private folder, where the kernel has Landlock (see
//     reader/FileAccess.h);
//   - holds only the descriptors of its job: the reply pipe and the one file it reads (opened
//     here, refused unless it is a regular file, never waited on) and the file it writes;
//   - has a private temporary folder as $TMPDIR and working folder, removed with everything in
//     it when the job ends, however it ends;
//   - leads a process group that holds everything the job starts: the whole group is killed at
//     the job's deadline, when the worker ends, and when the helper ends, which it does when the
//     application ends, however it ends; killed with the helper when the helper itself dies.
// A helper that dies is started again for the next job. The messages are in ReaderProtocol.h.
// Needs Linux 5.3 or later (process descriptors); on older kernels every job fails.
//
// Thread rules: every function may run on any thread at once; jobs run side by side, each
// waited for on its caller's thread. Nothing throws but std::bad_alloc.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ReaderProtocol.h"

namespace qv::ConfinedProcess {

// The name of the helper program.
inline constexpr std::string_view programName = "quorvantel-reader";

// Sets the helper program to start (the composition root's choice, and tests'); takes effect
// when the helper next starts. An empty path returns to the search below.
void setProgram(std::string path);

// The helper program to start: the one set, else `programName` beside the running executable,
// else the installed one in the library-executables folder; none when none is executable.
std::optional<std::string> program();

struct Limits {
    std::chrono::milliseconds deadline{std::chrono::seconds(30)};
    std::uint64_t addressSpaceBytes = std::uint64_t{1} << 30;
};

enum class Ending {
    finished,  // the job ran to its end
    failed,    // it failed, crashed, reached a limit, or could not be started
    timedOut   // it was still running at its deadline and was killed
};

struct Job {
    std::string_view operation;  // one of ReaderProtocol.h
    std::vector<std::string> arguments;
    int input = -1;   // the descriptor of the regular file the job reads, or -1
    int output = -1;  // the descriptor of the file the job writes, or -1
    Limits limits;
};

struct Answer {
    std::vector<ReaderProtocol::Frame> frames;  // every whole frame received, `done` left out
    Ending ending = Ending::failed;
};

// Starts the helper now when none runs, so that the first job finds it loaded (starting it
// costs about a second of loading libraries in the helper's own process, which this call does
// not wait for). True when a helper runs afterwards. A job started meanwhile waits for this.
bool startHelper();

// Runs the job and waits for it. The frames a job sent before it failed or was killed are kept,
// so a partial answer (the first page of two) is still there.
Answer run(const Job& job);

}  // namespace qv::ConfinedProcess
