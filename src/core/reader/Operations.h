#pragma once
// The jobs a reading worker does, one per worker (see platform/ReaderProtocol.h for each
// operation's arguments and answer). Every process of a job is confined before it touches the
// document or runs the job's program; the document is read only through the descriptor it was
// given.

#include <functional>

#include "platform/ReaderProtocol.h"

namespace qv::ReaderOperations {

// The descriptors of one job: where the answer goes, the file read (or -1), the file written
// (or -1).
struct Descriptors {
    int reply = -1;
    int input = -1;
    int output = -1;
};

// Does once, before any worker is forked, the start-up work every job would otherwise repeat:
// poppler's tables, text converters and font look-up, libvips and its decoders, the text
// boundaries, the time zone. Reads no document from outside and starts no thread.
void prepare();

// Writes one frame to `reply` whole; false when the pipe is gone.
bool writeFrame(int reply, ReaderProtocol::Tag tag, std::string_view payload);

// How the processes of a job are confined; each part returns false when it could not be done,
// and the process must not go on.
struct JobConfinement {
    // Confines the calling process's reach of the file system to the job's; with `allOfProc`,
    // leaving it all of /proc (see FileAccess::Job::allOfProc).
    std::function<bool(bool allOfProc)> files;
    // Confines the calling process's system calls to what a job may do; it starts no process
    // afterwards.
    std::function<bool()> calls;
};

// Does `job`, writing its frames to the reply pipe, with every process of the job confined by
// `confine` before it touches the document or runs the job's program: this one, and for a job
// that runs a program, the process that runs it, which this one starts between the confinement
// of its file access and that of its calls. True when it ran to its end (the caller then closes
// the answer with `done`); false for an unknown operation, malformed arguments, a missing
// descriptor, a job whose result is a failure (no picture to copy, no page to measure), or a
// confinement that failed.
bool run(const ReaderProtocol::Job& job, const Descriptors& descriptors,
         const JobConfinement& confine);

}  // namespace qv::ReaderOperations
