// The reading helper: the process in which the engine opens downloaded documents (see
// platform/ConfinedProcess.h). It is started by the engine with its control socket as descriptor
// 3 and nothing else open, and ends when the engine closes that socket.
//
// Every job runs in a worker process of its own, forked from this single-threaded helper so that
// each starts in a consistent state and shares the libraries the helper loaded. One spare worker
// is forked ahead of the next job and touches the memory a job needs while nothing waits for it:
// a job then starts without paying for the fork and for its first page faults. The helper answers
// each job with its worker's process handle.
//
// Each worker leads a process group of its own, which every process of its job stays in: the
// worker and, for a job that runs a program, that program, which can start no process of its own.
// Each dies with its parent: the worker with the helper, the program with its worker. The moment a
// worker ends (its job done, or killed at its deadline) the helper kills what is left of its
// group and reaps it; when the engine goes away (its socket closes, however it ended) the helper
// kills every group before it ends itself, so nothing a job started outlives it.

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/DescriptorPassing.h"
#include "platform/ReaderProtocol.h"
#include "reader/Confinement.h"
#include "reader/FileAccess.h"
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
// The threads a job may start (it starts no process but the one program it may run): the
// parsers' and the program's own few; a job that starts threads without end stops here.
constexpr std::uint32_t jobTasks = 64;

// Whether workers count their tasks in user namespaces of their own (see Confinement.h); found
// once, before the first worker is forked.
bool tasksCountedApart = false;

// Sets the job's limits and its temporary folder as its working folder, for the worker and the
// process it may start; false when they could not be set, and the job must not run.
bool limitJob(const ReaderProtocol::Job& job) {
    return Confinement::limitResources(job.addressSpaceBytes, job.cpuSeconds) &&
           Confinement::limitTasks(jobTasks, tasksCountedApart) &&
           ::setenv("TMPDIR", job.temporaryFolder.c_str(), 1) == 0 &&
           ::chdir(job.temporaryFolder.c_str()) == 0 && Confinement::dropCapabilities();
}

// Confines the calling process's reach of the file system to the job (see FileAccess.h); false
// when it could not be, and the process must not go on.
bool confineFiles(const ReaderProtocol::Job& job, const ReaderOperations::Descriptors& own,
                  bool allOfProc) {
    FileAccess::Job reach{job.temporaryFolder, own.input, own.output, {}, allOfProc};
    if (job.operation == ReaderProtocol::runProgram && !job.arguments.empty()) {
        reach.program = job.arguments.front();
    }
    // A kernel without Landlock confines no file access; everything else still holds.
    return FileAccess::confine(reach) != FileAccess::Outcome::failed;
}

[[noreturn]] void work(const ReaderProtocol::Job& job,
                       const std::vector<FileDescriptor>& descriptors) {
    ReaderOperations::Descriptors own;
    own.reply = descriptors[0].get();
    if (descriptors.size() > 1) own.input = descriptors[1].get();
    if (descriptors.size() > 2) own.output = descriptors[2].get();
    Confinement::keepOnlyDescriptors({own.reply, own.input, own.output});
    if (!limitJob(job)) ::_exit(1);
    const pid_t worker = ::getpid();
    const ReaderOperations::JobConfinement confinement{
        [&](bool allOfProc) { return confineFiles(job, own, allOfProc); },
        [worker] { return Confinement::confineJob(worker); }};
    const bool ran = ReaderOperations::run(job, own, confinement) &&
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

// The workers alive, each with its process handle, which becomes readable when it ends.
class Workers {
public:
    // Forks a worker, the leader of a new process group; in the worker, runs `body` (which never
    // returns). Its handle, or none when it could not be started.
    template <typename Body>
    std::optional<int> fork(Body body) {
        const pid_t helper = ::getpid();
        const pid_t worker = ::fork();
        if (worker == 0) {
            if (::setpgid(0, 0) != 0 || !Confinement::dieWithParent(helper)) ::_exit(1);
            body();
        }
        if (worker < 0) return std::nullopt;
        // Also here, so that the group is there before anyone is told of the worker.
        ::setpgid(worker, worker);
        // Not reaped before its handle is readable, so the number cannot name another process.
        FileDescriptor handle(static_cast<int>(::syscall(SYS_pidfd_open, worker, 0)));
        if (!handle.valid()) {
            ::kill(-worker, SIGKILL);
            ::waitpid(worker, nullptr, 0);
            return std::nullopt;
        }
        const int value = handle.get();
        live_.push_back({worker, std::move(handle)});
        return value;
    }

    // The handles to wait on, after `first`.
    std::vector<pollfd> pollSet(int first) const {
        std::vector<pollfd> set = {{first, POLLIN, 0}};
        for (const Worker& worker : live_) set.push_back({worker.handle.get(), POLLIN, 0});
        return set;
    }

    // Ends what is left of the group of each worker whose handle `ready` reports readable (it
    // has ended), then reaps it: its number stays taken until then, so the group killed is its
    // own.
    void reapEnded(const std::vector<pollfd>& ready) {
        for (const pollfd& entry : ready) {
            if ((entry.revents & (POLLIN | POLLHUP)) == 0) continue;
            const auto ended = std::find_if(live_.begin(), live_.end(), [&](const Worker& worker) {
                return worker.handle.get() == entry.fd;
            });
            if (ended == live_.end()) continue;
            ::kill(-ended->pid, SIGKILL);
            while (::waitpid(ended->pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            live_.erase(ended);
        }
    }

    // Kills every worker's group; nothing of any job is left.
    void killAll() const {
        for (const Worker& worker : live_) ::kill(-worker.pid, SIGKILL);
    }

private:
    struct Worker {
        pid_t pid;
        FileDescriptor handle;
    };
    std::vector<Worker> live_;
};

// The socket a spare takes its job from, and its process handle (owned by `Workers`).
struct Spare {
    FileDescriptor channel;
    int handle = -1;
};

std::optional<Spare> forkSpare(Workers& workers) {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    Spare made{FileDescriptor(ends[0]), -1};
    const FileDescriptor theirs(ends[1]);
    const std::optional<int> handle = workers.fork([&] {
        made.channel.reset();
        spare(theirs.get());
    });
    if (!handle) return std::nullopt;
    made.handle = *handle;
    return made;
}

// The process handle of the worker that takes the job: the spare when it is there to take it,
// else a worker forked for it; none when none could.
std::optional<int> handOver(std::optional<Spare>& ready, const ReaderProtocol::Job& job,
                            const DescriptorPassing::Received& received, Workers& workers) {
    std::vector<int> descriptors;
    for (const FileDescriptor& descriptor : received.descriptors) {
        descriptors.push_back(descriptor.get());
    }
    std::optional<Spare> taken = std::exchange(ready, std::nullopt);
    if (taken && DescriptorPassing::send(taken->channel.get(), received.bytes, descriptors)) {
        return taken->handle;
    }
    return workers.fork([&] { work(job, received.descriptors); });
}

// Waits until the engine sends something or a worker ends, reaping every worker that ended.
// False when waiting failed.
bool awaitControl(Workers& workers) {
    for (;;) {
        std::vector<pollfd> waiting = workers.pollSet(controlSocket);
        if (::poll(waiting.data(), waiting.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        workers.reapEnded(waiting);
        if (waiting.front().revents != 0) return true;
    }
}

}  // namespace

int main() {
    // Without the filter the workers would still be confined in every other way; a kernel that
    // refuses it loses only that.
    Confinement::denyNetwork();
    tasksCountedApart = Confinement::tasksCanBeCountedApart();
    ReaderOperations::prepare();
    // Workers allocate from the heap a spare touched in advance: large blocks get no mappings
    // of their own, and freed memory is not handed back to the system.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    Workers workers;
    std::optional<Spare> ready = forkSpare(workers);
    for (;;) {
        std::optional<DescriptorPassing::Received> received;
        if (awaitControl(workers)) {
            received = DescriptorPassing::receive(controlSocket, maxJobBytes, maxJobDescriptors);
        }
        if (!received) {
            // The engine is gone: so is everything its jobs started.
            workers.killAll();
            return EXIT_SUCCESS;
        }
        const std::optional<ReaderProtocol::Job> job = ReaderProtocol::decodeJob(received->bytes);
        std::optional<int> worker;
        if (job && !received->descriptors.empty()) {
            worker = handOver(ready, *job, *received, workers);
        }
        received->descriptors.clear();
        const bool answered = worker ? DescriptorPassing::send(controlSocket, "1", {*worker})
                                     : DescriptorPassing::send(controlSocket, "0", {});
        if (!answered) {
            workers.killAll();
            return EXIT_FAILURE;
        }
        if (!ready) ready = forkSpare(workers);
    }
}
