#pragma once
// Special files named like documents (a named pipe, a link to an endless device), and a guard for
// calls that such a file could block or keep busy forever.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv::TestSupport {

// A named pipe at `path`; false when it cannot be made.
inline bool makePipe(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// `path` made a link to /dev/zero, which reads as zeros without end; false when it cannot be.
inline bool makeEndlessLink(const std::string& path) {
    return ::symlink("/dev/zero", path.c_str()) == 0;
}

// Runs `call` (which must own what it uses) on a thread of its own; true when it returned within
// `patience`. A call stuck opening one of `pipes` is then released by opening the pipe for
// writing; a call that still does not return is left running, and the caller's test fails.
template <typename Call>
bool returnsWithin(std::chrono::seconds patience, Call call,
                   const std::vector<std::string>& pipes = {}) {
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> done = returned->get_future();
    std::thread([call = std::move(call), returned]() mutable {
        call();
        returned->set_value();
    }).detach();
    if (done.wait_for(patience) == std::future_status::ready) return true;
    for (const std::string& pipe : pipes) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    done.wait_for(std::chrono::seconds(5));
    return false;
}

}  // namespace qv::TestSupport
