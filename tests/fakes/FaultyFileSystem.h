#pragma once
// The real file system with faults and events on purpose: the Nth write from now fails, a
// callback runs right after the Nth write (in the middle of a copy, say), a move between two
// folders can be made to copy as between two file systems, and leases can be refused as NFS and
// FUSE refuse them, all on one real file system. Writes are the writes of file content: each
// block of a copy, each part of an atomic write.
// Safe from any thread; the callback runs on the writing thread, outside the object's lock.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/FileSystem.h"
#include "support/Path.h"

namespace qv {

class FaultyFileSystem final : public FileSystem {
public:
    // The `n`th write from now (1: the next one) fails with `error` and writes nothing.
    void failWrite(int n, std::errc error = std::errc::no_space_on_device) {
        const std::lock_guard lock(mutex_);
        failAt_ = writes_ + n;
        failWith_ = error;
    }

    // `callback` runs once, right after the `n`th write from now has landed.
    void afterWrite(int n, std::function<void()> callback) {
        const std::lock_guard lock(mutex_);
        callAt_ = writes_ + n;
        callback_ = std::move(callback);
    }

    // With `across`, a rename between two different folders reports EXDEV, as a rename between
    // two file systems does, so that a move copies; a rename within one folder goes through.
    void actAcrossFileSystems(bool across) {
        const std::lock_guard lock(mutex_);
        across_ = across;
    }

    // With `refused`, every lease is refused with EINVAL, as on a file system that gives none:
    // who holds a file open for writing cannot be told (FileSystem::Writers::unknown).
    void refuseLeases(bool refused) {
        const std::lock_guard lock(mutex_);
        leasesRefused_ = refused;
    }

    // The writes made so far, failed ones included.
    int writes() const {
        const std::lock_guard lock(mutex_);
        return writes_;
    }

protected:
    std::error_code writeAll(int descriptor, std::string_view bytes) const override {
        std::function<void()> callback;
        {
            const std::lock_guard lock(mutex_);
            ++writes_;
            if (writes_ == failAt_) return std::make_error_code(failWith_);
            if (writes_ == callAt_) callback = std::exchange(callback_, nullptr);
        }
        const std::error_code error = FileSystem::writeAll(descriptor, bytes);
        if (callback) callback();
        return error;
    }

    std::error_code renameNoReplace(const std::string& from, const std::string& to) const override {
        {
            const std::lock_guard lock(mutex_);
            if (across_ && Path::parent(from) != Path::parent(to)) {
                return std::make_error_code(std::errc::cross_device_link);
            }
        }
        return FileSystem::renameNoReplace(from, to);
    }

    std::error_code probeReadLease(int descriptor) const override {
        {
            const std::lock_guard lock(mutex_);
            if (leasesRefused_) return std::make_error_code(std::errc::invalid_argument);
        }
        return FileSystem::probeReadLease(descriptor);
    }

private:
    mutable std::mutex mutex_;
    mutable int writes_ = 0;                  // guarded by mutex_
    int failAt_ = 0;                          // guarded by mutex_
    std::errc failWith_{};                    // guarded by mutex_
    int callAt_ = 0;                          // guarded by mutex_
    mutable std::function<void()> callback_;  // guarded by mutex_
    bool across_ = false;                     // guarded by mutex_
    bool leasesRefused_ = false;              // guarded by mutex_
};

}  // namespace qv
