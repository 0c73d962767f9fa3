#pragma once
// A file system for the crash tests' children: it counts each write of file content and each
// refusing rename as a step and kills the process (SIGKILL) right after a chosen step has landed.
// With `across`, every move between two folders copies, as between two file systems.

#include <signal.h>

#include <atomic>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/FileSystem.h"
#include "support/Path.h"

namespace qv::TestSupport {

class StepKillingFileSystem final : public FileSystem {
public:
    // `killAt` 0: never.
    StepKillingFileSystem(bool across, int killAt) : across_(across), killAt_(killAt) {}
    int steps() const { return steps_.load(); }

protected:
    std::error_code writeAll(int descriptor, std::string_view bytes) const override {
        const std::error_code error = FileSystem::writeAll(descriptor, bytes);
        step();
        return error;
    }
    std::error_code renameNoReplace(const std::string& from, const std::string& to) const override {
        const std::error_code error = across_ && Path::parent(from) != Path::parent(to)
                                          ? std::make_error_code(std::errc::cross_device_link)
                                          : FileSystem::renameNoReplace(from, to);
        step();
        return error;
    }

private:
    void step() const {
        if (++steps_ == killAt_) ::raise(SIGKILL);
    }

    const bool across_;
    const int killAt_;
    mutable std::atomic<int> steps_{0};
};

}  // namespace qv::TestSupport
