#pragma once
// The messages between the engine and its reading process, the helper program that opens
// downloaded documents where a hostile one cannot hurt the application (see ConfinedProcess.h).
//
// A job travels as one datagram of a sequenced-packet socket: its fields, each a 32-bit
// little-endian length followed by that many bytes (the operation, the limits, the operation's
// arguments), with the job's descriptors attached (the reply pipe first, then the operation's
// input file and output file where it has them). The answer flows back over the reply pipe as
// frames: a tag byte, a 32-bit little-endian length and a payload of fields encoded the same
// way. A job that ran to its end closes its answer with a `done` frame; an answer without one
// came from a process that died, was stopped or failed.
//
// Pure functions on bytes; safe from any thread; nothing throws but std::bad_alloc.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ReaderProtocol {

// The operations. Inputs and outputs are descriptors of regular files; numbers are decimal text.
// PDF pages' text: arguments (pages, characters); input. One `text` frame per page read, in page
// order; reading stops once the pages read hold the characters asked for.
inline constexpr std::string_view pdfText = "pdf-text";
// The longest side, in points, of any page of a PDF: input. One `values` frame (the side).
inline constexpr std::string_view pdfPageSide = "pdf-page-side";
// Text recognised in a picture: arguments (largest side in pixels, time budget in milliseconds,
// language codes...); input. One `values` frame (text, height, bottom) per line.
inline constexpr std::string_view recognizeText = "recognize-text";
// What shrinking must know of a picture: arguments (probe size); input. One `values` frame
// (width, height, frames or pages, alpha channel 0/1, smallest probe alpha or empty).
inline constexpr std::string_view imageFacts = "image-facts";
// A re-encoded copy of a picture: arguments (largest side or empty, "png" or "jpeg", quality);
// input and output. No frame but `done`.
inline constexpr std::string_view imageCopy = "image-copy";
// A thumbnail: page 1 of a PDF or the first image of a picture, scaled to fit a box: arguments
// (largest width, largest height, in pixels); input. One `values` frame (width, height, RGBA
// pixels as RgbaImage.h lays them out).
inline constexpr std::string_view thumbnail = "thumbnail";
// Another program run under the same limits: arguments (program, its arguments...). One `values`
// frame (exit status, or 128 plus the signal that ended it).
inline constexpr std::string_view runProgram = "run";

enum class Tag : char { text = 'T', values = 'V', done = 'D' };

struct Frame {
    Tag tag = Tag::done;
    std::string payload;
    bool operator==(const Frame&) const = default;
};

// One job as the helper receives it.
struct Job {
    std::string operation;
    std::uint64_t addressSpaceBytes = 0;  // the job's address-space limit
    std::uint32_t cpuSeconds = 0;         // the job's processor-time limit
    std::string temporaryFolder;          // private to the job; its $TMPDIR
    std::vector<std::string> arguments;
    bool operator==(const Job&) const = default;
};

// Fields as length-prefixed byte strings, and back; none when the bytes are not exactly a
// sequence of whole fields.
std::string encodeFields(const std::vector<std::string>& fields);
std::optional<std::vector<std::string>> decodeFields(std::string_view bytes);

std::string encodeJob(const Job& job);
std::optional<Job> decodeJob(std::string_view bytes);

// One frame as it goes over the pipe.
std::string encodeFrame(Tag tag, std::string_view payload);
// The whole frames at the start of `bytes`, in order; a frame cut off at the end (a process
// stopped while writing) and anything after a malformed tag are left out.
std::vector<Frame> decodeFrames(std::string_view bytes);

// Decimal text for the numbers inside fields, and back (none unless the whole text is a number).
std::string numberText(double value);
std::optional<double> parseNumber(std::string_view text);
std::optional<std::int64_t> parseInteger(std::string_view text);

}  // namespace qv::ReaderProtocol
