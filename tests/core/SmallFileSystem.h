#pragma once
// A small file system of its own (tmpfs) mounted at a folder while the object lives, so that a
// test meets a full or a read-only disk for real. Mounting needs root with the right to mount;
// where the system refuses that right, QV_MOUNT_OR_END skips the test, saying why (a missing
// right is no missing install step), and fails it for any other reason:
//   QV_MOUNT_OR_END(disk, tree.path("full"));
//   disk->fill();

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv::TestSupport {

class SmallFileSystem {
public:
    // A file system of `bytes` mounted at `folder` (made when missing); none when it cannot be
    // mounted, with the reason in `why` and `refused` set when the system denied the right.
    static std::unique_ptr<SmallFileSystem> mount(std::string& why, bool& refused,
                                                  const std::string& folder,
                                                  std::size_t bytes = 64 << 10) {
        std::filesystem::create_directories(folder);
        const std::string size = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            refused = errno == EPERM || errno == EACCES;
            why = "can't mount a small file system at " + folder + " (" + std::strerror(errno) +
                  "): this test needs root with the right to mount";
            return nullptr;
        }
        return std::unique_ptr<SmallFileSystem>(new SmallFileSystem(folder));
    }
    ~SmallFileSystem() { ::umount2(folder_.c_str(), MNT_DETACH); }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    const std::string& folder() const { return folder_; }

    // Writes a file "filler" until no byte more fits.
    void fill() const {
        const int filler = ::open((folder_ + "/filler").c_str(),
                                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (filler < 0) return;
        const std::vector<char> block(4096, 'f');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        while (::write(filler, block.data(), 1) > 0) {
        }
        ::close(filler);
    }

    // Makes it read-only from now on (what is in it stays readable).
    bool makeReadOnly() const {
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    explicit SmallFileSystem(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
};

}  // namespace qv::TestSupport

// Declares `name`, a SmallFileSystem mounted by SmallFileSystem::mount(why, refused, ...)
// with the arguments after it, or ends the test: a skip where the system denies the right to
// mount, a failure otherwise.
#define QV_MOUNT_OR_END(name, ...)                                                          \
    std::string name##Refusal;                                                              \
    bool name##Denied = false;                                                              \
    const std::unique_ptr<::qv::TestSupport::SmallFileSystem> name =                        \
        ::qv::TestSupport::SmallFileSystem::mount(name##Refusal, name##Denied, __VA_ARGS__); \
    if (!(name)) {                                                                          \
        if (name##Denied) GTEST_SKIP() << name##Refusal;                                    \
        FAIL() << name##Refusal;                                                            \
    }
