#pragma once
// The moments a user waits for, written to the log category "qv.timing", which stays
// silent unless turned on (QT_LOGGING_RULES="qv.timing.info=true"). Each line carries
// the monotonic clock's reading in seconds, the clock a benchmark driving the running
// application reads too (bench/first_document_bench.py), and never a file's name.
//
// Thread rules: any thread.

#include <cstddef>

namespace qv::TimingLog {

// The current file's suggestions were published, `rows` of them.
void suggestionsPublished(std::size_t rows);

}  // namespace qv::TimingLog
