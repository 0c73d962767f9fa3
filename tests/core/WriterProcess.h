#pragma once
// A real writer in a process of its own that holds a new file open for writing while it lives,
// as a downloader does over a connection that stalls: `cp` copying from a pipe this object feeds
// into the file. `write` hands it bytes and returns once they are in the file; between two
// writes it simply waits, the file still open. `finish` ends the pipe: cp closes the file and
// ends.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "platform/ChildProcess.h"

namespace qv::TestSupport {

class WriterProcess {
public:
    // Starts the writer, which makes the file at `path` (nothing may be there), and returns once
    // it holds the file open. Throws std::runtime_error when it cannot be started.
    explicit WriterProcess(std::string path) : path_(std::move(path)) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the writer");
        input_ = ends[1];
        ChildProcess::Request request;
        request.program = "sh";
        request.arguments = {"-c", R"(exec cp /dev/stdin "$1" <&3)", "sh", path_};
        request.descriptors = {ends[0]};
        pid_ = ChildProcess::start(request);
        ::close(ends[0]);
        if (!pid_) throw std::runtime_error("the writer could not be started");
        waitFor([&] { return std::filesystem::exists(path_); });
    }
    ~WriterProcess() { finish(); }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // Hands `bytes` to the writer; returns once the file has grown by them.
    void write(std::string_view bytes) {
        const std::uintmax_t before = std::filesystem::file_size(path_);
        for (std::string_view left = bytes; !left.empty();) {
            const ssize_t put = ::write(input_, left.data(), left.size());
            if (put <= 0) throw std::runtime_error("the writer took no more");
            left.remove_prefix(static_cast<std::size_t>(put));
        }
        waitFor([&] { return std::filesystem::file_size(path_) >= before + bytes.size(); });
    }

    // Ends the writer's input: it closes the file and ends. Returns once it has; nothing when it
    // has already.
    void finish() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        if (!pid_) return;
        int status = 0;
        ::waitpid(*pid_, &status, 0);
        pid_.reset();
    }

private:
    template <typename Condition>
    static void waitFor(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the writer did not get there");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string path_;
    int input_ = -1;
    std::optional<pid_t> pid_;
};

}  // namespace qv::TestSupport
