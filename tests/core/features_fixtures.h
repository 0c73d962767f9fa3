#pragma once
// Small generated documents for the feature-extraction tests and benchmark: text PDFs written
// by hand, an encrypted copy made by Ghostscript, PNG pictures of rendered text, and the origin
// attribute of a download.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::TestSupport {

// The content stream of a page showing `lines` in Helvetica (font F1), top to bottom.
std::string linesContent(const std::vector<std::string>& lines);

// The content stream of a page of `words` short words in Helvetica (font F1), each placed on its
// own at a pseudo-random spot: text extraction must sort them into lines, which takes time that
// grows much faster than the number of words.
std::string scatteredWordsContent(int words);

// A PDF with one page per content stream, Helvetica as its font F1; `streamEntries` are added
// to each stream's dictionary (a filter the contents are encoded with).
std::string pdfWithContents(const std::vector<std::string>& contents,
                            const std::string& streamEntries = "");

// A one-page PDF of a few hundred kilobytes whose compressed content shows one string of
// `letters` letters: the parser must hold all of them at once.
std::string inflatingPdf(std::size_t letters);

// A PDF with one page per entry, each page showing its lines in Helvetica (ASCII text).
// `textLayer` false draws a filled rectangle instead of text, like a scan without recognition.
std::string pdfWithPages(const std::vector<std::vector<std::string>>& pages, bool textLayer = true);

// Writes `content` to `path`; true on success.
bool writeFile(const std::string& path, const std::string& content);

// Runs a program with its arguments (no shell) and waits; true when it exits with 0.
bool runProgram(const std::vector<std::string>& arguments);

// Encrypts the PDF at `source` into `target` with a user password; false when Ghostscript is
// missing or fails.
bool encryptPdf(const std::string& source, const std::string& target);

// Renders Pango `markup` black on white into a PNG at `path` with a white margin; false on
// failure. `dpi` sets the size of the type.
bool renderTextPng(const std::string& path, const std::string& markup, int dpi, int margin = 40);

// The same as a HEIC picture; false where libvips cannot write HEIC.
bool renderTextHeic(const std::string& path, const std::string& markup, int dpi);

// Writes a blank grey PNG of the given size.
bool blankPng(const std::string& path, int width, int height);

// Grey noise as a lossless WebP: several megabytes that take a while to decode; false on
// failure.
bool noiseWebp(const std::string& path, int width, int height);

// Sets the origin attribute of the file; false when the file system refuses user attributes.
bool setOrigin(const std::string& path, const std::string& address);

}  // namespace qv::TestSupport
