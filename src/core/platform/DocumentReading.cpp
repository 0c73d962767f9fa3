/*
 * Turns each reading operation into a job for ConfinedProcess and the answer back into typed
 * values. Files are opened on this side and handed over as descriptors; the other arguments travel
 * as strings, whose order the worker must share. Answers are tagged frames: page texts come raw,
 * the rest as field lists that are decoded and checked here. Lists keep what arrived before a
 * failure, while single results count only when the worker finished and sent exactly one usable
 * frame. No state is kept between calls.
 */
#include "platform/DocumentReading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/FileChecks.h"
#include "support/FileDescriptor.h"

namespace qv::DocumentReading {
namespace {

namespace protocol = ReaderProtocol;

// Runs `job` on the regular file at `path`; a failed answer without running when the path is
// no regular file.
ConfinedProcess::Answer runOn(const std::string& path, ConfinedProcess::Job job) {
    // The descriptor is owned here and so stays open until `run` returns; it replaces the -1 that
    // callers put in `job.input`.
    const FileDescriptor input = FileChecks::openRegularFile(path);
    if (!input.valid()) return {};
    job.input = input.get();
    return ConfinedProcess::run(job);
}

// The fields of every `values` frame, leaving out malformed ones.
std::vector<std::vector<std::string>> valueFrames(const ConfinedProcess::Answer& answer) {
    std::vector<std::vector<std::string>> found;
    for (const protocol::Frame& frame : answer.frames) {
        if (frame.tag != protocol::Tag::values) continue;
        if (std::optional<std::vector<std::string>> fields =
                protocol::decodeFields(frame.payload)) {
            found.push_back(std::move(*fields));
        }
    }
    return found;
}

// The range is checked before the cast, which would otherwise change the value: 2147483648 parses
// as a 64-bit number but is refused here.
std::optional<int> integerField(const std::string& field) {
    const std::optional<std::int64_t> value = protocol::parseInteger(field);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<ImageFacts> factsFrom(const std::vector<std::string>& fields) {
    if (fields.size() != 5) return std::nullopt;
    const std::optional<int> width = integerField(fields[0]);
    const std::optional<int> height = integerField(fields[1]);
    const std::optional<int> count = integerField(fields[2]);
    if (!width || !height || !count || (fields[3] != "0" && fields[3] != "1")) return std::nullopt;
    ImageFacts facts;
    facts.header = {*width, *height, *count, fields[3] == "1"};
    // An empty fifth field is valid and means there is no probe result. One that is filled but not
    // an integer voids the whole answer, so a broken probe is not mistaken for an absent one.
    if (!fields[4].empty()) {
        facts.probeAlpha = integerField(fields[4]);
        if (!facts.probeAlpha) return std::nullopt;
    }
    return facts;
}

// The worker is trusted no further than the file it read: its picture must be as large as its
// pixels say and fit the box asked for.
std::optional<RgbaImage> pictureFrom(const std::vector<std::string>& fields, int maxWidth,
                                     int maxHeight) {
    if (fields.size() != 3) return std::nullopt;
    const std::optional<int> width = integerField(fields[0]);
    const std::optional<int> height = integerField(fields[1]);
    if (!width || !height || *width <= 0 || *height <= 0 || *width > maxWidth ||
        *height > maxHeight) {
        return std::nullopt;
    }
    // Four bytes per pixel: a 200 by 100 picture must bring exactly 80000. The sides are widened
    // before multiplying, because the product could overflow an int.
    if (fields[2].size() !=
        static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * 4) {
        return std::nullopt;
    }
    return RgbaImage{*width, *height, {fields[2].begin(), fields[2].end()}};
}

}  // namespace

Read<std::vector<std::string>> pdfPageTexts(const std::string& path, int pages,
                                            std::size_t maxChars, const Limits& limits) {
    const ConfinedProcess::Answer answer = runOn(
        path,
        {protocol::pdfText, {std::to_string(pages), std::to_string(maxChars)}, -1, -1, limits});
    Read<std::vector<std::string>> read;
    read.ending = answer.ending;
    // Frames are taken in the order they arrived and whatever the ending, so a caller that must
    // know whether pages may be missing has to look at `ending`.
    for (const protocol::Frame& frame : answer.frames) {
        if (frame.tag == protocol::Tag::text) read.value.push_back(frame.payload);
    }
    return read;
}

Read<std::optional<double>> pdfLongestPageSide(const std::string& path, const Limits& limits) {
    const ConfinedProcess::Answer answer = runOn(path, {protocol::pdfPageSide, {}, -1, -1, limits});
    Read<std::optional<double>> read;
    read.ending = answer.ending;
    const auto frames = valueFrames(answer);
    // Several frames or fields count as no answer rather than one being picked. A number that does
    // not parse leaves `value` empty although `ending` says finished.
    if (answer.ending == Ending::finished && frames.size() == 1 && frames.front().size() == 1) {
        read.value = protocol::parseNumber(frames.front().front());
    }
    return read;
}

Read<std::vector<RecognizedLine>> recognizedLines(const std::string& path, int maxSide,
                                                  const std::vector<std::string>& languages,
                                                  std::chrono::milliseconds budget) {
    // The languages go last because their number varies. The worker is told the bare budget while
    // its deadline is longer: a budget of 20 seconds gives a deadline of 35.
    std::vector<std::string> arguments = {std::to_string(maxSide), std::to_string(budget.count())};
    arguments.insert(arguments.end(), languages.begin(), languages.end());
    const Limits limits{budget + recognitionOverhead, pictureLimits.addressSpaceBytes};
    const ConfinedProcess::Answer answer =
        runOn(path, {protocol::recognizeText, std::move(arguments), -1, -1, limits});
    Read<std::vector<RecognizedLine>> read;
    read.ending = answer.ending;
    for (std::vector<std::string>& fields : valueFrames(answer)) {
        // A line without exactly text, height and bottom, or with a number that does not parse, is
        // dropped alone; the others stay.
        if (fields.size() != 3) continue;
        const std::optional<double> height = protocol::parseNumber(fields[1]);
        const std::optional<double> bottom = protocol::parseNumber(fields[2]);
        if (height && bottom) read.value.push_back({std::move(fields[0]), *height, *bottom});
    }
    return read;
}

Read<std::optional<ImageFacts>> imageFacts(const std::string& path, int probeSize,
                                           const Limits& limits) {
    const ConfinedProcess::Answer answer =
        runOn(path, {protocol::imageFacts, {std::to_string(probeSize)}, -1, -1, limits});
    Read<std::optional<ImageFacts>> read;
    read.ending = answer.ending;
    const auto frames = valueFrames(answer);
    if (answer.ending == Ending::finished && frames.size() == 1) {
        read.value = factsFrom(frames.front());
    }
    return read;
}

Read<std::optional<RgbaImage>> thumbnail(const std::string& path, int maxWidth, int maxHeight,
                                         const Limits& limits) {
    Read<std::optional<RgbaImage>> read;
    // No picture fits a box without area, so no worker is started and `ending` keeps its default,
    // failed.
    if (maxWidth <= 0 || maxHeight <= 0) return read;
    const ConfinedProcess::Answer answer =
        runOn(path, {protocol::thumbnail,
                     {std::to_string(maxWidth), std::to_string(maxHeight)},
                     -1,
                     -1,
                     limits});
    read.ending = answer.ending;
    const auto frames = valueFrames(answer);
    if (answer.ending == Ending::finished && frames.size() == 1) {
        // The box is checked again on the answer. A picture refused here leaves `value` empty with
        // `ending` still finished, so callers must test `value` too.
        read.value = pictureFrom(frames.front(), maxWidth, maxHeight);
    }
    return read;
}

Ending writeImageCopy(const std::string& source, const std::string& destination,
                      std::optional<int> maxPixelSize, ImageCodec::Encoding encoding,
                      double quality, const Limits& limits) {
    // Without O_CREAT a missing destination fails, and O_NOFOLLOW refuses a link as the last part
    // of the path. O_TRUNC empties the file before the source is opened, so its old content is
    // gone even when the source cannot be read.
    const FileDescriptor output(
        ::open(destination.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (!output.valid()) return Ending::failed;
    // An absent `maxPixelSize` travels as an empty string, which keeps the other two arguments in
    // their places.
    ConfinedProcess::Job job{
        protocol::imageCopy,
        {maxPixelSize ? std::to_string(*maxPixelSize) : std::string(),
         encoding == ImageCodec::Encoding::png ? "png" : "jpeg", protocol::numberText(quality)},
        -1,
        output.get(),
        limits};
    return runOn(source, std::move(job)).ending;
}

Read<int> runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const Limits& limits, const std::string& readable,
                     const std::string& writable) {
    Read<int> read;
    // Stands for "no exit status", which a real status, 0 or above, cannot be confused with.
    read.value = -1;
    FileDescriptor input;
    FileDescriptor output;
    if (!readable.empty()) {
        input = FileChecks::openRegularFile(readable);
        if (!input.valid()) return read;
    }
    if (!writable.empty()) {
        // Without O_TRUNC, what an existing file holds is still there when the program starts. The
        // type is checked on the opened descriptor, so the answer is about the very file handed
        // over, even if the name is changed meanwhile.
        output.reset(::open(writable.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        struct stat status {};
        if (!output.valid() || ::fstat(output.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return read;
        }
    }
    // The program is the first field and its arguments follow in order.
    std::vector<std::string> fields = {program};
    fields.insert(fields.end(), arguments.begin(), arguments.end());
    const ConfinedProcess::Answer answer = ConfinedProcess::run(
        {protocol::runProgram, std::move(fields), input.get(), output.get(), limits});
    read.ending = answer.ending;
    const auto frames = valueFrames(answer);
    if (answer.ending == Ending::finished && frames.size() == 1 && frames.front().size() == 1) {
        read.value = integerField(frames.front().front()).value_or(-1);
    }
    return read;
}

}  // namespace qv::DocumentReading
