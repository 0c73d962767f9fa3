#include "platform/ConfinedProcess.h"

#include <fcntl.h>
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
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/ChildProcess.h"
#include "platform/DescriptorPassing.h"
#include "platform/TemporaryItems.h"
#include "support/Deadline.h"
#include "support/FileDescriptor.h"
#include "support/Path.h"
#include "support/ProductNames.h"
#include "support/Uuid.h"

namespace qv::ConfinedProcess {
namespace {

using Clock = std::chrono::steady_clock;

// How long the helper may take to fork a worker for a job.
constexpr std::chrono::seconds handOverTimeout{10};
// After a kill, how long the reply pipe may take to close (every process of the job gone).
constexpr std::chrono::seconds endTimeout{10};
// No operation answers with more than this; a worker that does is stopped.
constexpr std::size_t maxAnswerBytes = std::size_t{64} << 20;
// Processor time beyond the deadline after which the kernel itself stops a worker.
constexpr std::chrono::seconds cpuGrace{5};

struct ProgramSetting {
    std::mutex mutex;
    std::string path;
};

ProgramSetting& programSetting() {
    static ProgramSetting setting;
    return setting;
}

bool isExecutable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> besideThisProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return (self.parent_path() / programName).string();
}

std::vector<std::string> helperEnvironment() {
    std::vector<std::string> environment = {
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "LANG=C.UTF-8",
        // One document per worker, read on one thread: the recogniser's parallel regions and
        // libvips' thread pool would each reserve address space the limit must not spend.
        "OMP_THREAD_LIMIT=1",
        "VIPS_CONCURRENCY=1",
        // Every library call resolved once in the helper, not again in each forked worker.
        "LD_BIND_NOW=1",
    };
    // Where the recognition models are, and the options of a sanitizer build's runtime.
    for (const char* name : {"TESSDATA_PREFIX", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    return environment;
}

#ifndef PIDFD_SIGNAL_PROCESS_GROUP
constexpr unsigned int PIDFD_SIGNAL_PROCESS_GROUP = 1U << 2;  // Linux 6.9
#endif

void killProcess(int handle) {
    ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
}

// The number of the process behind `handle`; none once it has been reaped.
std::optional<pid_t> processNumber(int handle) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(handle));
    for (std::string line; std::getline(info, line);) {
        if (!line.starts_with("Pid:")) continue;
        const long number = std::strtol(line.c_str() + 4, nullptr, 10);
        return number > 0 ? std::optional<pid_t>(static_cast<pid_t>(number)) : std::nullopt;
    }
    return std::nullopt;
}

// Kills the job's worker and every process of its group: what the job started too. The helper
// kills the group as soon as the worker has ended, so a worker already reaped has none left.
void killJob(int worker) {
    if (::syscall(SYS_pidfd_send_signal, worker, SIGKILL, nullptr, PIDFD_SIGNAL_PROCESS_GROUP) ==
        0) {
        return;
    }
    // A kernel before 6.9, or a worker that ended before its group: the group by its number,
    // which stays taken while the worker is not reaped or anything of the group runs.
    if (const std::optional<pid_t> leader = processNumber(worker)) ::kill(-*leader, SIGKILL);
    killProcess(worker);
}

// The helper that forks the workers, started on first use (or ahead of it) and again after it died.
class Helper {
public:
    // Hands `job` with `descriptors` to a new worker; the worker's process handle, or an
    // invalid one when no worker could be started.
    FileDescriptor handOver(const std::string& job, const std::vector<int>& descriptors) {
        const std::lock_guard lock(mutex_);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!control_.valid() && !start()) return FileDescriptor();
            if (DescriptorPassing::send(control_.get(), job, descriptors)) {
                if (std::optional<FileDescriptor> worker = awaitWorker()) return std::move(*worker);
            }
            // The helper is gone or stuck: a new one takes the job.
            stop();
        }
        return FileDescriptor();
    }

    // Starts the helper unless one runs (a helper that ended is replaced); whether one runs
    // afterwards.
    bool ensureStarted() {
        const std::lock_guard lock(mutex_);
        if (running()) return true;
        stop();
        return start();
    }

private:
    // Whether the helper started last still runs: its process handle turns readable when it ends.
    bool running() const {
        if (!control_.valid()) return false;
        if (!handle_.valid()) return true;  // nothing tells; a job finds out
        pollfd ended{handle_.get(), POLLIN, 0};
        return ::poll(&ended, 1, 0) <= 0 || (ended.revents & POLLIN) == 0;
    }

    bool start() {
        const std::optional<std::string> path = program();
        int ends[2] = {-1, -1};
        if (!path || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
            return false;
        }
        FileDescriptor ours(ends[0]);
        const FileDescriptor theirs(ends[1]);
        ChildProcess::Request request;
        request.program = *path;
        request.descriptors = {theirs.get()};
        request.environment = helperEnvironment();
        const std::optional<pid_t> started = ChildProcess::start(request);
        if (!started) return false;
        pid_ = *started;
        handle_ = FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
        control_ = std::move(ours);
        return true;
    }

    void stop() {
        control_.reset();
        if (pid_ < 0) return;
        if (handle_.valid()) {
            killProcess(handle_.get());
        } else {
            ::kill(pid_, SIGKILL);  // not reaped yet, so the number is still the helper's
        }
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        handle_.reset();
        pid_ = -1;
    }

    // The helper's reply to a job: the worker's handle, an invalid handle when the helper could
    // not start a worker, or none when the helper did not answer.
    std::optional<FileDescriptor> awaitWorker() {
        pollfd waiting{control_.get(), POLLIN, 0};
        const Clock::time_point deadline = Clock::now() + handOverTimeout;
        int ready = -1;
        do {
            ready = ::poll(&waiting, 1, millisecondsUntil(deadline));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return std::nullopt;
        std::optional<DescriptorPassing::Received> reply =
            DescriptorPassing::receive(control_.get(), 16, 1);
        if (!reply) return std::nullopt;
        if (reply->bytes != "1" || reply->descriptors.size() != 1) return FileDescriptor();
        return std::move(reply->descriptors.front());
    }

    std::mutex mutex_;
    FileDescriptor control_;
    FileDescriptor handle_;
    pid_t pid_ = -1;
};

// Never destroyed: jobs on other threads may still run while the process exits. The helper
// ends by itself when its control socket closes with this process.
Helper& helper() {
    static Helper* const shared = new Helper;
    return *shared;
}

// Removes the job's temporary folder when the job is over.
class FolderRemoval {
public:
    explicit FolderRemoval(std::string path) : path_(std::move(path)) {}
    ~FolderRemoval() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;

private:
    std::string path_;
};

enum class Reading { complete, failed, timedOut };

// Reads the answer until every process of the job has closed the pipe; kills the worker at the
// deadline or when it answers too much.
Reading readAnswer(int pipe, int worker, Clock::time_point deadline, std::string& bytes) {
    Reading reading = Reading::complete;
    bool killed = false;
    const auto stop = [&](Reading why) {
        killJob(worker);
        killed = true;
        reading = why;
        deadline = Clock::now() + endTimeout;
    };
    std::array<char, 65536> buffer{};
    for (;;) {
        pollfd waiting{pipe, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (killed) return reading;  // the pipe stays open: no use waiting longer
            stop(Reading::timedOut);
            continue;
        }
        const ssize_t count = ready < 0 ? -1 : ::read(pipe, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            if (!killed) stop(Reading::failed);
            return reading;
        }
        if (count == 0) return reading;
        if (killed) continue;
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        if (bytes.size() > maxAnswerBytes) stop(Reading::failed);
    }
}

std::uint32_t cpuSeconds(std::chrono::milliseconds deadline) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(deadline + cpuGrace).count();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds, 1, UINT32_MAX));
}

}  // namespace

void setProgram(std::string path) {
    ProgramSetting& setting = programSetting();
    const std::lock_guard lock(setting.mutex);
    setting.path = std::move(path);
}

std::optional<std::string> program() {
    {
        ProgramSetting& setting = programSetting();
        const std::lock_guard lock(setting.mutex);
        if (!setting.path.empty()) {
            if (isExecutable(setting.path)) return setting.path;
            return std::nullopt;
        }
    }
    if (std::optional<std::string> beside = besideThisProgram(); beside && isExecutable(*beside)) {
        return beside;
    }
    if (isExecutable(QV_READER_INSTALLED_PROGRAM)) return std::string(QV_READER_INSTALLED_PROGRAM);
    return std::nullopt;
}

bool startHelper() {
    return helper().ensureStarted();
}

Answer run(const Job& job) {
    Answer answer;
    const std::optional<std::string> folder = TemporaryItems::createPrivateFolder(
        std::string(ProductNames::readingFolderPrefix) + makeUuid());
    if (!folder) return answer;
    const FolderRemoval removal(*folder);
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return answer;
    const FileDescriptor replyRead(ends[0]);
    FileDescriptor replyWrite(ends[1]);

    std::vector<int> descriptors = {replyWrite.get()};
    // The output comes third: a job that writes without reading reads the null device.
    FileDescriptor nothingToRead;
    if (job.input < 0 && job.output >= 0) {
        nothingToRead.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!nothingToRead.valid()) return answer;
    }
    const int input = job.input >= 0 ? job.input : nothingToRead.get();
    if (input >= 0) descriptors.push_back(input);
    if (input >= 0 && job.output >= 0) descriptors.push_back(job.output);
    const ReaderProtocol::Job message{std::string(job.operation), job.limits.addressSpaceBytes,
                                      cpuSeconds(job.limits.deadline), *folder, job.arguments};
    const FileDescriptor worker =
        helper().handOver(ReaderProtocol::encodeJob(message), descriptors);
    // Only the worker may hold the write end now, so the pipe closes when the job is over.
    replyWrite.reset();
    if (!worker.valid()) return answer;

    std::string bytes;
    const Reading reading =
        readAnswer(replyRead.get(), worker.get(), Clock::now() + job.limits.deadline, bytes);
    answer.frames = ReaderProtocol::decodeFrames(bytes);
    const bool done =
        !answer.frames.empty() && answer.frames.back().tag == ReaderProtocol::Tag::done;
    if (done) answer.frames.pop_back();
    if (reading == Reading::timedOut) {
        answer.ending = Ending::timedOut;
    } else if (reading == Reading::complete && done) {
        answer.ending = Ending::finished;
    }
    return answer;
}

}  // namespace qv::ConfinedProcess
