// The reading helper: the process in which the engine opens downloaded documents (see
// platform/ConfinedProcess.h). It is started by the engine with its control socket as descriptor
// 3 and nothing else open. For every job that arrives it forks a worker, confines it, lets it do
// the job, and answers with the worker's process handle; it forks from a single thread only, so
// every worker starts in a consistent state. It ends when the engine closes the socket.

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/DescriptorPassing.h"
#include "platform/ReaderProtocol.h"
#include "reader/Confinement.h"
#include "reader/Operations.h"

namespace {

using namespace qv;

constexpr int controlSocket = 3;
constexpr std::size_t maxJobBytes = 64 * 1024;
// The reply pipe, the file read and the file written.
constexpr std::size_t maxJobDescriptors = 3;

[[noreturn]] void work(const readerProtocol::Job& job,
                       const std::vector<FileDescriptor>& descriptors, pid_t helper) {
    if (!confinement::dieWithParent(helper)) ::_exit(1);
    readerOperations::Descriptors own;
    own.reply = descriptors[0].get();
    if (descriptors.size() > 1) own.input = descriptors[1].get();
    if (descriptors.size() > 2) own.output = descriptors[2].get();
    confinement::keepOnlyDescriptors({own.reply, own.input, own.output});
    if (!confinement::limitResources(job.addressSpaceBytes, job.cpuSeconds) ||
        ::setenv("TMPDIR", job.temporaryFolder.c_str(), 1) != 0 ||
        ::chdir(job.temporaryFolder.c_str()) != 0) {
        ::_exit(1);
    }
    const bool ran = readerOperations::run(job, own) &&
                     readerOperations::writeFrame(own.reply, readerProtocol::Tag::done, {});
    // No clean-up: the libraries' teardown is work for nothing, and must not write anywhere.
    ::_exit(ran ? 0 : 1);
}

// Forks the worker of one job; its process handle, or an invalid one.
FileDescriptor startWorker(const readerProtocol::Job& job,
                           const std::vector<FileDescriptor>& descriptors, pid_t helper) {
    const pid_t worker = ::fork();
    if (worker == 0) work(job, descriptors, helper);
    if (worker < 0) return FileDescriptor();
    // Not reaped before the next job, so the number cannot name another process yet.
    FileDescriptor handle(static_cast<int>(::syscall(SYS_pidfd_open, worker, 0)));
    if (!handle.valid()) ::kill(worker, SIGKILL);
    return handle;
}

}  // namespace

int main() {
    // Without the filter the workers would still be confined in every other way; a kernel that
    // refuses it loses only that.
    confinement::denyNetwork();
    readerOperations::prepare();
    const pid_t self = ::getpid();
    for (;;) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::optional<descriptorPassing::Received> received =
            descriptorPassing::receive(controlSocket, maxJobBytes, maxJobDescriptors);
        if (!received) return EXIT_SUCCESS;  // the engine is gone
        const std::optional<readerProtocol::Job> job = readerProtocol::decodeJob(received->bytes);
        FileDescriptor worker;
        if (job && !received->descriptors.empty()) {
            worker = startWorker(*job, received->descriptors, self);
        }
        received->descriptors.clear();
        const bool answered =
            worker.valid() ? descriptorPassing::send(controlSocket, "1", {worker.get()})
                           : descriptorPassing::send(controlSocket, "0", {});
        if (!answered) return EXIT_FAILURE;
    }
}
