#pragma once
// The PDF compressor of this platform: Ghostscript's pdfwrite device in its safe mode, run in the
// confined reading process (ConfinedProcess.h) with a time-out and an address-space limit; its
// temporary files live in the job's private folder and go with it, also when a run is killed.
// The source is first read there with poppler to make sure it is a PDF with pages and to learn
// its page sizes. Safe from any thread.

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/PdfCompressor.h"

namespace qv {

class GhostscriptPdfCompressor final : public PdfCompressor {
public:
    // Ghostscript may use this much address space; large scans need room for their pages.
    static constexpr std::uint64_t addressSpaceBytes = std::uint64_t{2} << 30;

    // `program` is the Ghostscript executable; a run longer than `timeout` is stopped.
    explicit GhostscriptPdfCompressor(std::string program = "gs",
                                      std::chrono::milliseconds timeout = std::chrono::minutes(2));

    // `stopped` when reading the page sizes or Ghostscript's run was still going at its
    // deadline.
    CompressOutcome compress(const std::string& source, const std::string& destination,
                             const PdfSettings& settings) override;

private:
    std::string program_;
    std::chrono::milliseconds timeout_;
};

}  // namespace qv
