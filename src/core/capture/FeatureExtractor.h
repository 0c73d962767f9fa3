#pragma once
// Reads a caught file into `FileFeatures`, the record ranking works from: its kind, a text
// snippet (a PDF's first pages, text recognised in an image, or the head of a text file), the
// tokens of its name, text and source domain, the names and dates found there and the web host
// it was downloaded from. It also proposes an image's title line as a file name. Everything is
// computed on this computer; nothing is sent anywhere.
//
// Untrusted files are expected. Nothing here throws or reports an error: what cannot be read is
// left empty and the rest goes on. A file's reading is bounded: two PDF pages, 4 x maxChars bytes
// of text, images scaled down before decoding completes, and a time budget on text recognition.
// PDFs and pictures are parsed only in the confined reading process (DocumentReading.h), with a
// deadline and a memory limit; a document that crashes or stalls it gives what was read before,
// usually nothing.
//
// Thread rules: every operation may run on any thread at the same time. The only shared state
// is `ocrLanguages`, computed once under a once-only guard.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/FileFeatures.h"
#include "model/FileKind.h"
#include "platform/TextRecognizer.h"

namespace qv::FeatureExtractor {

// Time allowed to text recognition of one file at each level; what was read by then is used.
inline constexpr std::chrono::milliseconds fastRecognitionBudget{10'000};
inline constexpr std::chrono::milliseconds accurateRecognitionBudget{20'000};

// The features of the file at `path`; the snippet is at most `maxTextChars` characters.
FileFeatures features(const std::string& path, std::size_t maxTextChars);

// The kind of a file by its extension (compared exactly; callers pass it lower-cased), else by
// its content as sniffed: PDF, image, plain text, else `other` (also when it cannot be read).
FileKind kind(std::string_view extension, const std::string& path);

// The host the file was downloaded from, lower-cased and without a leading "www.", from the
// file's origin attribute; none when it is missing, not an "http" address or has no host.
std::optional<std::string> sourceDomain(const std::string& path);

// A file name made from the largest text at the top of an image (accurate recognition); none
// when there is no image, no line longer than 2 characters, or `sanitizedFilename` refuses it.
std::optional<std::string> imageTitle(const std::string& path);

// The recognition languages, computed once per process from the installed models and the
// user's preferred languages (see `chooseOcrLanguages`).
const std::vector<std::string>& ocrLanguages();

// --- the steps, for the operations above and their tests ------------------------------------

// The normalised text layer of a PDF's first two pages (the second only while fewer than
// `maxChars` characters are held), at most `maxChars` characters; empty when it cannot be read.
// A page still unread at the reading deadline adds nothing.
std::string pdfText(const std::string& path, std::size_t maxChars);

// The normalised text recognised at the fast level in a file's first image, lines joined by
// spaces, at most `maxChars` characters; empty when there is no image or no text.
std::string ocrText(const std::string& path, std::size_t maxChars);

// The normalised head of a text file: its first 4 x `maxChars` bytes decoded as UTF-8 with
// U+FFFD for every invalid or cut-off sequence, at most `maxChars` characters. Empty when it
// cannot be read or holds a NUL byte (binary content is no text, whatever its name says).
std::string plainText(const std::string& path, std::size_t maxChars);

// The distinct names of people, organisations and places in `text`, in text order, in the form
// first met (case-insensitively distinct), each at least 2 characters; at most 12.
std::vector<std::string> namedEntities(std::string_view text);

// The first 5 dates in `text` in text order (equal dates kept), each as an internet date-time
// in UTC ("2024-03-15T12:00:00Z"). A date without a time of day is taken at noon local time.
std::vector<std::string> detectedDates(std::string_view text);

// `text` made into a file name: the characters / : \ ? % * | " < > and line feed, carriage
// return and tab become spaces, whitespace runs become one space, spaces, dots, hyphens and
// underscores are trimmed from both ends. None unless the result has 4 to 50 characters, holds
// a letter and holds no comma.
std::optional<std::string> sanitizedFilename(std::string_view text);

// The recognition languages for the `supported` codes and the user's `preferred` ones: for each
// preferred code in order, the first supported code equal to it or starting with its first two
// characters (each once); then an English code when none is held yet; "en-US" when empty.
std::vector<std::string> chooseOcrLanguages(const std::vector<std::string>& supported,
                                            const std::vector<std::string>& preferred);

// The title text of recognised lines: lines longer than 2 characters (trimmed) whose height is
// at least 0.85 of the tallest, highest first (ties keep their order), the first 3 joined by
// spaces, made a file name by `sanitizedFilename`.
std::optional<std::string> titleFromLines(const std::vector<RecognizedLine>& lines);

// The host of an address ("scheme://user@host:port/path"), lower-cased, without a leading
// "www."; none when the address is malformed or has no host.
std::optional<std::string> hostOfAddress(std::string_view address);

}  // namespace qv::FeatureExtractor
