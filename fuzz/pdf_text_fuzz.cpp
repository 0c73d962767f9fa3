// A PDF as any bytes, read as the reading worker reads it: its PDF text job, run in this process
// without the worker's confinement, with the document in a memory file. The job runs to its end
// and its answer reads back as whole text frames.

#include <sys/mman.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "platform/ReaderProtocol.h"
#include "reader/Operations.h"
#include "support/FileDescriptor.h"

namespace {

// A memory file holding `bytes`, read from its start.
qv::FileDescriptor memoryFile(std::string_view bytes) {
    qv::FileDescriptor file{::memfd_create("document", MFD_CLOEXEC)};
    QV_FUZZ_CHECK(file.valid());
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t count = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        QV_FUZZ_CHECK(count > 0);
        written += static_cast<std::size_t>(count);
    }
    QV_FUZZ_CHECK(::lseek(file.get(), 0, SEEK_SET) == 0);
    return file;
}

std::string contents(int descriptor) {
    std::string bytes;
    char buffer[65536];
    QV_FUZZ_CHECK(::lseek(descriptor, 0, SEEK_SET) == 0);
    for (ssize_t count; (count = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv::ReaderOperations::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const FileDescriptor document = memoryFile(Fuzz::asText(data, size));
    const FileDescriptor answer = memoryFile({});
    // The pages and characters feature extraction asks for.
    ReaderProtocol::Job job;
    job.operation = std::string(ReaderProtocol::pdfText);
    job.arguments = {"2", "2000"};
    QV_FUZZ_CHECK(ReaderOperations::run(job, {.reply = answer.get(), .input = document.get()}));

    const std::string bytes = contents(answer.get());
    std::size_t framed = 0;
    for (const ReaderProtocol::Frame& frame : ReaderProtocol::decodeFrames(bytes)) {
        QV_FUZZ_CHECK(frame.tag == ReaderProtocol::Tag::text);
        framed += ReaderProtocol::encodeFrame(frame.tag, frame.payload).size();
    }
    QV_FUZZ_CHECK(framed == bytes.size());
    return 0;
}
