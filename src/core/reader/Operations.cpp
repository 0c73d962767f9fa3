/*
 * Carries out one job inside a forked worker: `run` picks the operation by name, and the operation
 * checks its arguments, reads the document through a `/proc/self/fd` name and sends its results as
 * frames on the reply pipe. `prepare` belongs before the fork, so that workers inherit what it set
 * up. A false return means the job failed, while a true one may follow no frames at all, as when a
 * PDF cannot be opened for its text. Confinement comes before any document is opened; only the job
 * that runs a program orders those steps itself, because it still has to fork.
 */
#include "reader/Operations.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/ImageCodec.h"
#include "platform/ImageReader.h"
#include "platform/PdfText.h"
#include "platform/TextRecognizer.h"
#include "platform/Vips.h"
#include "reader/Confinement.h"
#include "support/Text.h"

namespace qv::ReaderOperations {
namespace {

namespace protocol = ReaderProtocol;
using Arguments = std::vector<std::string>;

// The libraries open documents by name; this name is the descriptor itself, so nothing else
// can be read in its place.
std::string descriptorPath(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// Accepts 1 up to INT32_MAX, so the narrowing cast cannot lose anything: "0", "-5" and
// "2147483648" all give no value, as does text that is not a number.
std::optional<int> positive(const std::string& text) {
    const std::optional<std::int64_t> value = protocol::parseInteger(text);
    if (!value || *value <= 0 || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

bool writeValues(int reply, const std::vector<std::string>& values) {
    return writeFrame(reply, protocol::Tag::values, protocol::encodeFields(values));
}

// Arguments: pages, characters.
bool pdfText(const Arguments& arguments, const Descriptors& descriptors) {
    // Malformed arguments fail the job before the document is opened. A character limit of zero is
    // allowed, unlike a page limit of zero.
    if (arguments.size() != 2 || descriptors.input < 0) return false;
    const std::optional<int> pages = positive(arguments[0]);
    const std::optional<std::int64_t> maxChars = protocol::parseInteger(arguments[1]);
    if (!pages || !maxChars || *maxChars < 0) return false;
    const std::optional<PdfDocument> document =
        PdfDocument::open(descriptorPath(descriptors.input));
    // A document that does not open as a PDF is an answer without text, not a failed job.
    if (!document) return true;
    // Characters read so far, pages joined by line ends; a line end always ends a character, so
    // the pages' counts add up.
    std::uint64_t characters = 0;
    // Asking for more pages than the document has is no error: 50 pages asked of a 3-page document
    // read 3.
    const int count = std::min(*pages, document->pageCount());
    for (int index = 0; index < count; ++index) {
        const std::optional<std::string> page = document->pageText(index);
        if (!page) continue;
        // Each page goes out as soon as it is read: a later page that never ends must not take
        // the earlier ones with it.
        if (!writeFrame(descriptors.reply, protocol::Tag::text, *page)) return false;
        // The added line end is counted but not sent, so the receiver has to join the pages
        // itself.
        characters += Text::graphemeCount(*page + '\n');
        // The limit is checked after a page has gone out, so pages are never cut and the total may
        // pass it. With a limit of 10, pages of 6 and 5 characters count 7, then 13: both are sent
        // and the third is not read. A limit of 0 still sends the first readable page.
        if (characters >= static_cast<std::uint64_t>(*maxChars)) break;
    }
    return true;
}

bool pdfPageSide(const Arguments& arguments, const Descriptors& descriptors) {
    if (!arguments.empty() || descriptors.input < 0) return false;
    const std::optional<PdfDocument> document =
        PdfDocument::open(descriptorPath(descriptors.input));
    // No document and no measurable page both end as an empty `side`, which fails the job without
    // writing a frame.
    const std::optional<double> side = document ? document->longestPageSide() : std::nullopt;
    return side && writeValues(descriptors.reply, {protocol::numberText(*side)});
}

// Arguments: largest side, budget in milliseconds, language codes.
bool recognizeText(const Arguments& arguments, const Descriptors& descriptors) {
    if (arguments.size() < 2 || descriptors.input < 0) return false;
    const std::optional<int> side = positive(arguments[0]);
    const std::optional<int> budget = positive(arguments[1]);
    if (!side || !budget) return false;
    // The codes may be missing altogether; the recogniser then gets an empty list.
    const std::vector<std::string> languages(arguments.begin() + 2, arguments.end());
    const std::optional<GrayImage> image =
        ImageReader::firstImage(descriptorPath(descriptors.input), *side);
    // A file that gives no picture has no lines to report, so the job still succeeds.
    if (!image) return true;
    for (const RecognizedLine& line :
         TextRecognizer::recognize(*image, languages, std::chrono::milliseconds(*budget))) {
        // One frame for each line, its fields in the order text, height, bottom.
        if (!writeValues(descriptors.reply, {line.text, protocol::numberText(line.height),
                                             protocol::numberText(line.bottom)})) {
            return false;
        }
    }
    return true;
}

// Arguments: probe size.
bool imageFacts(const Arguments& arguments, const Descriptors& descriptors) {
    if (arguments.size() != 1 || descriptors.input < 0) return false;
    const std::optional<int> probeSize = positive(arguments[0]);
    if (!probeSize) return false;
    const std::string path = descriptorPath(descriptors.input);
    const std::optional<ImageCodec::ImageHeader> header = ImageCodec::readHeader(path);
    if (!header) return false;
    // Stays empty when there is no alpha channel or the probe gives no value. The field is sent
    // either way, so the answer has five fields and an empty one differs from an alpha of "0".
    std::string probeAlpha;
    if (header->hasAlphaChannel) {
        if (const std::optional<int> alpha = ImageCodec::smallestProbeAlpha(path, *probeSize)) {
            probeAlpha = std::to_string(*alpha);
        }
    }
    return writeValues(
        descriptors.reply,
        {std::to_string(header->width), std::to_string(header->height),
         std::to_string(header->imageCount), header->hasAlphaChannel ? "1" : "0", probeAlpha});
}

// Arguments: largest side (empty: none), "png" or "jpeg", quality.
bool imageCopy(const Arguments& arguments, const Descriptors& descriptors) {
    if (arguments.size() != 3 || descriptors.input < 0 || descriptors.output < 0) return false;
    std::optional<int> maxPixelSize;
    // An empty size means no limit, but a size that is given must be valid: "0" fails the job
    // rather than lifting the limit.
    if (!arguments[0].empty()) {
        maxPixelSize = positive(arguments[0]);
        if (!maxPixelSize) return false;
    }
    if (arguments[1] != "png" && arguments[1] != "jpeg") return false;
    const std::optional<double> quality = protocol::parseNumber(arguments[2]);
    if (!quality) return false;
    const auto encoding =
        arguments[1] == "png" ? ImageCodec::Encoding::png : ImageCodec::Encoding::jpeg;
    // The copy goes to the open descriptor itself, while the source is passed by name.
    return ImageCodec::writeScaledCopy(descriptorPath(descriptors.input), descriptors.output,
                                       maxPixelSize, encoding, *quality);
}

// Arguments: largest width, largest height. A PDF shows its first page; anything else that
// opens as a picture shows its first image.
bool thumbnail(const Arguments& arguments, const Descriptors& descriptors) {
    if (arguments.size() != 2 || descriptors.input < 0) return false;
    const std::optional<int> width = positive(arguments[0]);
    const std::optional<int> height = positive(arguments[1]);
    if (!width || !height) return false;
    const std::string path = descriptorPath(descriptors.input);
    const std::optional<PdfDocument> document = PdfDocument::open(path);
    // The choice rests on whether the file opens as a PDF. If its first page then fails to render,
    // the job fails; the picture decoder is not tried.
    const std::optional<RgbaImage> image = document
                                               ? document->renderPage(0, *width, *height)
                                               : ImageCodec::scaledPixels(path, *width, *height);
    if (!image) return false;
    // The third field holds the raw pixel bytes, which may include zeros, hence a string built
    // from the range and not from a C string.
    return writeValues(descriptors.reply,
                       {std::to_string(image->width), std::to_string(image->height),
                        std::string(image->pixels.begin(), image->pixels.end())});
}

// Arguments: the program and its arguments. The program keeps the reply pipe open (unused) so
// that the pipe closes only when it has ended too: its temporary files are gone by then.
bool runProgram(const Arguments& arguments, const Descriptors& descriptors,
                const JobConfinement& confine) {
    // The wide form leaves all of /proc within reach, because the child inherits this confinement
    // and can only narrow it. Its own /proc folder must still be reachable when it confines itself
    // to that.
    if (arguments.empty() || !confine.files(true)) return false;
    // These pointers refer to the strings in `arguments`, which outlive the exec; the list must
    // end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork, since in the child `getpid` would give the child's own number.
    const pid_t worker = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The job's other descriptors close on exec.
        if (!Confinement::dieWithParent(worker) || !confine.files(false) || !confine.calls()) {
            ::_exit(127);
        }
        ::fcntl(descriptors.reply, F_SETFD, 0);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // Only now, because no process can be started after this step. The program may already be
    // running, so a failure here has to kill it.
    if (!confine.calls()) {
        ::kill(child, SIGKILL);
        return false;
    }
    int status = 0;
    // A signal may interrupt the wait, which is then simply resumed.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // Follows the shell's convention: an exit with 3 gives 3, an end by SIGKILL (9) gives 137. 127
    // may also mean that the child could not be confined or the program not started. Whatever the
    // code, the job counts as done and the caller judges it.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return writeValues(descriptors.reply, {std::to_string(code)});
}

}  // namespace

void prepare() {
    PdfDocument::prepareLibrary();
    VipsLibrary::ensureStarted();
    // Called for its set-up alone; the count is dropped.
    Text::graphemeCount("prepared");
    ::tzset();
}

// A pipe may take only part of the bytes, so the loop goes on from what was written: of 100 bytes
// with 60 taken, the next call offers the last 40. Interrupted calls are repeated; any other error
// ends the frame, perhaps after part of it went out.
bool writeFrame(int reply, protocol::Tag tag, std::string_view payload) {
    const std::string bytes = protocol::encodeFrame(tag, payload);
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t count = ::write(reply, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

bool run(const protocol::Job& job, const Descriptors& descriptors, const JobConfinement& confine) {
    const std::string_view operation = job.operation;
    // Must come before the confinement below, after which `runProgram` could no longer fork.
    if (operation == protocol::runProgram) return runProgram(job.arguments, descriptors, confine);
    if (!confine.files(false) || !confine.calls()) return false;
    if (operation == protocol::pdfText) return pdfText(job.arguments, descriptors);
    if (operation == protocol::pdfPageSide) return pdfPageSide(job.arguments, descriptors);
    if (operation == protocol::recognizeText) return recognizeText(job.arguments, descriptors);
    if (operation == protocol::imageFacts) return imageFacts(job.arguments, descriptors);
    if (operation == protocol::imageCopy) return imageCopy(job.arguments, descriptors);
    if (operation == protocol::thumbnail) return thumbnail(job.arguments, descriptors);
    return false;
}

}  // namespace qv::ReaderOperations
