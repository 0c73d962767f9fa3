#pragma once
// The jobs a reading worker does, one per worker (see platform/ReaderProtocol.h for each
// operation's arguments and answer). The worker is already confined when a job runs; the
// document is read only through the descriptor it was given.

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
// poppler's tables and text converters, the text boundaries, the time zone. Reads no document
// from outside.
void prepare();

// Writes one frame to `reply` whole; false when the pipe is gone.
bool writeFrame(int reply, ReaderProtocol::Tag tag, std::string_view payload);

// Does `job`, writing its frames to the reply pipe. True when it ran to its end (the caller then
// closes the answer with `done`); false for an unknown operation, malformed arguments, a missing
// descriptor, or a job whose result is a failure (no picture to copy, no page to measure).
bool run(const ReaderProtocol::Job& job, const Descriptors& descriptors);

}  // namespace qv::ReaderOperations
