#pragma once
// A mount table that answers whatever text it was last given. Safe from any thread.

#include <mutex>
#include <string>
#include <utility>

#include "platform/Mounts.h"

namespace qv {

class FakeMountTable final : public MountTable {
public:
    explicit FakeMountTable(std::string text = {}) : text_(std::move(text)) {}

    std::string mountInfo() const override {
        const std::lock_guard lock(mutex_);
        return text_;
    }

    void set(std::string text) {
        const std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }

private:
    mutable std::mutex mutex_;
    std::string text_;  // guarded by mutex_
};

}  // namespace qv
