#pragma once
// An open file descriptor owned by one scope: closed when the owner goes away or takes another.
// Not copyable; moving hands the descriptor over. Not safe to share between threads.

#include <unistd.h>

#include <utility>

namespace qv {

class FileDescriptor final {
public:
    // Takes `value` (negative: none, as a failed open returns).
    explicit FileDescriptor(int value = -1) : value_(value) {}
    FileDescriptor(FileDescriptor&& other) noexcept : value_(std::exchange(other.value_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(std::exchange(other.value_, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    // The descriptor, or a negative value for none.
    int get() const { return value_; }
    bool valid() const { return value_ >= 0; }

    // Hands the descriptor over to the caller, who closes it; none is held afterwards.
    int release() { return std::exchange(value_, -1); }
    // Closes the descriptor held (if any) and takes `value`.
    void reset(int value = -1) {
        if (value_ >= 0) ::close(value_);
        value_ = value;
    }

private:
    int value_;
};

}  // namespace qv
