// The reading helper: the process in which the engine opens downloaded documents (see
// platform/ConfinedProcess.h). It is started by the engine with its control socket as descriptor
// 3 and nothing else open, and ends when the engine closes that socket.
//
// Every job runs in a worker process of its own, forked from this single-threaded helper so that
// each starts in a consistent state and shares the libraries the helper loaded. One spare worker
// is forked ahead of the next job and touches the memory a job needs while nothing waits for it:
// a job then starts without paying for the fork and for its first page faults. The helper answers
// each job with its worker's process handle.

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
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
// The heap a spare worker touches before its job: what reading a usual document allocates.
constexpr std::size_t preparedHeapBytes = std::size_t{4} << 20;
constexpr std::size_t preparedStackBytes = std::size_t{256} << 10;

[[noreturn]] void work(const ReaderProtocol::Job& job,
                       const std::vector<FileDescriptor>& descriptors) {
    ReaderOperations::Descriptors own;
    own.reply = descriptors[0].get();
    if (descriptors.size() > 1) own.input = descriptors[1].get();
    if (descriptors.size() > 2) own.output = descriptors[2].get();
    Confinement::keepOnlyDescriptors({own.reply, own.input, own.output});
    if (!Confinement::limitResources(job.addressSpaceBytes, job.cpuSeconds) ||
        ::setenv("TMPDIR", job.temporaryFolder.c_str(), 1) != 0 ||
        ::chdir(job.temporaryFolder.c_str()) != 0) {
        ::_exit(1);
    }
    const bool ran = ReaderOperations::run(job, own) &&
                     ReaderOperations::writeFrame(own.reply, ReaderProtocol::Tag::done, {});
    // The answer is complete: the engine need not wait while this process's memory is torn
    // down. No clean-up otherwise: the libraries' teardown is work for nothing.
    ::close(own.reply);
    ::_exit(ran ? 0 : 1);
}

bool jobWaiting(int channel) {
    pollfd waiting{channel, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0;
}

// Touches the stack and a heap block that is then freed but kept, so that the job's first
// allocations find their pages already there. Stops as soon as the job arrives: a job never
// waits for this.
void touchMemory(int channel) {
    constexpr std::size_t page = 4096;
    constexpr std::size_t stretch = 64 * page;
    std::array<volatile char, preparedStackBytes> stack;
    for (std::size_t at = 0; at < stack.size(); at += page) stack[at] = 0;
    auto* heap = static_cast<char*>(std::malloc(preparedHeapBytes));
    for (std::size_t at = 0; heap != nullptr && at < preparedHeapBytes; at += stretch) {
        if (jobWaiting(channel)) break;
        std::memset(heap + at, 0, std::min(stretch, preparedHeapBytes - at));
    }
    std::free(heap);
}

// A spare waits for one job on `channel`, then does it; it ends when the channel closes first.
[[noreturn]] void spare(int channel) {
    touchMemory(channel);
    std::optional<DescriptorPassing::Received> received =
        DescriptorPassing::receive(channel, maxJobBytes, maxJobDescriptors);
    if (!received) ::_exit(0);
    const std::optional<ReaderProtocol::Job> job = ReaderProtocol::decodeJob(received->bytes);
    if (!job || received->descriptors.empty()) ::_exit(1);
    work(*job, received->descriptors);
}

// A worker forked ahead of its job: the socket its job goes to and its process handle.
struct Spare {
    FileDescriptor channel;
    FileDescriptor handle;
};

// Forks a worker; in the worker, runs `body` (which never returns). The worker's handle in this
// process, or an invalid one.
template <typename Body>
FileDescriptor forkWorker(pid_t helper, Body body) {
    const pid_t worker = ::fork();
    if (worker == 0) {
        if (!Confinement::dieWithParent(helper)) ::_exit(1);
        body();
    }
    if (worker < 0) return FileDescriptor();
    // Not reaped before the next job, so the number cannot name another process yet.
    FileDescriptor handle(static_cast<int>(::syscall(SYS_pidfd_open, worker, 0)));
    if (!handle.valid()) ::kill(worker, SIGKILL);
    return handle;
}

std::optional<Spare> forkSpare(pid_t helper) {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    Spare made{FileDescriptor(ends[0]), FileDescriptor()};
    const FileDescriptor theirs(ends[1]);
    made.handle = forkWorker(helper, [&] {
        made.channel.reset();
        spare(theirs.get());
    });
    if (!made.handle.valid()) return std::nullopt;
    return made;
}

// The process handle of the worker that takes the job: the spare when it is there to take it,
// else a worker forked for it; invalid when none could.
FileDescriptor handOver(std::optional<Spare>& ready, const ReaderProtocol::Job& job,
                        const DescriptorPassing::Received& received, pid_t helper) {
    std::vector<int> descriptors;
    for (const FileDescriptor& descriptor : received.descriptors) {
        descriptors.push_back(descriptor.get());
    }
    std::optional<Spare> taken = std::exchange(ready, std::nullopt);
    if (taken && DescriptorPassing::send(taken->channel.get(), received.bytes, descriptors)) {
        return std::move(taken->handle);
    }
    return forkWorker(helper, [&] { work(job, received.descriptors); });
}

}  // namespace

int main() {
    // Without the filter the workers would still be confined in every other way; a kernel that
    // refuses it loses only that.
    Confinement::denyNetwork();
    ReaderOperations::prepare();
    // Workers allocate from the heap a spare touched in advance: large blocks get no mappings
    // of their own, and freed memory is not handed back to the system.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    const pid_t self = ::getpid();
    std::optional<Spare> ready = forkSpare(self);
    for (;;) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::optional<DescriptorPassing::Received> received =
            DescriptorPassing::receive(controlSocket, maxJobBytes, maxJobDescriptors);
        if (!received) return EXIT_SUCCESS;  // the engine is gone
        const std::optional<ReaderProtocol::Job> job = ReaderProtocol::decodeJob(received->bytes);
        FileDescriptor worker;
        if (job && !received->descriptors.empty()) {
            worker = handOver(ready, *job, *received, self);
        }
        received->descriptors.clear();
        const bool answered = worker.valid()
                                  ? DescriptorPassing::send(controlSocket, "1", {worker.get()})
                                  : DescriptorPassing::send(controlSocket, "0", {});
        if (!answered) return EXIT_FAILURE;
        if (!ready) ready = forkSpare(self);
    }
}
