#pragma once
// An in-memory secret store for tests: keeps secrets by identity, can be told to refuse writes,
// and logs each call so tests can check how a caller used it. Thread safe.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/SecretStore.h"

namespace qv {

class FakeSecretStore final : public SecretStore {
public:
    FakeSecretStore() = default;

    bool store(const SecretItem& item, std::string_view secret) override {
        const std::lock_guard guard(mutex_);
        calls_.push_back("store");
        if (refuseWrites_) return false;
        secrets_.insert_or_assign(key(item), std::string(secret));
        return true;
    }

    std::optional<std::string> lookup(const SecretItem& item) override {
        const std::lock_guard guard(mutex_);
        calls_.push_back("lookup");
        const auto found = secrets_.find(key(item));
        if (found == secrets_.end()) return std::nullopt;
        return found->second;
    }

    void remove(const SecretItem& item) override {
        const std::lock_guard guard(mutex_);
        calls_.push_back("remove");
        if (!refuseWrites_) secrets_.erase(key(item));
    }

    // When set, `store` returns false and `remove` keeps the secret, as a locked or absent
    // service would.
    void setRefuseWrites(bool refuse) {
        const std::lock_guard guard(mutex_);
        refuseWrites_ = refuse;
    }

    // Puts raw bytes in place without logging a call, as another program would.
    void plant(const SecretItem& item, std::string secret) {
        const std::lock_guard guard(mutex_);
        secrets_.insert_or_assign(key(item), std::move(secret));
    }

    // The names of the calls made so far ("store", "lookup", "remove"), in order.
    std::vector<std::string> calls() const {
        const std::lock_guard guard(mutex_);
        return calls_;
    }

    std::size_t size() const {
        const std::lock_guard guard(mutex_);
        return secrets_.size();
    }

private:
    static std::pair<std::string, std::string> key(const SecretItem& item) {
        return {item.service, item.account};
    }

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> secrets_;  // guarded by mutex_
    std::vector<std::string> calls_;                                      // guarded by mutex_
    bool refuseWrites_ = false;                                           // guarded by mutex_
};

}  // namespace qv
