#pragma once
// Lets test code meet folders that refuse access also when the tests run as root (root reads
// every folder, whatever its mode): the file-system identity of one thread becomes "nobody".
// Threads started from that thread keep the identity it had when they were started.

#include <sys/fsuid.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace qv::TestSupport {

// While it lives, the calling thread reaches files as "nobody" when the process runs as root;
// as another user it changes nothing. Folders the thread is to reach must be open to others.
class Unprivileged {
public:
    Unprivileged() {
        if (::geteuid() == 0) previous_ = ::setfsuid(nobody);
    }
    ~Unprivileged() {
        if (previous_ >= 0) ::setfsuid(static_cast<uid_t>(previous_));
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    static constexpr uid_t nobody = 65534;
    int previous_ = -1;
};

// Runs `work` to its end on a new thread that is `Unprivileged` throughout.
inline void runUnprivileged(const std::function<void()>& work) {
    std::thread([&] {
        const Unprivileged identity;
        work();
    }).join();
}

}  // namespace qv::TestSupport
