#pragma once
// The PDF compressor of this platform: Ghostscript's pdfwrite device run as a child process in
// its safe mode, with a time-out. The source is first opened with poppler to make sure it is a
// PDF with pages and to learn its page sizes. Safe from any thread.

#include <chrono>

#include "platform/PdfCompressor.h"

namespace qv {

class GhostscriptPdfCompressor final : public PdfCompressor {
public:
    // `program` is the Ghostscript executable; a run longer than `timeout` is stopped and fails.
    explicit GhostscriptPdfCompressor(std::string program = "gs",
                                      std::chrono::milliseconds timeout = std::chrono::minutes(2));

    bool compress(const std::string& source, const std::string& destination,
                  const PdfSettings& settings) override;

private:
    std::string program_;
    std::chrono::milliseconds timeout_;
};

}  // namespace qv
